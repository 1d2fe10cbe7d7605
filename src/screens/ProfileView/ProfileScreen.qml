import QtQuick
import QtQuick.Layouts
import Quorlin

// The account, library and settings screen of a "profile" route: given the shared state only.
Item {
    id: screen

    required property AppState appState
    property int activeTab: 0

    // Called by the root view each time the screen comes on screen.
    function shown() { serverSection.screenShown() }

    ProfileView {
        id: model
        appState: screen.appState
    }

    ProfileServerSection {
        id: serverSection
        appState: screen.appState
    }

    RowLayout {
        id: tabs
        objectName: "profileTabs"
        anchors.top: parent.top
        anchors.topMargin: 84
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
        anchors.topMargin: 54
        visible: screen.activeTab !== 2
        heading: "我的"
        lines: model.argumentLines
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
