import QtQuick
import QtQuick.Layouts
import Quorlin

// The account, library and settings screen of a "profile" route.
ScreenRoot {
    id: screen

    property int activeTab: 0

    model: ProfileView {
        id: profile
        appState: screen.appState
        onEnteredCurrent: serverSection.becameCurrent()
    }

    // Lives as long as the screen, so a change of tab keeps its field and check result.
    ProfileServerSection {
        id: serverSection
        appState: screen.appState
    }

    RowLayout {
        id: tabs
        objectName: "profileTabs"
        anchors.top: parent.top
        anchors.topMargin: QuorlinMetrics.topBarHeight + 30
        anchors.left: parent.left
        anchors.leftMargin: 28
        spacing: 10

        MacGlassChip {
            objectName: "accountTab"
            label: "我的"
            selected: screen.activeTab !== 2
            onClicked: screen.activeTab = 0
        }
        MacGlassChip {
            objectName: "serverTab"
            label: "服务器与版本"
            selected: screen.activeTab === 2
            onClicked: screen.activeTab = 2
        }
    }

    ScreenPlaceholder {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        visible: screen.activeTab !== 2
        heading: "我的"
        lines: profile.argumentLines
    }

    ProfileServerCard {
        objectName: "serverCard"
        visible: screen.activeTab === 2
        section: serverSection
        anchors.top: tabs.bottom
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 28
        anchors.rightMargin: 28
    }
}
