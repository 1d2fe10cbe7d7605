import QtQuick
import Quorlin

// The detail screen of a "detail" route, showing the route's target.
ScreenRoot {
    id: screen

    model: DetailView {
        id: detail
        appState: screen.appState
        target: screen.route.target
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        heading: "影片详情"
        lines: detail.argumentLines
    }
}
