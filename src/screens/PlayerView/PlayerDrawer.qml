import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The player's side drawer on the right edge: the open tab's title with a close button, and
// the tab's content (the episodes, the resource sites, the speeds or the related titles).
// Shown and removed at once; its clicks stay here.
LiquidGlassPanel {
    id: drawer

    required property PlayerView view
    readonly property int tab: view.controls.activeDrawer

    dockStyle: true
    goldRim: true
    cornerRadius: 2

    MouseArea { anchors.fill: parent }

    Item {
        id: inner
        x: 18
        y: 18
        width: drawer.width - 36
        height: drawer.height - 36

        Item {
            id: header
            width: parent.width
            height: Math.max(title.implicitHeight, 26)
            Text {
                id: title
                objectName: "drawerTitle"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: drawer.view.drawerTitle
                textFormat: Text.PlainText
                color: QuorlinColors.textPrimary
                font.pixelSize: 16
                font.bold: true
            }
            Rectangle {
                objectName: "drawerClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                radius: 2
                antialiasing: true
                color: QuorlinColors.alpha("white", 0.08)
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    color: QuorlinColors.textSecondary
                    size: 12
                    width: 12
                    height: 12
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: drawer.view.controls.closeDrawer()
                }
            }
        }

        Item {
            id: content
            anchors.top: header.bottom
            anchors.topMargin: 14
            width: parent.width
            anchors.bottom: parent.bottom

            // Episodes: as many columns of at least 84 as fit, spacing 8.
            GridView {
                id: episodeGrid
                objectName: "episodeGrid"
                anchors.fill: parent
                visible: drawer.tab === PlayerDrawerTab.Episodes
                clip: true
                readonly property int columns: Math.max(1, Math.floor((width + 8) / (84 + 8)))
                // A GridView fits whole cells only: the cells split the width exactly and the
                // chips inside keep 8 between them.
                readonly property real chipWidth: (width - 8 * (columns - 1)) / columns
                cellWidth: width / columns
                cellHeight: 31 + 8
                model: visible ? drawer.view.episodes : null
                ScrollBar.vertical: ScrollBar { policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: Item {
                    required property var record
                    required property int index
                    width: episodeGrid.cellWidth
                    height: episodeGrid.cellHeight
                    MacGlassChip {
                        readonly property int column: index % episodeGrid.columns
                        x: column * (episodeGrid.chipWidth + 8) - column * episodeGrid.cellWidth
                        width: episodeGrid.chipWidth
                        height: 31
                        label: record.label
                        selected: record.selected
                        fullWidth: true
                        onClicked: drawer.view.pickEpisode(index)
                    }
                }
            }

            // Resource sites and speeds: one full-width chip per line, spacing 8.
            ListView {
                id: chipList
                objectName: "chipList"
                anchors.fill: parent
                visible: drawer.tab === PlayerDrawerTab.Sources || drawer.tab === PlayerDrawerTab.Speed
                clip: true
                spacing: 8
                model: drawer.tab === PlayerDrawerTab.Sources ? drawer.view.sources
                     : drawer.tab === PlayerDrawerTab.Speed ? drawer.view.speeds : null
                ScrollBar.vertical: ScrollBar { policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: MacGlassChip {
                    required property var record
                    required property int index
                    width: chipList.width
                    label: record.label
                    selected: record.selected
                    fullWidth: true
                    onClicked: {
                        if (drawer.tab === PlayerDrawerTab.Sources)
                            drawer.view.pickSource(index)
                        else
                            drawer.view.pickSpeedOption(index)
                    }
                }
            }

            // Related titles: two columns, spacing 10, rows 12 apart.
            GridView {
                id: relatedGrid
                objectName: "relatedGrid"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                visible: drawer.tab === PlayerDrawerTab.Related
                clip: true
                readonly property real cardWidth: (width - 10) / 2
                cellWidth: width / 2
                cellHeight: QuorlinMetrics.posterCardHeight(cardWidth) + 12
                model: visible ? drawer.view.related : null
                ScrollBar.vertical: ScrollBar { policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: Item {
                    required property var record
                    required property int index
                    width: relatedGrid.cellWidth
                    height: relatedGrid.cellHeight
                    MacPosterCard {
                        x: index % 2 === 0 ? 0 : relatedGrid.cardWidth + 10 - relatedGrid.cellWidth
                        width: relatedGrid.cardWidth
                        film: record
                        onTapped: drawer.view.pickRelated(record)
                    }
                }
            }
        }
    }
}
