import QtQuick
import Quorlin

// The right-hand panel while a resource site is selected in the rail.
Item {
    id: root
    objectName: "detailSitePanel"

    property DetailView view

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 22

        MacSectionHeader {
            objectName: "sitePanelHeader"
            width: parent.width
            title: root.view ? root.view.activeSourceName : ""
        }
    }
}
