import QtQuick
import Quorlin

// The right-hand panel while the rail's "简介" is selected: poster, title, facts, synopsis and
// people, the play and favourite buttons, the automatic search's error, and "猜你喜欢".
Item {
    id: root
    objectName: "detailOverview"

    required property DetailView view

    implicitHeight: column.implicitHeight

    FontMetrics {
        id: bodyMetrics
        font.pixelSize: 14
    }

    Column {
        id: column
        width: parent.width
        spacing: 28

        Row {
            id: head
            x: 18
            width: parent.width - 36
            spacing: 28

            Item {
                id: poster
                objectName: "detailPoster"
                width: 230
                height: 345

                BorderImage {
                    objectName: "posterShadow"
                    x: -24
                    y: -24 + 10
                    width: parent.width + 48
                    height: parent.height + 48
                    border { left: 32; top: 32; right: 32; bottom: 32 }
                    source: "qrc:/Quorlin/resources/shadows/shadow-dark.png"
                    opacity: 0.5
                }
                CachedAsyncImage {
                    objectName: "detailPosterImage"
                    anchors.fill: parent
                    urlString: root.view.posterUrl
                    contentMode: CachedAsyncImage.Fill
                }
                Rectangle {
                    objectName: "posterStroke"
                    anchors.fill: parent
                    radius: 2
                    color: "transparent"
                    border.width: 1
                    border.color: QuorlinColors.alpha("white", 0.14)
                }
            }

            Column {
                id: info
                width: head.width - poster.width - head.spacing
                spacing: 14

                Text {
                    objectName: "detailTitle"
                    width: parent.width
                    text: root.view.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 32
                    font.weight: Font.Bold
                    color: QuorlinColors.textPrimary
                }
                Text {
                    objectName: "detailFactLine"
                    width: parent.width
                    visible: text !== ""
                    text: root.view.factLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: QuorlinColors.goldPrimary
                }
                Text {
                    objectName: "detailSynopsis"
                    width: parent.width
                    visible: text !== ""
                    text: root.view.synopsis
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: bodyMetrics.lineSpacing + 5
                    font.pixelSize: 14
                    color: QuorlinColors.textSecondary
                }
                Text {
                    objectName: "detailDirectors"
                    width: parent.width
                    visible: text !== ""
                    text: root.view.directorsLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: QuorlinColors.textMuted
                }
                Text {
                    objectName: "detailActors"
                    width: parent.width
                    visible: text !== ""
                    text: root.view.actorsLine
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
                            objectName: "detailPlayButton"
                            anchors.verticalCenter: parent.verticalCenter
                            title: root.view.playLabel
                            systemImage: "play.fill"
                            disabled: !root.view.playEnabled
                            onClicked: root.view.play()
                        }
                        MacOutlineButton {
                            objectName: "detailFavoriteButton"
                            anchors.verticalCenter: parent.verticalCenter
                            title: root.view.favoriteTitle
                            systemImage: root.view.favoriteSymbol
                            active: root.view.isFavorited
                            enabled: root.view.favoriteEnabled
                            onClicked: root.view.toggleFavorite()
                        }
                    }
                }
                Text {
                    objectName: "detailQuickPlayError"
                    width: parent.width
                    visible: text !== ""
                    text: root.view.quickPlayErrorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                    color: QuorlinColors.danger
                }
            }
        }

        Column {
            objectName: "detailRelated"
            width: parent.width
            spacing: 4
            visible: root.view.related.count > 0

            MacSectionHeader {
                objectName: "detailRelatedHeader"
                x: 18
                width: parent.width - 36
                title: "猜你喜欢"
            }
            MacHorizontalRow {
                id: relatedRow
                objectName: "detailRelatedRow"
                width: parent.width
                verticalPadding: QuorlinMetrics.posterRowPadding
                list.leftMargin: 18
                list.rightMargin: 18
                cardHeight: QuorlinMetrics.posterRowCardHeight
                model: root.view.related
                delegate: MacPosterCard {
                    required property var record
                    required property int index
                    objectName: "relatedCard" + index
                    width: QuorlinMetrics.posterRowCardWidth
                    film: record
                    onTapped: root.view.openRelated(index)
                }
            }
        }
    }
}
