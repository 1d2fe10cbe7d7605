import QtQuick
import Quorlin

// What a screen shows while its own content is not built yet: its name, the route's
// arguments as plain lines, and a line saying that the screen is not available yet.
Item {
    id: placeholder

    property string heading
    // Lines of "label: value" describing the route's arguments.
    property var lines: []

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 720)
        spacing: 12

        Text {
            objectName: "placeholderHeading"
            width: parent.width
            text: placeholder.heading
            textFormat: Text.PlainText
            color: QuorlinColors.textPrimary
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Repeater {
            model: placeholder.lines
            delegate: Text {
                required property string modelData
                width: parent.width
                text: modelData
                textFormat: Text.PlainText
                color: QuorlinColors.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        Text {
            width: parent.width
            text: "此页面尚未完成，暂时只显示打开它的参数。"
            textFormat: Text.PlainText
            color: QuorlinColors.textMuted
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
