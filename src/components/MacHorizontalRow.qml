import QtQuick
import Quorlin

// A sideways row of cards: padded 36 at the left and right inside the scroll, cards built as
// they come into view. A trackpad's sideways swipe, a tilt wheel and Shift with the wheel
// scroll it (MacRowScroll); a plain vertical wheel goes on to the page. With the mouse the row
// is dragged sideways; a press that does not move past the drag threshold stays a click on
// its card, and a drag never clicks.
// Properties: model, delegate, cardHeight (the cards' height), verticalPadding (room above and
// below the cards, also for a card that grows under the pointer); `list` is the ListView.
Item {
    id: root

    property alias model: list.model
    property alias delegate: list.delegate
    property alias list: list
    property real cardHeight: 0
    property real verticalPadding: 16

    implicitHeight: cardHeight + 2 * verticalPadding

    ListView {
        id: list
        objectName: "rowList"
        y: root.verticalPadding
        width: root.width
        height: root.cardHeight
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 36
        rightMargin: 36
        boundsBehavior: Flickable.StopAtBounds
        // Scrolled by the wheel only: a press on a card is always a click.
        interactive: false
        cacheBuffer: 340
        reuseItems: true

        function clampedX(x) {
            const lo = originX - leftMargin
            const hi = Math.max(lo, originX + contentWidth + rightMargin - width)
            return Math.max(lo, Math.min(hi, x))
        }
        function scrollBy(dx, animated) {
            const from = glide.running ? glide.to : contentX
            const to = clampedX(from + dx)
            if (animated) {
                glide.stop()
                glide.from = contentX
                glide.to = to
                glide.start()
            } else {
                glide.stop()
                contentX = to
            }
        }

        NumberAnimation {
            id: glide
            target: list
            property: "contentX"
            duration: 160
            easing.type: Easing.OutCubic
        }
    }

    // The mouse drags the row: past the threshold the drag takes the press over from the card
    // under it (which then sees no click).
    DragHandler {
        id: drag
        objectName: "rowDrag"
        target: null
        acceptedDevices: PointerDevice.Mouse
        acceptedButtons: Qt.LeftButton
        yAxis.enabled: false
        property real startX: 0
        onActiveChanged: {
            if (active) {
                glide.stop()
                startX = list.contentX
            }
        }
        onTranslationChanged: {
            if (active)
                list.contentX = list.clampedX(startX - translation.x)
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            const step = MacRowScroll.wheelStep(wheel.pixelDelta, wheel.angleDelta,
                                               (wheel.modifiers & Qt.ShiftModifier) !== 0)
            if (step.dx === 0) {
                wheel.accepted = false
                return
            }
            list.scrollBy(step.dx, step.animated)
            wheel.accepted = true
        }
    }
}
