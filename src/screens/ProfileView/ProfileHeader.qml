import QtQuick
import QtQuick.Layouts
import Quorlin

// What every tab shows above its content: the account card, then the tab chips with the manage
// toggle and "清空全部". Its height includes the column's spacing below the chips.
Item {
    id: header

    required property ProfileView view
    // The room above the card (the top bar lies over it).
    property real topPadding: 74

    implicitHeight: topPadding + column.implicitHeight + 24

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: header.topPadding
        spacing: 24

        ProfileAccountCard {
            objectName: "accountCard"
            Layout.fillWidth: true
            view: header.view
        }

        RowLayout {
            objectName: "tabRow"
            Layout.fillWidth: true
            spacing: 10

            MacGlassChip {
                objectName: "historyTab"
                label: header.view.historyTabLabel
                selected: header.view.activeTab === ProfileView.HistoryTab
                onClicked: header.view.selectTab(ProfileView.HistoryTab)
            }
            MacGlassChip {
                objectName: "favoritesTab"
                label: header.view.favoritesTabLabel
                selected: header.view.activeTab === ProfileView.FavoritesTab
                onClicked: header.view.selectTab(ProfileView.FavoritesTab)
            }
            MacGlassChip {
                objectName: "serverTab"
                label: "服务器与版本"
                selected: header.view.activeTab === ProfileView.ServerTab
                onClicked: header.view.selectTab(ProfileView.ServerTab)
            }
            Item { Layout.fillWidth: true }
            MacOutlineButton {
                objectName: "manageButton"
                visible: header.view.canManageCurrentTab
                title: header.view.manageMode ? "完成" : "管理"
                systemImage: header.view.manageMode ? "checkmark" : "trash"
                active: header.view.manageMode
                compact: true
                onClicked: header.view.toggleManageMode()
            }
            MacOutlineButton {
                objectName: "clearAllButton"
                visible: header.view.canManageCurrentTab && header.view.manageMode
                title: "清空全部"
                systemImage: "trash.slash"
                compact: true
                onClicked: header.view.requestClearAll()
            }
        }
    }
}
