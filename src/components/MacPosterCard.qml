import QtQuick
import Quorlin

// The poster card of a title: a 2:3 poster with caption and rating, the title under it.
// Properties: film (a FilmCard; the card reads title, poster, backdrop, episodeInfo, year and
// cleanRate). Give the card its width from outside (a fixed width or the grid column); its
// geometry (poster height, title gap and band) is QuorlinMetrics' poster card. Signal: tapped().
Item {
    id: root

    property var film
    // Hovered while the pointer is over the card as the card last saw it: a card a view hands
    // another film (a recycled delegate) or hides starts at rest, and only a pointer moving
    // over it brings the hover back, so no card keeps a hover the pointer has left meanwhile.
    property bool pointerSeen: false
    readonly property bool isHovered: pointerSeen && mouse.containsMouse
    onFilmChanged: pointerSeen = false
    onVisibleChanged: if (!visible) pointerSeen = false
    signal tapped()

    readonly property string filmTitle: film && film.title ? film.title : ""
    readonly property string imageUrl: film ? (film.poster ? film.poster : (film.backdrop ? film.backdrop : "")) : ""
    readonly property string caption: film ? (film.episodeInfo ? film.episodeInfo : (film.year ? film.year : "")) : ""
    readonly property string rating: film && film.cleanRate ? film.cleanRate : ""

    // 0 → 1 as the pointer comes in (ease-out, 0.16 s); every hover look follows it.
    property real hoverAmount: isHovered ? 1 : 0
    Behavior on hoverAmount { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }

    Accessible.role: Accessible.Button
    Accessible.name: filmTitle
    Accessible.onPressAction: root.tapped()

    implicitWidth: QuorlinMetrics.posterRowCardWidth
    implicitHeight: QuorlinMetrics.posterCardHeight(width)
    z: isHovered ? 1 : 0
    scale: 1 + 0.028 * hoverAmount
    transformOrigin: Item.Center

    // Shadows: black and soft at rest, golden under the pointer.
    BorderImage {
        objectName: "restShadow"
        x: posterFrame.x - 24
        y: posterFrame.y - 24 + 2
        width: posterFrame.width + 48
        height: posterFrame.height + 48
        border { left: 32; top: 32; right: 32; bottom: 32 }
        source: "qrc:/Quorlin/resources/shadows/shadow-dark.png"
        opacity: 0.32 * (1 - root.hoverAmount)
        visible: opacity > 0.001
    }
    BorderImage {
        objectName: "hoverShadow"
        x: posterFrame.x - 24
        y: posterFrame.y - 24 + 3
        width: posterFrame.width + 48
        height: posterFrame.height + 48
        border { left: 32; top: 32; right: 32; bottom: 32 }
        source: "qrc:/Quorlin/resources/shadows/shadow-gold.png"
        opacity: 0.36 * root.hoverAmount
        visible: opacity > 0.001
    }

    Item {
        id: posterFrame
        objectName: "poster"
        width: root.width
        height: root.width * QuorlinMetrics.posterAspect
        clip: true

        CachedAsyncImage {
            id: picture
            objectName: "picture"
            anchors.fill: parent
            urlString: root.imageUrl
            contentMode: CachedAsyncImage.Fill
        }

        Rectangle {
            objectName: "bottomShade"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 62
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: QuorlinColors.alpha("black", 0.82) }
            }
        }

        Text {
            objectName: "caption"
            visible: root.caption !== ""
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: Math.min(implicitWidth, parent.width)
            leftPadding: 7
            rightPadding: 7
            topPadding: 4
            bottomPadding: 4
            text: root.caption
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 11
            font.weight: Font.Medium
            color: QuorlinColors.alpha("white", 0.92)
        }

        Rectangle {
            objectName: "ratingBadge"
            visible: root.rating !== ""
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: ratingText.implicitWidth + 12
            height: ratingText.implicitHeight + 6
            radius: 2
            color: QuorlinColors.alpha("black", 0.74)
            Text {
                id: ratingText
                objectName: "ratingText"
                anchors.centerIn: parent
                text: root.rating
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Bold
                color: QuorlinColors.goldPrimary
            }
        }

        // The rim: a faint white line at rest, a gold gradient under the pointer.
        Rectangle {
            objectName: "restRim"
            anchors.fill: parent
            radius: 2
            color: "transparent"
            border.width: 0.75
            border.color: QuorlinColors.alpha("white", 0.1)
            opacity: 1 - root.hoverAmount
        }
        GradientBox {
            objectName: "hoverRim"
            anchors.fill: parent
            visible: root.hoverAmount > 0.001
            opacity: root.hoverAmount
            radius: 2
            borderWidth: 1.8
            borderColors: [QuorlinColors.goldLight, QuorlinColors.goldPrimary, QuorlinColors.goldDeep]
        }
    }

    Text {
        id: titleText
        objectName: "title"
        anchors.top: posterFrame.bottom
        anchors.topMargin: QuorlinMetrics.posterTitleGap
        width: root.width
        text: root.filmTitle
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: QuorlinMetrics.posterTitleSize
        font.weight: root.isHovered ? Font.DemiBold : Font.Medium
        color: QuorlinColors.mix(QuorlinColors.textPrimary, QuorlinColors.goldLight, root.hoverAmount)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: root.pointerSeen = containsMouse
        onPositionChanged: if (containsMouse) root.pointerSeen = true
        onClicked: root.tapped()
    }

    PointingHandCursorModifier {
        hovered: root.isHovered
        enabled: true
    }
}
