import QtQuick
import Quorlin

// The window's content, back to front: the ambient background, the screen of the current
// route, the top bar (on every route but the player), the toast line (which lets every click
// through) and the launch splash. Starts the start-up work once when first shown.
Item {
    id: root

    required property AppState appState
    // False while only the background should be drawn (the window's first frame).
    property bool contentShown: true

    Rectangle {
        id: background
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: QuorlinColors.ambientTop }
            GradientStop { position: 0.5; color: QuorlinColors.ambientMiddle }
            GradientStop { position: 1; color: QuorlinColors.ambientBottom }
        }
    }

    Item {
        id: screens
        objectName: "screens"
        anchors.fill: parent
        visible: root.contentShown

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

    Loader {
        id: topBar
        objectName: "topBarLoader"
        visible: root.contentShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        active: root.appState.currentRouteKind !== MacRouteKind.Player
        sourceComponent: TopNavBar {
            appState: root.appState
        }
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

    // The launch splash, above everything while the flag is set. It is told that the
    // application is ready once the first home load has ended, and clears the flag when its
    // own sequence ends.
    Loader {
        id: splash
        objectName: "splashLoader"
        anchors.fill: parent
        visible: root.contentShown
        z: 100
        active: root.appState.showSplash
        source: ScreenCatalog.sharedViewUrl("SplashOverlay")
        onLoaded: item.isAppReady = Qt.binding(() => !root.appState.homeLoading)
        Connections {
            target: splash.item
            ignoreUnknownSignals: true
            function onFinished() { root.appState.showSplash = false }
        }
    }

    Component.onCompleted: root.appState.startUp()
}
