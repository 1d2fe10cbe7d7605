import QtQuick
import Quorlin

// A lazily built, scrolling grid of poster cards: as many columns as QuorlinMetrics' poster
// column allows in the grid's width (166 to 190 wide, 18 apart), centred, cards built only for
// the rows in or near the view. A card under the pointer is drawn above its neighbours, and the
// grid keeps room around its cards for the card's growth.
// Properties: model (a RecordListModel of FilmCard, the card's film as `record`), rowSpacing
// (default 18), cardOverlay (a Component drawn over each card, e.g. a badge; it sits in an item
// the size of the card that carries `cardIndex`, `cardRecord` and `cardHovered`, read as
// `parent.cardIndex` and so on); read-only: columns, columnWidth, cardHeight. Everything of a
// GridView too (header, footer, contentY, ...). Signal: filmTapped(film, index).
GridView {
    id: grid

    property real rowSpacing: QuorlinMetrics.posterGridSpacing
    property Component cardOverlay: null
    signal filmTapped(var film, int index)

    // Room at each side: half a column gap keeps the column count of the metrics exact, and is
    // more than a card's sideways growth under the pointer.
    readonly property real sideRoom: QuorlinMetrics.posterGridSpacing / 2 + 0.5
    readonly property real usableWidth: Math.max(0, width - 2 * sideRoom)
    readonly property int columns: QuorlinMetrics.posterGridColumnCount(usableWidth)
    readonly property real columnWidth: QuorlinMetrics.posterGridColumnWidth(usableWidth)
    readonly property real cardHeight: QuorlinMetrics.posterCardHeight(columnWidth)
    // A hovered card grows by 2.8 %: half of that above and below.
    readonly property real growthRoom: Math.ceil(cardHeight * 0.014) + 1

    // The cards' block is centred by shifting every card in its cell, so the view's own column
    // count (its width over the cell width) stays that of the metrics.
    readonly property real centringOffset:
        Math.max(0, (width - (columns * cellWidth - QuorlinMetrics.posterGridSpacing)) / 2)

    cellWidth: columnWidth + QuorlinMetrics.posterGridSpacing
    cellHeight: cardHeight + rowSpacing
    topMargin: growthRoom
    bottomMargin: growthRoom
    boundsBehavior: Flickable.StopAtBounds
    pixelAligned: true
    cacheBuffer: 0
    reuseItems: true
    // Desktop scrolling is by wheel and trackpad; a press on a card is a click, not a drag.
    pressDelay: 0

    delegate: Item {
        id: cell
        required property var record
        required property int index
        width: grid.cellWidth
        height: grid.cellHeight
        z: card.isHovered ? 1 : 0

        MacPosterCard {
            id: card
            objectName: "posterCard" + cell.index
            x: grid.centringOffset
            width: grid.columnWidth
            film: cell.record
            onTapped: grid.filmTapped(cell.record, cell.index)
        }

        Loader {
            objectName: "cardOverlay" + cell.index
            readonly property int cardIndex: cell.index
            readonly property var cardRecord: cell.record
            readonly property bool cardHovered: card.isHovered
            active: grid.cardOverlay !== null
            sourceComponent: grid.cardOverlay
            x: card.x
            width: card.width
            height: card.height
            // Above the card, and grown with it under the pointer.
            scale: card.scale
            transformOrigin: Item.Center
            z: 2
        }
    }
}
