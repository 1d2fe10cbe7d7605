import QtQuick
import Quorlin

// The account, library and settings screen of a "profile" route: given the shared state only.
Item {
    id: screen

    required property AppState appState

    ProfileView {
        id: model
        appState: screen.appState
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: 54
        heading: "我的"
        lines: model.argumentLines
    }
}
