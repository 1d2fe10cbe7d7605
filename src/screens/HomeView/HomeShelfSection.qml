import QtQuick
import Quorlin

// One shelf: its header (with "更多" leading to the shelf's channel when it has one) and a
// sideways row of poster cards, each opening its title.
Item {
    id: root

    required property HomeView view
    property int row: -1
    property string title
    property string channel
    property var items: []

    objectName: "shelfSection"
    // Laid out by bindings, not a positioner: the height is known as soon as the shelf exists
    // (the home screen sizes rows not yet built by it).
    implicitHeight: shelfRow.y + shelfRow.implicitHeight

    MacSectionHeader {
        id: header
        objectName: "shelfHeader"
        x: 36
        width: parent.width - 72
        title: root.title
        actionLabel: root.channel !== "" ? "更多" : ""
        hasAction: root.channel !== ""
        onAction: root.view.openShelfChannel(root.row)
    }
    MacHorizontalRow {
        id: shelfRow
        objectName: "shelfRow"
        y: header.implicitHeight + 6
        width: parent.width
        height: implicitHeight
        verticalPadding: QuorlinMetrics.posterRowPadding
        cardHeight: QuorlinMetrics.posterRowCardHeight
        model: root.items
        delegate: MacPosterCard {
            required property var modelData
            required property int index
            objectName: "posterCard" + index
            width: QuorlinMetrics.posterRowCardWidth
            film: modelData
            onTapped: root.view.openFilm(modelData)
        }
    }
}
