import QtQuick
import QtQuick.Layouts
import Quorlin

// The secondary button on glass.
// Properties: title, systemImage (symbol name, "" for none), active (docked gold look),
// compact (smaller type and padding), fullWidth (fills the width offered; in a Layout it
// asks for it). Signal: clicked(). `enabled: false` stops clicks and dims the button (no gold
// look, no pointing hand).
Item {
    id: root

    property string title
    property string systemImage: ""
    property bool active: false
    property bool compact: false
    property bool fullWidth: false
    readonly property bool isHovered: mouse.containsMouse
    signal clicked()

    readonly property real horizontalPadding: compact ? 12 : 16
    readonly property real verticalPadding: compact ? 7 : 10
    readonly property bool gold: active || (isHovered && enabled)

    Layout.fillWidth: fullWidth
    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    opacity: enabled ? 1 : 0.45

    LiquidGlassPanel {
        id: glass
        objectName: "glass"
        anchors.fill: parent
        dockStyle: root.active
        goldRim: root.gold
        cornerRadius: 2
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SymbolIcon {
            objectName: "symbol"
            visible: root.systemImage !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: root.systemImage
            size: root.compact ? 11.5 : 13
            color: label.color
        }
        Text {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.family: "Noto Sans CJK SC"
            font.pixelSize: root.compact ? 13 : 14 // 12.5 rounded: pixel sizes are whole
            font.weight: root.active ? Font.DemiBold : Font.Medium
            color: root.gold ? QuorlinColors.goldLight : QuorlinColors.textPrimary
            Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }

    PointingHandCursorModifier {
        hovered: mouse.containsMouse
        enabled: root.enabled
    }
}
