import QtQuick
import Quorlin

// One title of the hero carousel over its backdrop: the text column (title, facts line,
// synopsis, play and detail buttons) and the poster. The carousel keeps two slides and fades
// the new one in over the old.
Item {
    id: root

    required property HomeView view
    property var film
    property string filmTitle
    property string meta
    property string synopsis
    property string posterUrl
    property string backdropUrl
    // Room kept under the poster for the page dots.
    property bool reserveDots: false

    function assign(source) {
        film = source.heroFilm
        filmTitle = film ? film.title : ""
        synopsis = film ? film.synopsis : ""
        meta = source.heroMeta
        posterUrl = source.heroPosterUrl
        backdropUrl = source.heroBackdropUrl
    }
    function sameAs(source) {
        const f = source.heroFilm
        return filmTitle === (f ? f.title : "") && synopsis === (f ? f.synopsis : "")
            && meta === source.heroMeta && posterUrl === source.heroPosterUrl
            && backdropUrl === source.heroBackdropUrl
    }

    readonly property color shade: QuorlinColors.shade
    // Both pictures have arrived (or failed, or there is none): the slide can be faded in.
    readonly property bool imagesSettled: !backdropImage.loading && !posterImage.loading

    // Backdrop with its two shadings, cropped to the hero's rectangle.
    Item {
        objectName: "heroBackdrop"
        anchors.fill: parent
        clip: true

        CachedAsyncImage {
            id: backdropImage
            objectName: "heroBackdropImage"
            anchors.fill: parent
            urlString: root.backdropUrl
            contentMode: CachedAsyncImage.Fill
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: QuorlinColors.alpha(root.shade, 0.94) }
                GradientStop { position: 0.5; color: QuorlinColors.alpha(root.shade, 0.72) }
                GradientStop { position: 1.0; color: QuorlinColors.alpha(root.shade, 0.25) }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: QuorlinColors.alpha(root.shade, 0.72) }
                GradientStop { position: 0.5; color: QuorlinColors.alpha(root.shade, 0) }
                GradientStop { position: 1.0; color: root.shade }
            }
        }
    }

    // The poster: a button to the title's detail screen.
    Item {
        id: poster
        objectName: "heroPoster"
        width: 210
        height: 315
        anchors.right: parent.right
        anchors.rightMargin: 36
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28 + (root.reserveDots ? 12 + 5 : 0)

        BorderImage {
            x: -24
            y: -24 + 12
            width: parent.width + 48
            height: parent.height + 48
            border { left: 32; top: 32; right: 32; bottom: 32 }
            source: "qrc:/Quorlin/resources/shadows/shadow-dark.png"
            opacity: 0.55
        }
        Item {
            anchors.fill: parent
            clip: true
            CachedAsyncImage {
                id: posterImage
                objectName: "heroPosterImage"
                anchors.fill: parent
                urlString: root.posterUrl
                contentMode: CachedAsyncImage.Fill
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.width: 1
            border.color: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.45)
        }
        MouseArea {
            id: posterMouse
            objectName: "heroPosterButton"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.view.openHeroDetail()
        }
        PointingHandCursorModifier {
            hovered: posterMouse.containsMouse
            enabled: true
        }
    }

    Column {
        id: textColumn
        objectName: "heroText"
        anchors.left: parent.left
        anchors.leftMargin: 36
        anchors.right: poster.left
        anchors.rightMargin: 36
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        spacing: 14

        Text {
            objectName: "heroTitle"
            width: parent.width
            text: root.filmTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 38
            font.weight: Font.Bold
            color: QuorlinColors.textPrimary
        }
        Text {
            objectName: "heroMeta"
            visible: root.meta !== ""
            width: parent.width
            text: root.meta
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: Font.Medium
            color: QuorlinColors.goldPrimary
        }
        Text {
            objectName: "heroSynopsis"
            visible: root.synopsis !== ""
            width: Math.min(560, parent.width)
            text: root.synopsis
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            lineHeightMode: Text.FixedHeight
            lineHeight: synopsisMetrics.height + 4
            font.pixelSize: 14
            color: QuorlinColors.textSecondary
            FontMetrics {
                id: synopsisMetrics
                font.pixelSize: 14
            }
        }
        Item {
            width: buttons.implicitWidth
            height: buttons.implicitHeight + 4
            Row {
                id: buttons
                y: 4
                spacing: 12
                MacGoldButton {
                    objectName: "heroPlayButton"
                    title: "立即播放"
                    systemImage: "play.fill"
                    onClicked: root.view.playHero()
                }
                MacOutlineButton {
                    objectName: "heroDetailButton"
                    title: "查看详情"
                    systemImage: "info.circle"
                    onClicked: root.view.openHeroDetail()
                }
            }
        }
    }
}
