import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The delete badge over a favourite's poster, 8 in from its top-leading corner: the bin, and
// "删除" beside it in manage mode. Shown in manage mode or while the pointer is over the card.
Item {
    id: overlay

    required property bool manageMode
    required property bool cardHovered
    signal remove()

    HoverHandler { id: hover }

    Rectangle {
        id: badge
        objectName: "deleteBadge"
        visible: overlay.manageMode || overlay.cardHovered || hover.hovered
        x: 8
        y: 8
        width: row.implicitWidth + 2 * (overlay.manageMode ? 8 : 6)
        height: row.implicitHeight + 10
        radius: 2
        antialiasing: true
        color: QuorlinColors.deleteBadge

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "trash"
                size: 11
                color: "white"
            }
            Text {
                objectName: "badgeLabel"
                visible: overlay.manageMode
                anchors.verticalCenter: parent.verticalCenter
                text: "删除"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        MouseArea {
            id: badgeMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: overlay.remove()
        }
        PointingHandCursorModifier {
            hovered: badgeMouse.containsMouse
            enabled: true
        }
        ToolTip.visible: badgeMouse.containsMouse
        ToolTip.delay: 600
        ToolTip.text: "取消收藏"
    }
}
