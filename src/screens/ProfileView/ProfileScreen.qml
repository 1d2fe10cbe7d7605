import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The account, library and settings screen of a "profile" route: one scrolling column of the
// account card, the tab chips and the selected tab (watch history, favourites, server and
// version). Each tab's content is its own lazily built scroll with the card and the chips as
// its header, so long lists build only the cards in view.
ScreenRoot {
    id: screen
    objectName: "profileScreen"

    model: ProfileView {
        id: profile
        appState: screen.appState
        onEnteredCurrent: serverSection.becameCurrent()
    }

    // The server and version card's model; lives as long as the screen, so a change of tab
    // keeps its field and its check result.
    ProfileServerSection {
        id: serverSection
        appState: screen.appState
    }

    readonly property real sidePadding: 36

    // Watch history: rows 270 to 340 wide, 16 apart.
    Component {
        id: historyTab
        GridView {
            id: grid
            objectName: "historyGrid"
            readonly property int columns: QuorlinMetrics.columnCount(width, 270, 340, 16)
            readonly property real columnWidth: QuorlinMetrics.columnWidth(width, 270, 340, 16)
            readonly property real centringOffset: Math.max(0, (width - (columns * (columnWidth + 16) - 16)) / 2)
            // The view lays out as many cells as fit in its width: a cell of exactly a share of
            // the width gives it the rule's column count; each card then sits where its column
            // of the rule lies (the column width and 16 between columns).
            model: profile.history
            cellWidth: Math.floor(width / columns * 64) / 64
            cellHeight: 80 + 16
            boundsBehavior: Flickable.StopAtBounds
            pixelAligned: true
            pressDelay: 0
            bottomMargin: 40
            header: ProfileHeader {
                width: grid.width
                view: profile
            }
            footer: ProfileEmptyText {
                width: grid.width
                shown: grid.count === 0
                text: "暂无观看历史"
            }
            ScrollBar.vertical: ProfileScrollBar { container: screen }
            delegate: Item {
                id: cell
                required property var record
                required property int index
                required property string progressText
                required property bool hasSourceName
                width: grid.cellWidth
                height: grid.cellHeight
                ProfileHistoryCard {
                    objectName: "historyCard" + cell.index
                    x: grid.centringOffset + (cell.index % grid.columns) * (grid.columnWidth + 16 - grid.cellWidth)
                    width: grid.columnWidth
                    height: 80
                    item: cell.record
                    progressText: cell.progressText
                    hasSourceName: cell.hasSourceName
                    manageMode: profile.manageMode
                    onOpen: profile.openHistory(cell.index)
                    onRemove: profile.deleteHistoryAt(cell.index)
                }
            }
        }
    }

    // Favourites: the shared poster grid.
    Component {
        id: favoritesTab
        MacPosterGrid {
            id: grid
            objectName: "favoritesGrid"
            model: profile.favorites
            header: ProfileHeader {
                width: grid.width
                view: profile
                // The grid keeps room above its cards for their growth under the pointer.
                topPadding: 74 - grid.topMargin
            }
            footer: ProfileEmptyText {
                width: grid.width
                shown: grid.count === 0
                text: "暂无收藏影片"
            }
            bottomMargin: 40
            ScrollBar.vertical: ProfileScrollBar { container: screen }
            onFilmTapped: (film, index) => profile.favoriteTapped(index)
            cardOverlay: Component {
                ProfileFavoriteBadge {
                    anchors.fill: parent
                    manageMode: profile.manageMode
                    cardHovered: parent ? parent.cardHovered : false
                    onRemove: profile.deleteFavoriteAt(parent.cardIndex)
                }
            }
        }
    }

    // Server and version.
    Component {
        id: serverTab
        Flickable {
            id: flick
            objectName: "serverScroll"
            contentWidth: width
            contentHeight: column.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            pixelAligned: true
            ScrollBar.vertical: ProfileScrollBar { container: screen }
            Column {
                id: column
                width: flick.width
                ProfileHeader {
                    width: parent.width
                    view: profile
                }
                Item {
                    objectName: "serverSlot"
                    width: parent.width
                    height: serverCard.implicitHeight
                    ProfileServerCard {
                        id: serverCard
                        objectName: "serverCard"
                        width: parent.width
                        section: serverSection
                    }
                }
            }
        }
    }

    Loader {
        id: tabContent
        objectName: "tabContent"
        anchors.fill: parent
        anchors.leftMargin: screen.sidePadding
        anchors.rightMargin: screen.sidePadding
        sourceComponent: profile.activeTab === ProfileView.HistoryTab ? historyTab
                       : profile.activeTab === ProfileView.FavoritesTab ? favoritesTab : serverTab
    }

    ProfileClearDialog {
        view: profile
    }
}
