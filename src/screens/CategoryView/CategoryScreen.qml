import QtQuick
import Quorlin

// The channel screen of a "category" route, showing the route's channel.
ScreenRoot {
    id: screen

    model: CategoryView {
        id: category
        appState: screen.appState
        channelPath: screen.route.channelPath
        channelTitle: screen.route.title
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        heading: "频道"
        lines: category.argumentLines
    }
}
