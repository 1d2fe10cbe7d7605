import QtQuick
import Qt.labs.qmlmodels
import Quorlin

// The home screen: the feed of the shared state as one vertical scroll (hero carousel,
// continue-watching row, one row per shelf), or, while the feed is empty, the loading view or
// the error view with its retry.
ScreenRoot {
    id: root
    objectName: "homeScreen"

    model: HomeView {
        id: homeView
        appState: root.appState
    }

    // A shelf row's height is known before the row is built, so rows below the window can be
    // built over several frames without the scroll's length changing under the user: it is the
    // height of an empty shelf with the same header.
    HomeShelfSection {
        id: shelfWithChannel
        objectName: "shelfProbe"
        view: homeView
        visible: false
        title: "片单"
        channel: "probe"
    }
    HomeShelfSection {
        id: shelfWithoutChannel
        objectName: "shelfProbe"
        view: homeView
        visible: false
        title: "片单"
    }
    function shelfHeight(hasChannel) {
        return hasChannel ? shelfWithChannel.implicitHeight : shelfWithoutChannel.implicitHeight
    }

    MacLoadingView {
        objectName: "homeLoading"
        anchors.fill: parent
        visible: homeView.screenState === HomeView.Loading
        message: "正在加载精彩内容…"
    }

    MacStatusView {
        objectName: "homeError"
        anchors.fill: parent
        visible: homeView.screenState === HomeView.Error
        symbol: "wifi.exclamationmark"
        symbolColor: QuorlinColors.goldPrimary
        text: homeView.errorText
        textColor: QuorlinColors.textSecondary
        spacing: 14
        retrySymbol: "arrow.clockwise"
        actionTitle: "设置服务器地址"
        actionSymbol: "gearshape"
        onRetry: homeView.retry()
        onAction: homeView.openProfile()
    }

    ListView {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        visible: homeView.screenState === HomeView.Content
        model: homeView.sections
        spacing: 30
        bottomMargin: 44
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        pixelAligned: true
        cacheBuffer: 400
        // Desktop scrolling is by wheel and trackpad; a press on a card is a click, not a drag.
        interactive: true
        pressDelay: 0

        // True once the first row has been built (and from then on).
        property bool firstRowBuilt: false
        // True once a frame has taken the first row to the window (or a moment after it was
        // built, should no frame come). Shelves wait for it: background builds run newest
        // first, so without this the rows below would all be built before the one at the top
        // of the window; and the frame that first shows the feed carries the first row alone,
        // not every row in reach at once, so it reaches the screen sooner.
        property bool firstRowShown: false
        Connections {
            target: scroll.firstRowBuilt && !scroll.firstRowShown ? scroll.Window.window : null
            // The last look at the items before a frame's scene is taken: once the first row
            // is in the window here, this frame shows it, and what starts building now comes
            // in a later one.
            function onAfterAnimating() {
                if (scroll.visible && scroll.Window.window)
                    scroll.firstRowShown = true
            }
        }
        Timer {
            running: scroll.firstRowBuilt && !scroll.firstRowShown
            interval: 100
            onTriggered: scroll.firstRowShown = true
        }

        // Starts where the user was when home last stopped being current (once the rows are
        // there to scroll to), then reports its position to the model.
        property bool placeRestored: false
        function restorePlace() {
            if (placeRestored || !homeView.appState || count === 0)
                return
            const row = Math.min(homeView.scrollRow, count - 1)
            const into = homeView.scrollY
            placeRestored = true
            if (row > 0 || into > 0) {
                positionViewAtIndex(row, ListView.Beginning)
                contentY += into
            }
        }
        // Later in the same turn of the event loop: the rows are laid out by then.
        onCountChanged: Qt.callLater(restorePlace)
        Connections {
            target: homeView
            function onAppStateChanged() { Qt.callLater(scroll.restorePlace) }
        }
        Component.onCompleted: Qt.callLater(restorePlace)
        // As the row at the top and the distance into it (rows above may still change height).
        onContentYChanged: {
            if (!placeRestored)
                return
            const row = indexAt(width / 2, contentY + 1)
            const item = row >= 0 ? itemAtIndex(row) : null
            if (item)
                homeView.noteScroll(row, contentY - item.y)
        }

        // One delegate per kind of row.
        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: HomeSectionModel.Hero
                delegate: Item {
                    required property int index
                    required property string key
                    objectName: "homeRow_" + key
                    width: ListView.view.width
                    height: hero.implicitHeight
                    HomeHeroSection {
                        id: hero
                        width: parent.width
                        view: homeView
                    }
                    Component.onCompleted: if (index === 0) scroll.firstRowBuilt = true
                }
            }
            DelegateChoice {
                roleValue: HomeSectionModel.ContinueWatching
                delegate: Item {
                    required property int index
                    required property string key
                    objectName: "homeRow_" + key
                    width: ListView.view.width
                    height: continueSection.implicitHeight
                    HomeContinueSection {
                        id: continueSection
                        width: parent.width
                        view: homeView
                    }
                    Component.onCompleted: if (index === 0) scroll.firstRowBuilt = true
                }
            }
            DelegateChoice {
                roleValue: HomeSectionModel.Shelf
                delegate: Item {
                    id: shelfRow
                    required property int index
                    required property string key
                    required property string title
                    required property string channel
                    required property var items
                    objectName: "homeRow_" + key
                    width: ListView.view.width
                    height: root.shelfHeight(channel !== "")
                    // Built in the background as it nears the window, once the first row is shown.
                    Loader {
                        width: parent.width
                        asynchronous: true
                        active: shelfRow.index === 0 || scroll.firstRowShown
                        onLoaded: if (shelfRow.index === 0) scroll.firstRowBuilt = true
                        sourceComponent: HomeShelfSection {
                            view: homeView
                            row: shelfRow.index
                            title: shelfRow.title
                            channel: shelfRow.channel
                            items: shelfRow.items
                        }
                    }
                }
            }
        }
    }
}
