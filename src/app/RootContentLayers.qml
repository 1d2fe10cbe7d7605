import QtQuick
import Quorlin

// The root view's layers between the background and the launch splash, back to front: the
// screen of the current route, the top bar (on every route but the player) and the toast line
// (which lets every click through). Built in the background while the splash is shown.
// `ready` once the screen of the current route and the top bar are built.
Item {
    id: root

    required property AppState appState
    readonly property bool ready: topBarStarted && topBar.status !== Loader.Loading

    // The top bar is started once a frame has taken the screen beneath to the window (or a
    // moment after the layers were built, should no frame come), so the frame that first
    // shows the screen does not carry the top bar too.
    property bool topBarStarted: false
    function startTopBar() {
        if (topBarStarted)
            return
        topBarStarted = true
        topBar.setSource(ScreenCatalog.sharedViewUrl("TopNavBar"), { appState: root.appState })
    }
    Connections {
        target: root.topBarStarted ? null : root.Window.window
        // The last look at the items before a frame's scene is taken: what starts building
        // now comes in a later frame.
        function onAfterAnimating() { root.startTopBar() }
    }
    Timer {
        running: !root.topBarStarted
        interval: 100
        onTriggered: root.startTopBar()
    }

    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent

        Repeater {
            model: [MacRouteKind.Home, MacRouteKind.Category, MacRouteKind.Search,
                    MacRouteKind.Detail, MacRouteKind.Profile, MacRouteKind.Player]
            delegate: ScreenSlot {
                required property int modelData
                anchors.fill: parent
                appState: root.appState
                kind: modelData
                objectName: "screenSlot" + modelData
            }
        }
    }

    // Compiled and built in the background while the splash is shown, after the screen
    // beneath it has been drawn once; at once (in the same frame) whenever it comes back after
    // the player.
    Loader {
        id: topBar
        objectName: "topBarLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        active: root.appState.currentRouteKind !== MacRouteKind.Player
        asynchronous: root.appState.showSplash
    }

    Item {
        id: toastLayer
        objectName: "toast"
        anchors.fill: parent
        visible: root.appState.hasToast
        // Purely visual: no handler here, so clicks reach the layers below.

        LiquidGlassPanel {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 34
            width: toastText.implicitWidth + 36
            height: toastText.implicitHeight + 20
            dockStyle: true
            goldRim: true
            cornerRadius: 2

            Text {
                id: toastText
                objectName: "toastText"
                anchors.centerIn: parent
                text: root.appState.toastMessage
                textFormat: Text.PlainText
                color: QuorlinColors.goldLight
                font.pixelSize: 14 // 13.5 rounded: pixel sizes are whole
                font.weight: Font.Medium
            }
        }
    }
}
