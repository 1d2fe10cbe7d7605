import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The detail screen of a "detail" route: the loading view, the error view with its retry, or
// the content (the rail of resource sites beside the overview or a site's panel), over the
// blurred backdrop of the shown title. A later detail route hands this screen its new target.
ScreenRoot {
    id: screen
    objectName: "detailScreen"

    readonly property DetailView view: detailView

    model: DetailView {
        id: detailView
        appState: screen.appState
        target: screen.route.target
    }

    Item {
        id: backdrop
        objectName: "detailBackdrop"
        anchors.fill: parent
        visible: detailView.backdropUrl !== ""
        clip: true

        CachedAsyncImage {
            objectName: "detailBackdropImage"
            anchors.fill: parent
            urlString: detailView.backdropUrl
            contentMode: CachedAsyncImage.Fill
            blurRadius: 20
            opacity: 0.32
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: QuorlinColors.alpha(QuorlinColors.shade, 0.72) }
                GradientStop { position: 1; color: QuorlinColors.alpha(QuorlinColors.shade, 0.95) }
            }
        }
    }

    MacLoadingView {
        objectName: "detailLoading"
        anchors.fill: parent
        visible: detailView.bodyState === DetailView.Loading
        message: "正在加载影片详情…"
    }

    MacStatusView {
        objectName: "detailError"
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        visible: detailView.bodyState === DetailView.Error
        text: detailView.errorText
        retryTitle: "重试"
        onRetry: detailView.retry()
    }

    Item {
        id: content
        objectName: "detailContent"
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 14
        anchors.topMargin: 64
        anchors.bottomMargin: 20
        visible: detailView.bodyState === DetailView.Content

        LiquidGlassPanel {
            id: rail
            objectName: "detailRail"
            width: 196
            height: parent.height
            dockStyle: true
            goldRim: false
            cornerRadius: 2

            Flickable {
                anchors.fill: parent
                contentHeight: railColumn.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: railColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6

                    DetailRailButton {
                        objectName: "railOverview"
                        width: parent.width
                        title: "简介"
                        active: !detailView.hasActiveSource
                        onClicked: detailView.showOverview()
                    }
                    Item {
                        objectName: "railDivider"
                        visible: railRepeater.count > 0
                        width: parent.width
                        height: 0.75 + 8
                        Rectangle {
                            y: 4
                            width: parent.width
                            height: 0.75
                            color: QuorlinColors.alpha("white", 0.08)
                        }
                    }
                    Repeater {
                        id: railRepeater
                        model: screen.view.railEntries
                        delegate: DetailRailButton {
                            required property var modelData
                            required property int index
                            objectName: "railSite_" + modelData.key
                            width: railColumn.width
                            title: modelData.title
                            active: index === screen.view.activeRailIndex
                            onClicked: screen.view.selectSite(modelData.key)
                        }
                    }
                }
            }
        }

        Flickable {
            id: panelScroll
            objectName: "detailPanelScroll"
            x: rail.width + 10
            width: parent.width - x
            height: parent.height
            contentWidth: width
            contentHeight: panelHolder.height + 28
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Item {
                id: panelHolder
                y: 14
                width: panelScroll.width
                height: panelLoader.item ? panelLoader.item.implicitHeight : 0

                Loader {
                    id: panelLoader
                    x: detailView.hasActiveSource ? 18 : 0
                    width: parent.width - 2 * x
                    sourceComponent: detailView.hasActiveSource ? sitePanel : overviewPanel
                }
            }
        }
        Component {
            id: overviewPanel
            DetailOverviewPanel { view: detailView }
        }
        Component {
            id: sitePanel
            DetailSitePanel { view: detailView; scroller: panelScroll }
        }
    }
}
