import QtQuick
import Quorlin

// The player's top bar: the back button and the title line on the left; the status chip, the
// picture-in-picture and the full-screen buttons on the right.
Item {
    id: bar

    required property PlayerView view

    implicitHeight: Math.max(titlePanel.height, rightGroup.height)
    height: implicitHeight

    LiquidGlassPanel {
        id: titlePanel
        objectName: "titlePanel"
        anchors.left: parent.left
        anchors.top: parent.top
        dockStyle: true
        width: titleRow.implicitWidth + 28
        height: titleRow.implicitHeight + 18
        MouseArea { anchors.fill: parent }
        Row {
            id: titleRow
            x: 14
            y: 9
            spacing: 10
            Rectangle {
                objectName: "backButton"
                width: 28
                height: 28
                radius: 2
                antialiasing: true
                color: QuorlinColors.alpha("white", 0.1)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "chevron.left"
                    color: "white"
                    size: 13
                    width: 13
                    height: 13
                }
                MouseArea {
                    id: backMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.view.leave()
                }
                MacToolTip {
                    objectName: "backToolTip"
                    text: "退出播放 (Esc)"
                    visible: backMouse.containsMouse
                }
            }
            Text {
                objectName: "titleLine"
                anchors.verticalCenter: parent.verticalCenter
                // Long titles end in an ellipsis before the right group.
                width: Math.min(implicitWidth, Math.max(bar.width - rightGroup.width - 20 - 28 - 38, 40))
                text: bar.view.titleLine
                textFormat: Text.PlainText
                color: QuorlinColors.textPrimary
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Row {
        id: rightGroup
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 10
        LiquidGlassPanel {
            objectName: "statusPanel"
            dockStyle: true
            width: statusLabel.implicitWidth + 24
            height: statusLabel.implicitHeight + 16
            MouseArea { anchors.fill: parent }
            Text {
                id: statusLabel
                objectName: "statusChip"
                x: 12
                y: 8
                text: bar.view.statusText
                textFormat: Text.PlainText
                color: QuorlinColors.textPrimary
                font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                font.weight: Font.Medium
            }
        }
        MacOutlineButton {
            objectName: "pipButton"
            visible: bar.view.pictureInPictureSupported
            title: "画中画"
            systemImage: "pip.enter"
            compact: true
            onClicked: bar.view.togglePictureInPicture()
        }
        MacOutlineButton {
            objectName: "fullScreenButton"
            title: "全屏"
            systemImage: "arrow.up.left.and.arrow.down.right"
            compact: true
            onClicked: bar.view.toggleFullScreen()
        }
    }
}
