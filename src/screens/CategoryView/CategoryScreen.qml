import QtQuick
import Quorlin

// The channel screen of a "category" route: given the shared state and the channel's path and
// title; a later channel route hands this screen its new path and title.
Item {
    id: screen

    required property AppState appState
    property string channelPath
    property string channelTitle

    CategoryView {
        id: model
        appState: screen.appState
        channelPath: screen.channelPath
        channelTitle: screen.channelTitle
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: 54
        heading: "频道"
        lines: model.argumentLines
    }
}
