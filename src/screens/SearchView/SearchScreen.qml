import QtQuick
import Quorlin

// The search screen of a "search" route: given the shared state only.
Item {
    id: screen

    required property AppState appState

    SearchView {
        id: model
        appState: screen.appState
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: 54
        heading: "搜索"
        lines: []
    }
}
