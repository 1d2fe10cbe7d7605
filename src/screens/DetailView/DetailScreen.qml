import QtQuick
import Quorlin

// The detail screen of a "detail" route: given the shared state and the route's target; a
// later detail route hands this screen its new target.
Item {
    id: screen
    objectName: "detailScreen"

    required property AppState appState
    property detailTarget target

    function shown() { model.shown() }

    DetailView {
        id: model
        appState: screen.appState
        target: screen.target
    }
}
