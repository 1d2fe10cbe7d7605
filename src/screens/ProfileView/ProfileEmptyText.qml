import QtQuick
import Quorlin

// The empty text of a library tab below the header, padded 32 above and below; no height
// while the tab has entries.
Item {
    id: root

    property bool shown: false
    property string text

    height: shown ? label.implicitHeight + 64 : 0
    visible: shown

    Text {
        id: label
        objectName: "emptyText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 32
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: QuorlinColors.textMuted
    }
}
