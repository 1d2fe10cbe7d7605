import QtQuick
import Quorlin

// The account, library and settings screen of a "profile" route.
ScreenRoot {
    id: screen

    model: ProfileView {
        id: profile
        appState: screen.appState
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        heading: "我的"
        lines: profile.argumentLines
    }
}
