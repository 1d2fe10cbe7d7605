import QtQuick
import QtQuick.Layouts
import Quorlin

// A section heading with a short gold marker.
// Properties: title, actionLabel ("" for none), hasAction (whether an action is offered).
// Signal: action(). The compact button at the right end shows only when actionLabel is not
// empty and hasAction is true.
Item {
    id: root

    property string title
    property string actionLabel: ""
    property bool hasAction: false
    readonly property bool showsAction: actionLabel !== "" && hasAction
    signal action()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 10

        Rectangle {
            objectName: "marker"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 3
            implicitHeight: 17
            color: QuorlinColors.goldPrimary
        }
        Text {
            objectName: "heading"
            Layout.alignment: Qt.AlignVCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: 18
            font.weight: Font.Bold
            color: QuorlinColors.textPrimary
        }
        Item { Layout.fillWidth: true }
        MacOutlineButton {
            objectName: "actionButton"
            Layout.alignment: Qt.AlignVCenter
            visible: root.showsAction
            title: root.actionLabel
            compact: true
            onClicked: root.action()
        }
    }
}
