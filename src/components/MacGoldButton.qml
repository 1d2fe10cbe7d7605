import QtQuick
import Quorlin

// The primary button: a gold gradient with a dark label.
// Properties: title, systemImage (symbol name, "" for none), disabled.
// Signal: clicked() — not emitted while disabled.
Item {
    id: root

    property string title
    property string systemImage: ""
    property bool disabled: false
    readonly property bool isHovered: mouse.containsMouse
    signal clicked()

    // 0 → 1 as the pointer comes in (ease-out, 0.14 s); the hover looks follow it.
    property real hoverAmount: isHovered ? 1 : 0
    Behavior on hoverAmount { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (!root.disabled) root.clicked()

    implicitWidth: row.implicitWidth + 36
    implicitHeight: row.implicitHeight + 20
    opacity: disabled ? 0.55 : 1

    GradientBox {
        objectName: "goldFill"
        anchors.fill: parent
        radius: 2
        fillColors: QuorlinColors.goldButtonGradient
        brightness: 0.06 * root.hoverAmount
        borderWidth: 1
        borderColors: [QuorlinColors.alpha(QuorlinColors.goldLight, 0.4 + 0.55 * root.hoverAmount)]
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
            size: 13
            color: QuorlinColors.goldOnSurface
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: QuorlinColors.goldOnSurface
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (!root.disabled) root.clicked()
    }

    PointingHandCursorModifier {
        hovered: mouse.containsMouse
        enabled: !root.disabled
    }
}
