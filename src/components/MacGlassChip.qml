import QtQuick
import QtQuick.Layouts
import Quorlin

// A selectable chip (tabs, choices, episode lists).
// Properties: label, selected, fullWidth (fills the width offered; in a Layout it asks for it),
// maximumWidth (the widest the chip grows; a longer label is elided). Signal: clicked().
Item {
    id: root

    property string label
    property bool selected: false
    property bool fullWidth: false
    property real maximumWidth: Number.POSITIVE_INFINITY
    readonly property bool isHovered: mouse.containsMouse
    signal clicked()

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: root.clicked()

    Layout.fillWidth: fullWidth
    implicitWidth: Math.min(text.implicitWidth + 26, maximumWidth)
    implicitHeight: text.implicitHeight + 14

    Rectangle {
        objectName: "chipBackground"
        anchors.fill: parent
        radius: 2
        antialiasing: true
        color: root.selected ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.2) : QuorlinColors.glassBase
        // The rim as drawn (it follows the hover with the animation).
        readonly property color rimColor: border.color
        readonly property real rimWidth: border.width
        border.width: root.selected ? 1.1 : 0.75
        border.color: root.selected ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.78)
                    : root.isHovered ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.45)
                    : QuorlinColors.hairlineRim
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    Text {
        id: text
        objectName: "label"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(0, root.width - 26))
        text: root.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 13
        font.weight: root.selected ? Font.DemiBold : Font.Normal
        color: root.selected ? QuorlinColors.goldLight
             : root.isHovered ? QuorlinColors.textPrimary : QuorlinColors.textSecondary
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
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
