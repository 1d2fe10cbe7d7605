import QtQuick
import Quorlin

// One entry of the detail screen's rail: its title and a flexible space; gold when active,
// lighter under the pointer. Signal: clicked().
Item {
    id: root

    property string title
    property bool active: false
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 20

    Rectangle {
        objectName: "railFill"
        anchors.fill: parent
        radius: 2
        color: root.active ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.2)
                           : (root.hovered ? QuorlinColors.alpha("white", 0.06) : "transparent")
        border.width: 1
        border.color: root.active ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.7) : "transparent"
    }

    Text {
        id: label
        objectName: "railTitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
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
