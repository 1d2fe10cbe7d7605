import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorlin

// One row of the history tab: the cover, the title, the progress line and the site, as one
// open button; the delete button beside it in manage mode or under the pointer. The rim turns
// gold under the pointer outside manage mode (ease-out, 0.14 s).
LiquidGlassPanel {
    id: card

    required property var item
    required property string progressText
    required property bool hasSourceName
    property bool manageMode: false
    readonly property bool hovered: hover.hovered
    signal open()
    signal remove()

    dockStyle: false
    goldRim: card.hovered && !card.manageMode
    cornerRadius: 2
    implicitHeight: 80

    HoverHandler { id: hover }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12

        Item {
            objectName: "openButton"
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                anchors.fill: parent
                spacing: 12

                CachedAsyncImage {
                    objectName: "thumbnail"
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 60
                    urlString: card.item ? card.item.cover : ""
                    contentMode: CachedAsyncImage.Fill
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        text: card.item ? card.item.title : ""
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: QuorlinColors.textPrimary
                    }
                    Text {
                        objectName: "progress"
                        Layout.fillWidth: true
                        text: card.progressText
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: QuorlinColors.goldPrimary
                    }
                    Text {
                        objectName: "sourceName"
                        visible: card.hasSourceName
                        Layout.fillWidth: true
                        text: card.item ? card.item.sourceName : ""
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 12 // 11.5 rounded: pixel sizes are whole
                        color: QuorlinColors.textMuted
                    }
                }
            }

            MouseArea {
                id: openMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: card.open()
            }
            PointingHandCursorModifier {
                hovered: openMouse.containsMouse
                enabled: true
            }
        }

        Rectangle {
            objectName: "deleteButton"
            visible: card.manageMode || card.hovered
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 2
            antialiasing: true
            color: QuorlinColors.alpha(QuorlinColors.danger, 0.14)

            SymbolIcon {
                anchors.centerIn: parent
                name: "trash"
                size: 13 // 12.5 rounded
                color: QuorlinColors.danger
            }
            MouseArea {
                id: deleteMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: card.remove()
            }
            PointingHandCursorModifier {
                hovered: deleteMouse.containsMouse
                enabled: true
            }
            ToolTip.visible: deleteMouse.containsMouse
            ToolTip.delay: 600
            ToolTip.text: "删除这条观看记录"
        }
    }
}
