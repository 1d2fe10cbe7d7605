import QtQuick
import Quorlin

// The hero carousel: the shown hero title on its backdrop, 490 high and as wide as the
// screen, with page dots when there are two or more titles: one per title, or a window of
// them around the shown one when there are more than fit under the poster (HomeView). A change of title fades the
// new slide in over the old one (0.45 s for the carousel's own step, 0.35 s for a dot click).
Item {
    id: root
    objectName: "heroSection"

    required property HomeView view

    implicitHeight: 490
    height: 490
    clip: true

    property int front: 0
    readonly property Item currentSlide: front === 0 ? slideA : slideB

    HomeHeroSlide {
        id: slideA
        objectName: "heroSlideA"
        anchors.fill: parent
        view: root.view
        reserveDots: root.view.heroCount >= 2
        enabled: root.front === 0
        z: root.front === 0 ? 1 : 0
    }
    HomeHeroSlide {
        id: slideB
        objectName: "heroSlideB"
        anchors.fill: parent
        view: root.view
        reserveDots: root.view.heroCount >= 2
        enabled: root.front === 1
        z: root.front === 1 ? 1 : 0
        visible: false
    }

    NumberAnimation {
        id: fadeIn
        property: "opacity"
        from: 0
        to: 1
        easing.type: Easing.InOutQuad
        onFinished: root.settle()
    }

    function settle() {
        const back = front === 0 ? slideB : slideA
        back.visible = false
        currentSlide.opacity = 1
    }

    // The slide waiting for its pictures before it fades in (at most `imageWait` ms).
    property Item pending: null
    readonly property int imageWait: 600

    function present() {
        if (currentSlide.sameAs(view)) {
            currentSlide.film = view.heroFilm
            return
        }
        fadeIn.stop()
        waitForImages.stop()
        settle()
        front = 1 - front
        const next = currentSlide
        next.assign(view)
        next.opacity = 0
        next.visible = true
        fadeIn.target = next
        fadeIn.duration = view.heroTransitionMs
        if (next.imagesSettled) {
            fadeIn.start()
        } else {
            pending = next
            waitForImages.start()
        }
    }
    function startPending() {
        if (!pending)
            return
        pending = null
        waitForImages.stop()
        fadeIn.start()
    }

    Timer {
        id: waitForImages
        interval: root.imageWait
        onTriggered: root.startPending()
    }
    Connections {
        target: root.pending
        function onImagesSettledChanged() {
            if (root.pending && root.pending.imagesSettled)
                root.startPending()
        }
    }

    Component.onCompleted: slideA.assign(view)

    Connections {
        target: root.view
        function onHeroChanged() { root.present() }
    }

    // Page dots: the shown title's dot is long and gold, the others short and faint.
    Row {
        objectName: "heroDots"
        z: 2
        visible: root.view.heroDotCount >= 2
        anchors.right: parent.right
        anchors.rightMargin: 36
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        spacing: 6

        Repeater {
            model: root.view.heroDotCount
            delegate: Rectangle {
                id: dot
                required property int index
                // The hero title this dot stands for.
                readonly property int title: root.view.heroDotFirst + index
                readonly property bool selected: title === root.view.shownHeroIndex
                objectName: "heroDot" + title
                height: 5
                radius: 2.5
                width: selected ? 22 : 7
                color: selected ? QuorlinColors.goldPrimary : QuorlinColors.alpha("white", 0.28)
                Behavior on width {
                    NumberAnimation { duration: root.view.heroTransitionMs; easing.type: Easing.InOutQuad }
                }
                Behavior on color {
                    ColorAnimation { duration: root.view.heroTransitionMs; easing.type: Easing.InOutQuad }
                }
                MouseArea {
                    id: dotMouse
                    anchors.fill: parent
                    anchors.topMargin: -6
                    anchors.bottomMargin: -6
                    hoverEnabled: true
                    onClicked: root.view.selectHero(dot.title)
                }
                PointingHandCursorModifier {
                    hovered: dotMouse.containsMouse
                    enabled: true
                }
            }
        }
    }
}
