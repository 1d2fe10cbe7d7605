import QtQuick
import Quorlin

// The continue-watching row: a header leading to the watch history and up to 12 cards, each
// resuming its entry.
Item {
    id: root
    objectName: "continueSection"

    required property HomeView view

    implicitHeight: column.implicitHeight

    FontMetrics {
        id: titleMetrics
        font.pixelSize: 14 // 13.5 rounded: pixel sizes are whole
    }

    Column {
        id: column
        width: parent.width
        spacing: 14

        MacSectionHeader {
            objectName: "continueHeader"
            x: 36
            width: parent.width - 72
            title: "继续观看"
            actionLabel: "全部记录"
            hasAction: true
            onAction: root.view.openProfile()
        }
        MacHorizontalRow {
            objectName: "continueRow"
            width: parent.width
            verticalPadding: 16
            cardHeight: 140 + 7 + Math.ceil(titleMetrics.height)
            model: root.view.continueWatching
            delegate: ContinueWatchingCard {
                required property var record
                required property int index
                objectName: "continueCard" + index
                item: record
                onTapped: root.view.resume(record)
            }
        }
    }
}
