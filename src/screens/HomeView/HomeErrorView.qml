import QtQuick
import Quorlin

// Shown while the feed is empty and its last load failed: the error's text, a retry and the
// way to the server address setting.
Item {
    id: root

    property HomeView view

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 72, implicitWidth)
        spacing: 14

        SymbolIcon {
            objectName: "errorSymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "wifi.exclamationmark"
            size: 32
            color: QuorlinColors.goldPrimary
        }
        Text {
            objectName: "errorText"
            width: Math.min(implicitWidth, root.width - 72)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.view ? root.view.errorText : ""
            textFormat: Text.PlainText
            font.family: "Noto Sans CJK SC"
            font.pixelSize: 14
            color: QuorlinColors.textSecondary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            MacGoldButton {
                objectName: "retryButton"
                title: "重新加载"
                systemImage: "arrow.clockwise"
                onClicked: root.view.retry()
            }
            MacOutlineButton {
                objectName: "serverButton"
                title: "设置服务器地址"
                systemImage: "gearshape"
                onClicked: root.view.openProfile()
            }
        }
    }
}
