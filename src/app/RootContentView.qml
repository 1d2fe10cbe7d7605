import QtQuick
import Quorlin

// The window's content, back to front: the ambient background, the screen of the current
// route, the top bar (on every route but the player), the toast line (which lets every click
// through) and the launch splash. Starts the start-up work once when first shown.
Item {
    id: root

    required property AppState appState

    Rectangle {
        id: background
        anchors.fill: parent
        color: "#07090E"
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

    Loader {
        id: topBar
        objectName: "topBarLoader"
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

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 34
            width: toastText.implicitWidth + 36
            height: toastText.implicitHeight + 20
            radius: 2
            color: Qt.rgba(0.06, 0.07, 0.1, 0.9)
            border.color: Qt.rgba(0.83, 0.69, 0.42, 0.55)
            border.width: 1

            Text {
                id: toastText
                objectName: "toastText"
                anchors.centerIn: parent
                text: root.appState.toastMessage
                textFormat: Text.PlainText
                color: "#F3D9A4"
                font.family: "Noto Sans CJK SC"
                font.pixelSize: 13.5
                font.weight: Font.Medium
            }
        }
    }

    Component.onCompleted: root.appState.startUp()
}
