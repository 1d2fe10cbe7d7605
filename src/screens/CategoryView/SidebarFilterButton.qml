import QtQuick
import Quorlin

// One genre of the channel sidebar: the title on the left of a full-width row; gold, tinted
// and rimmed while active, lighter under the pointer. Properties: title, active.
// Signal: clicked().
Item {
    id: root

    property string title
    property bool active: false
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 20

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 2
        antialiasing: true
        color: root.active ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.2)
                           : (root.hovered ? QuorlinColors.alpha("white", 0.06) : "transparent")
        border.width: root.active ? 1 : 0
        border.color: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.68)
    }

    Text {
        id: label
        objectName: "label"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 14
        font.weight: root.active ? Font.DemiBold : Font.Normal
        color: root.active ? QuorlinColors.goldLight
                           : (root.hovered ? QuorlinColors.textPrimary : QuorlinColors.textSecondary)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    PointingHandCursorModifier {
        hovered: mouse.containsMouse
        enabled: true
    }
}
