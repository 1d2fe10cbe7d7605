import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// A drop-down of the channel header: a glass label (the title and a chevron; gold, docked and
// gold-rimmed while a value is chosen) that opens a menu of texts on glass below it.
// Properties: title, active, entries (the entries' titles). Signal: chosen(int entry).
Item {
    id: root

    property string title
    property bool active: false
    property var entries: []
    readonly property bool open: menu.opened
    signal chosen(int entry)

    implicitWidth: labelRow.implicitWidth + 26
    implicitHeight: labelRow.implicitHeight + 14

    LiquidGlassPanel {
        objectName: "glass"
        anchors.fill: parent
        dockStyle: root.active
        goldRim: root.active
        cornerRadius: 2
    }

    Row {
        id: labelRow
        anchors.centerIn: parent
        spacing: 6
        Text {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: root.active ? Font.DemiBold : Font.Medium
            color: root.active ? QuorlinColors.goldLight : QuorlinColors.textPrimary
        }
        SymbolIcon {
            objectName: "chevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 10
            color: label.color
        }
    }

    MouseArea {
        id: mouse
        objectName: "menuButton"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menu.visible ? menu.close() : menu.popup(root, 0, root.height + 6)
    }

    PointingHandCursorModifier {
        hovered: mouse.containsMouse
        enabled: true
    }

    Menu {
        id: menu
        objectName: "menu"
        padding: 6
        implicitWidth: Math.max(root.width, entryColumnWidth + 2 * padding)
        readonly property real entryColumnWidth: {
            let w = 96
            for (let i = 0; i < count; ++i) {
                const item = itemAt(i)
                if (item)
                    w = Math.max(w, item.implicitWidth)
            }
            return w
        }

        // The glass over a dark backing: the grid under an open menu does not show through
        // its entries.
        background: Rectangle {
            implicitWidth: 120
            radius: 2
            color: QuorlinColors.alpha(QuorlinColors.bgSurface, 0.94)
            LiquidGlassPanel {
                anchors.fill: parent
                dockStyle: true
                goldRim: false
                cornerRadius: 2
            }
        }

        delegate: MenuItem {}

        Instantiator {
            model: root.entries
            delegate: MenuItem {
                id: entry
                required property int index
                required property string modelData
                objectName: "menuEntry" + index
                text: modelData
                implicitHeight: 30
                implicitWidth: entryText.implicitWidth + 28
                leftPadding: 14
                rightPadding: 14
                contentItem: Text {
                    id: entryText
                    text: entry.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.weight: entry.highlighted ? Font.DemiBold : Font.Normal
                    color: entry.highlighted ? QuorlinColors.goldLight : QuorlinColors.textPrimary
                }
                background: Rectangle {
                    radius: 2
                    color: entry.highlighted ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.18) : "transparent"
                }
                onTriggered: root.chosen(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
