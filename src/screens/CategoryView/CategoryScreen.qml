import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorlin

// The channel screen of a "category" route: the genre sidebar on glass at the left; at the
// right the header (channel title, the count, the year, region and sort menus and "重置") over
// the content: the loading view, the error view with "重试", the poster grid, or the empty
// view. The grid asks its model for the next page whenever its last card is on screen: when it
// is scrolled into view, and after each page while the end is still visible (a tall window);
// the model stops asking after a failed page or a page with nothing new.
ScreenRoot {
    id: screen
    objectName: "categoryScreen"

    model: CategoryView {
        id: view
        appState: screen.appState
        channelPath: screen.route.channelPath
        channelTitle: screen.route.title
    }

    // ---- the genre sidebar ------------------------------------------------------------------
    LiquidGlassPanel {
        id: sidebarPanel
        objectName: "genreSidebar"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.top: parent.top
        anchors.topMargin: QuorlinMetrics.topBarHeight + 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: 176
        dockStyle: true
        goldRim: false
        cornerRadius: 2

        Flickable {
            id: sidebar
            objectName: "genreScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: genreColumn.height + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: genreColumn
                x: 12
                y: 12
                width: sidebar.width - 24
                spacing: 6

                SidebarFilterButton {
                    objectName: "genreAll"
                    width: parent.width
                    title: "全部"
                    active: view.selectedGenre === ""
                    onClicked: view.chooseGenre("")
                }
                Repeater {
                    model: view.genreList
                    delegate: SidebarFilterButton {
                        required property string modelData
                        objectName: "genre:" + modelData
                        width: genreColumn.width
                        title: modelData
                        active: view.selectedGenre === modelData
                        onClicked: view.chooseGenre(modelData)
                    }
                }
            }
        }
    }

    // ---- the main column --------------------------------------------------------------------
    Item {
        id: main
        anchors.left: sidebarPanel.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: QuorlinMetrics.topBarHeight
        anchors.bottom: parent.bottom

        RowLayout {
            id: header
            objectName: "categoryHeader"
            x: 24
            y: 16
            width: main.width - 48
            spacing: 10

            Text {
                objectName: "channelTitle"
                text: view.channelTitle
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.maximumWidth: Math.max(80, header.width * 0.3)
                font.pixelSize: 22
                font.weight: Font.Bold
                color: QuorlinColors.textPrimary
            }
            Text {
                objectName: "countText"
                visible: view.countText !== ""
                text: view.countText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: QuorlinColors.textMuted
            }
            Item { implicitWidth: 8; implicitHeight: 1 }
            Repeater {
                model: view.filters
                delegate: CategoryFilterMenu {
                    required property int index
                    required property string key
                    required title
                    required active
                    required entries
                    objectName: key + "Menu"
                    onChosen: entry => view.chooseFilter(index, entry)
                }
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            MacOutlineButton {
                objectName: "resetButton"
                visible: view.hasSelection
                title: "重置"
                systemImage: "arrow.counterclockwise"
                active: false
                compact: true
                fullWidth: false
                onClicked: view.resetFilters()
            }
        }

        Item {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.topMargin: 14
            anchors.bottom: parent.bottom

            MacLoadingView {
                objectName: "categoryLoading"
                anchors.fill: parent
                visible: view.contentState === CategoryView.Loading
                message: "正在加载精彩内容…"
            }

            MacStatusView {
                objectName: "categoryError"
                anchors.fill: parent
                visible: view.contentState === CategoryView.Error
                text: view.errorMsg
                retryTitle: "重试"
                onRetry: view.retry()
            }

            MacStatusView {
                objectName: "categoryEmpty"
                anchors.fill: parent
                visible: view.contentState === CategoryView.Empty
                symbol: "film.stack"
                text: "当前筛选条件下暂无影片"
                spacing: 10
                retryTitle: ""
            }

            MacPosterGrid {
                id: grid
                objectName: "categoryGrid"
                // 24 at each side, of which the grid keeps its own side room.
                anchors.fill: parent
                anchors.leftMargin: 24 - sideRoom
                anchors.rightMargin: 24 - sideRoom
                visible: view.contentState === CategoryView.Grid
                model: view.films
                rowSpacing: 20
                topMargin: 16
                clip: true
                onFilmTapped: (film, index) => view.openFilm(index)

                // Below the cards: the spinner while a next page loads; after a failed next
                // page its error with "重试". Both take the same height, so the grid's length
                // does not change between them.
                footer: Item {
                    readonly property bool busy: view.loadingMore
                    readonly property bool failed: !view.loadingMore && view.moreError !== ""
                    width: grid.width
                    height: busy || failed ? 32 + 88 : 32
                    // A grid scrolled to its end keeps showing it as the footer grows.
                    onHeightChanged: if (height > 32 && grid.followsEnd) Qt.callLater(grid.positionViewAtEnd)
                    MacLoadingView {
                        objectName: "loadingMore"
                        visible: parent.busy
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        message: ""
                    }
                    Column {
                        objectName: "moreFailure"
                        visible: parent.failed
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        width: Math.min(implicitWidth, grid.width - 48)
                        spacing: 12
                        Text {
                            objectName: "moreErrorText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(implicitWidth, grid.width - 48)
                            horizontalAlignment: Text.AlignHCenter
                            text: view.moreError
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: QuorlinColors.textMuted
                        }
                        MacGoldButton {
                            objectName: "moreRetryButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            title: "重试"
                            onClicked: view.retryMore()
                        }
                    }
                }

                ScrollBar.vertical: ScrollBar {
                    objectName: "gridScrollBar"
                    parent: content
                    x: content.width - width
                    y: 0
                    height: content.height
                    policy: ScrollBar.AsNeeded
                }

                // The last card is on screen: the model decides whether a next page is due.
                // Off screen, it tells the model so (after a failed next page, coming back to
                // the end asks again).
                function checkEnd() {
                    if (!visible || count === 0)
                        return
                    const last = itemAtIndex(count - 1)
                    const top = last ? last.y - contentY : height
                    if (last && top < height && top + last.height > 0)
                        view.cardShown(last.record.stableId)
                    else
                        view.gridEndHidden()
                }
                function scheduleCheck() { Qt.callLater(checkEnd) }
                // Whether the user left the grid at its end (the footer then stays in view).
                property bool followsEnd: false
                onContentYChanged: {
                    followsEnd = atYEnd
                    scheduleCheck()
                }
                onHeightChanged: scheduleCheck()
                onCountChanged: scheduleCheck()
                onContentHeightChanged: scheduleCheck()
                onVisibleChanged: scheduleCheck()
                Connections {
                    target: view
                    function onGridSettled() { grid.scheduleCheck() }
                }
            }
        }
    }
}
