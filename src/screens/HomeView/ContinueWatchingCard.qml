import QtQuick
import Quorlin

// One card of the continue-watching row: the cover with the episode label, the watched share
// and a progress bar, the title under it. Under the pointer it grows by 2 %, its rim turns
// gold and its title gold and heavier (ease-out, 0.14 s).
Item {
    id: root

    // The entry (a WatchHistoryItem) and what the row's model computes from it.
    property var item
    required property string episodeLabel
    required property string percentText
    // Watched share of the entry, 0…1: the progress bar's fill.
    required property real progress
    readonly property bool hovered: mouse.containsMouse
    signal tapped()

    property real hoverAmount: hovered ? 1 : 0
    Behavior on hoverAmount { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }

    width: 248
    implicitWidth: 248
    implicitHeight: cover.height + 7 + titleText.implicitHeight
    height: implicitHeight
    z: hovered ? 1 : 0
    scale: 1 + 0.02 * hoverAmount
    transformOrigin: Item.Center

    Item {
        id: cover
        objectName: "cover"
        width: 248
        height: 140
        clip: true

        CachedAsyncImage {
            objectName: "coverImage"
            anchors.fill: parent
            urlString: root.item ? root.item.cover : ""
            contentMode: CachedAsyncImage.Fill
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 64
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: QuorlinColors.alpha("black", 0.86) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 8
            spacing: 6

            Item {
                width: parent.width
                height: Math.max(labelText.implicitHeight, percentLabel.implicitHeight)
                Text {
                    id: labelText
                    objectName: "episodeLabel"
                    anchors.left: parent.left
                    anchors.right: percentLabel.visible ? percentLabel.left : parent.right
                    anchors.rightMargin: percentLabel.visible ? 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.episodeLabel
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: 12 // 11.5 rounded: pixel sizes are whole
                    font.weight: Font.Medium
                    color: QuorlinColors.alpha("white", 0.92)
                }
                Text {
                    id: percentLabel
                    objectName: "percentText"
                    visible: root.percentText !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.percentText
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: QuorlinColors.goldPrimary
                }
            }
            Rectangle {
                objectName: "progressTrack"
                width: parent.width
                height: 2.5
                color: QuorlinColors.alpha("white", 0.22)
                Rectangle {
                    objectName: "progressFill"
                    width: parent.width * root.progress
                    height: parent.height
                    color: QuorlinColors.goldPrimary
                }
            }
        }
        // The rim: white and faint at rest, gold under the pointer.
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.width: 0.75
            border.color: QuorlinColors.alpha("white", 0.12)
            opacity: 1 - root.hoverAmount
        }
        Rectangle {
            objectName: "hoverRim"
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.width: 1.6
            border.color: QuorlinColors.goldPrimary
            opacity: root.hoverAmount
            visible: opacity > 0.001
        }
    }

    Text {
        id: titleText
        objectName: "title"
        anchors.top: cover.bottom
        anchors.topMargin: 7
        width: 248
        text: root.item ? root.item.title : ""
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 14 // 13.5 rounded: pixel sizes are whole
        font.weight: root.hovered ? Font.DemiBold : Font.Medium
        color: root.hovered ? QuorlinColors.goldLight : QuorlinColors.textPrimary
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.tapped()
    }
    PointingHandCursorModifier {
        hovered: mouse.containsMouse
        enabled: true
    }
}
