import QtQuick
import QtQuick.Layouts
import Quorlin

// The secondary button on glass.
// Properties: title, systemImage (symbol name, "" for none), active (docked gold look),
// compact (smaller type and padding), fullWidth (fills the width offered; in a Layout it
// asks for it). Signal: clicked(). `enabled: false` stops clicks and dims the button (no gold
// look, no pointing hand).
// The hover look (gold text, gold rim) eases in and out over 0.14 s; a change of `active`
// shows at once.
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
    // 0 → 1 as the pointer comes in (ease-out, 0.14 s).
    property real hoverAmount: isHovered && enabled ? 1 : 0
    Behavior on hoverAmount { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    readonly property real goldAmount: active ? 1 : hoverAmount

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (enabled) root.clicked()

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
        goldLevel: root.goldAmount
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
            font.pixelSize: root.compact ? 13 : 14 // 12.5 rounded: pixel sizes are whole
            font.weight: root.active ? Font.DemiBold : Font.Medium
            color: QuorlinColors.mix(QuorlinColors.textPrimary, QuorlinColors.goldLight, root.goldAmount)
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
