import QtQuick
import Quorlin

// The detail screen of a "detail" route: given the shared state and the route's target; a
// later detail route hands this screen its new target.
Item {
    id: screen

    required property AppState appState
    property detailTarget target

    DetailView {
        id: model
        appState: screen.appState
        target: screen.target
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: 54
        heading: "影片详情"
        lines: model.argumentLines
    }
}
