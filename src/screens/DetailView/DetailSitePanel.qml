import QtQuick
import Quorlin

// The right-hand panel while a resource site is selected in the rail: the site being
// searched, the site without the title, its candidates as posters, or one chosen candidate
// with its values, play and favourite buttons and episode grid. Everything shown comes from
// the model's site panel.
Item {
    id: root
    objectName: "detailSitePanel"

    required property DetailView view
    // The scroll area the panel sits in: the episode grid builds buttons only for the rows
    // inside its visible part.
    property Flickable scroller
    readonly property DetailSitePanelModel panel: view.sitePanel
    readonly property int panelState: panel.state

    implicitHeight: column.implicitHeight

    FontMetrics {
        id: bodyMetrics
        font.pixelSize: 14
    }

    Column {
        id: column
        width: parent.width
        spacing: 22

        MacSectionHeader {
            objectName: "sitePanelHeader"
            width: parent.width
            visible: root.panelState !== DetailSitePanelModel.Selected
            title: root.panel.headerTitle
        }

        // Searching.
        MacLoadingView {
            objectName: "siteSearching"
            width: parent.width
            height: 220
            visible: root.panelState === DetailSitePanelModel.Searching
            message: root.panel.searchingMessage
        }

        // Nothing on this site.
        Item {
            width: parent.width
            height: emptyText.implicitHeight + 72
            visible: root.panelState === DetailSitePanelModel.Empty
            Text {
                id: emptyText
                objectName: "siteEmptyText"
                y: 36
                width: parent.width
                text: root.panel.emptyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: QuorlinColors.textMuted
            }
        }

        // The candidates.
        MacPosterGrid {
            id: candidateGrid
            objectName: "siteCandidates"
            width: parent.width
            height: contentHeight + topMargin + bottomMargin
            visible: root.panelState === DetailSitePanelModel.Candidates
            interactive: false
            rowSpacing: 20
            model: visible ? root.panel.candidates : null
            onFilmTapped: (film, index) => root.panel.pickCandidate(index)
        }

        // The chosen candidate: header row, card, episodes.
        Row {
            id: headerRow
            objectName: "siteSelectedHeader"
            visible: root.panelState === DetailSitePanelModel.Selected
            spacing: 10

            MacOutlineButton {
                objectName: "siteBackButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.panel.showBack
                title: root.panel.backTitle
                systemImage: "chevron.left"
                compact: true
                onClicked: root.panel.backToList()
            }
            LiquidGlassPanel {
                objectName: "siteNameChip"
                anchors.verticalCenter: parent.verticalCenter
                width: siteNameText.implicitWidth + 20
                height: siteNameText.implicitHeight + 10
                dockStyle: true
                goldRim: true
                cornerRadius: 2
                Text {
                    id: siteNameText
                    anchors.centerIn: parent
                    text: root.panel.siteName
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                    font.weight: Font.DemiBold
                    color: QuorlinColors.goldLight
                }
            }
            LiquidGlassPanel {
                objectName: "siteRemarksChip"
                anchors.verticalCenter: parent.verticalCenter
                visible: remarksText.text !== ""
                width: remarksText.implicitWidth + 20
                height: remarksText.implicitHeight + 10
                dockStyle: true
                goldRim: false
                cornerRadius: 2
                Text {
                    id: remarksText
                    anchors.centerIn: parent
                    text: root.panel.remarks
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: QuorlinColors.goldPrimary
                }
            }
        }

        Row {
            id: card
            objectName: "siteCandidateCard"
            width: parent.width
            visible: root.panelState === DetailSitePanelModel.Selected
            spacing: 28

            Item {
                id: poster
                width: 230
                height: 345
                BorderImage {
                    x: -24
                    y: -24 + 10
                    width: parent.width + 48
                    height: parent.height + 48
                    border { left: 32; top: 32; right: 32; bottom: 32 }
                    source: "qrc:/Quorlin/resources/shadows/shadow-dark.png"
                    opacity: 0.5
                }
                CachedAsyncImage {
                    objectName: "sitePosterImage"
                    anchors.fill: parent
                    urlString: root.panel.posterUrl
                    contentMode: CachedAsyncImage.Fill
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: "transparent"
                    border.width: 1
                    border.color: QuorlinColors.alpha("white", 0.14)
                }
            }

            Column {
                width: card.width - poster.width - card.spacing
                spacing: 14

                Row {
                    width: parent.width
                    spacing: 12
                    Text {
                        id: titleText
                        objectName: "siteTitle"
                        width: Math.min(implicitWidth, parent.width - (scoreLabel.visible ? scoreLabel.implicitWidth + 12 : 0))
                        text: root.panel.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 30
                        font.weight: Font.Bold
                        color: QuorlinColors.textPrimary
                    }
                    Text {
                        id: scoreLabel
                        objectName: "siteScore"
                        visible: text !== ""
                        // On the title's first baseline.
                        y: titleText.baselineOffset - baselineOffset
                        text: root.panel.scoreText
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: QuorlinColors.goldPrimary
                    }
                }
                Text {
                    objectName: "siteMetaLine"
                    width: parent.width
                    visible: text !== ""
                    text: root.panel.metaLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: QuorlinColors.goldPrimary
                }
                Text {
                    objectName: "siteSynopsis"
                    width: parent.width
                    visible: text !== ""
                    text: root.panel.synopsis
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: bodyMetrics.lineSpacing + 5
                    font.pixelSize: 14
                    color: QuorlinColors.textSecondary
                }
                Text {
                    objectName: "siteDirector"
                    width: parent.width
                    visible: text !== ""
                    text: root.panel.directorLine
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: QuorlinColors.textMuted
                }
                Text {
                    objectName: "siteActors"
                    width: parent.width
                    visible: text !== ""
                    text: root.panel.actorsLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: QuorlinColors.textMuted
                }
                Item {
                    width: parent.width
                    height: buttons.height + 6
                    Row {
                        id: buttons
                        y: 6
                        spacing: 12
                        MacGoldButton {
                            objectName: "sitePlayButton"
                            anchors.verticalCenter: parent.verticalCenter
                            title: root.panel.playTitle
                            systemImage: "play.fill"
                            disabled: root.panel.playDisabled
                            onClicked: root.panel.play()
                        }
                        MacOutlineButton {
                            objectName: "siteFavoriteButton"
                            anchors.verticalCenter: parent.verticalCenter
                            title: root.panel.favoriteTitle
                            systemImage: root.panel.favoriteSymbol
                            active: root.panel.favoriteActive
                            enabled: root.panel.favoriteEnabled
                            onClicked: root.panel.toggleFavorite()
                        }
                    }
                }
            }
        }

        LiquidGlassPanel {
            id: episodesPanel
            objectName: "siteEpisodesPanel"
            width: parent.width
            height: episodesColumn.implicitHeight + 36
            visible: root.panelState === DetailSitePanelModel.Selected
            dockStyle: false
            goldRim: false
            cornerRadius: 2

            Column {
                id: episodesColumn
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 14

                MacLoadingView {
                    objectName: "siteEpisodesLoading"
                    width: parent.width
                    height: 120
                    visible: root.panel.episodesState === DetailSitePanelModel.EpisodesLoading
                    message: "正在加载剧集列表…"
                }
                MacSectionHeader {
                    objectName: "siteEpisodesHeader"
                    width: parent.width
                    visible: episodeArea.visible
                    title: root.panel.episodesHeader
                }
                Item {
                    id: episodeArea
                    objectName: "siteEpisodeArea"
                    width: parent.width
                    height: episodeGrid.fullHeight
                    visible: root.panel.episodesState === DetailSitePanelModel.EpisodesGrid

                    // A lazy grid that covers only the part of the area the scroll area shows;
                    // its own content follows, so buttons exist only for the rows on screen.
                    GridView {
                        id: episodeGrid
                        objectName: "siteEpisodeGrid"
                        readonly property int columns: QuorlinMetrics.columnCount(episodeArea.width, 98, 140, 10)
                        readonly property real buttonWidth: QuorlinMetrics.columnWidth(episodeArea.width, 98, 140, 10)
                        readonly property real buttonHeight: buttonMetrics.height + 14
                        readonly property int rows: Math.ceil(count / Math.max(1, columns))
                        readonly property real fullHeight: Math.max(0, rows * cellHeight - 10)
                        // The shown part of the area, in the area's own coordinates.
                        readonly property real shownTop: {
                            if (!root.scroller)
                                return 0
                            // Re-evaluated as the scroll or anything above the area moves.
                            void (root.scroller.contentY + root.scroller.height + episodesPanel.y
                                  + episodeArea.y + column.y + root.y + root.height)
                            return root.scroller.contentItem.mapToItem(episodeArea, 0, root.scroller.contentY).y
                        }
                        readonly property real shownBottom: root.scroller ? shownTop + root.scroller.height : fullHeight

                        x: Math.max(0, (episodeArea.width - (columns * cellWidth - 10)) / 2)
                        y: Math.max(0, Math.min(shownTop, fullHeight))
                        width: columns * cellWidth
                        height: Math.max(0, Math.min(fullHeight, shownBottom) - y)
                        contentY: y
                        interactive: false
                        cellWidth: buttonWidth + 10
                        cellHeight: buttonHeight + 10
                        cacheBuffer: 0
                        reuseItems: true
                        model: visible ? root.panel.episodes : null

                        // The buttons of a cell are built in the background, a few per
                        // frame, so a screenful of them never holds up the window.
                        delegate: Item {
                            id: cell
                            required property var record
                            required property int index
                            width: episodeGrid.cellWidth
                            height: episodeGrid.cellHeight
                            Loader {
                                objectName: "episodeLoader"
                                width: episodeGrid.buttonWidth
                                height: episodeGrid.buttonHeight
                                asynchronous: true
                                sourceComponent: episodeButton
                                property string title: cell.record
                                property int episodeIndex: cell.index
                            }
                        }
                    }
                    Component {
                        id: episodeButton
                        MacOutlineButton {
                            objectName: "episodeButton" + parent.episodeIndex
                            title: parent.title
                            compact: true
                            fullWidth: true
                            onClicked: root.panel.playEpisode(parent.episodeIndex)
                        }
                    }
                    FontMetrics {
                        id: buttonMetrics
                        font.pixelSize: 13
                    }
                }
                Text {
                    objectName: "siteNoEpisodes"
                    width: parent.width
                    height: implicitHeight + 24
                    verticalAlignment: Text.AlignVCenter
                    visible: root.panel.episodesState === DetailSitePanelModel.NoEpisodes
                    text: "暂无可播放剧集，请尝试切换其他候选或资源站"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: QuorlinColors.textMuted
                }
            }
        }
    }
}
