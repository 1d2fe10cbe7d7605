import QtQuick
import Quorlin

// The search screen of a "search" route.
ScreenRoot {
    id: screen

    model: SearchView {
        id: search
        appState: screen.appState
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        heading: "搜索"
        lines: search.argumentLines
    }
}
