import QtQuick
import Quorlin

// One shelf: its header (with "更多" leading to the shelf's channel when it has one) and a
// sideways row of 170-wide poster cards, each opening its title.
Item {
    id: root

    property HomeView view
    property int row: -1
    property string title
    property string channel
    property var items: []

    objectName: "shelfSection"
    implicitHeight: column.implicitHeight

    FontMetrics {
        id: titleMetrics
        font.pixelSize: 14 // 13.5 rounded: pixel sizes are whole
    }

    Column {
        id: column
        width: parent.width
        spacing: 6

        MacSectionHeader {
            objectName: "shelfHeader"
            x: 36
            width: parent.width - 72
            title: root.title
            actionLabel: root.channel !== "" ? "更多" : ""
            hasAction: root.channel !== ""
            onAction: root.view.openShelfChannel(root.row)
        }
        MacHorizontalRow {
            objectName: "shelfRow"
            width: parent.width
            verticalPadding: 18
            cardHeight: 170 * 1.5 + 7 + Math.ceil(titleMetrics.height)
            model: root.items
            delegate: MacPosterCard {
                required property var modelData
                required property int index
                objectName: "posterCard" + index
                width: 170
                film: modelData
                onTapped: root.view.openFilm(modelData)
            }
        }
    }
}
