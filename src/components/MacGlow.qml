import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quorlin

// A soft glow around a rounded rectangle of the item's size (RectangularGlow's properties).
// Where the window draws in software, which has no shader effects, the glow is drawn still:
// rounded rings one point apart, out to twice the radius, whose opacities add up to the
// glow's falloff (a third of its colour at the edge, falling off like a Gaussian of the
// radius, as RectangularGlow shows it).
Item {
    id: glow

    property real glowRadius: 5
    property real spread: 0
    property real cornerRadius: glowRadius
    property color color: "white"
    readonly property bool drawnStill: GraphicsInfo.api === GraphicsInfo.Software
    readonly property int rings: Math.max(1, Math.round(2 * glowRadius))

    // The glow's opacity at `d` points outside the rectangle.
    function falloff(d) {
        return d > rings ? 0 : 0.36 * color.a * Math.exp(-Math.pow(d / Math.max(1, glowRadius), 2))
    }

    Effects.RectangularGlow {
        anchors.fill: parent
        visible: !glow.drawnStill
        glowRadius: glow.glowRadius
        spread: glow.spread
        cornerRadius: glow.cornerRadius
        color: glow.color
    }
    Repeater {
        model: glow.drawnStill ? glow.rings : 0
        Rectangle {
            required property int index
            readonly property int reach: index + 1
            anchors.centerIn: parent
            width: glow.width + 2 * reach
            height: glow.height + 2 * reach
            radius: Math.max(0, glow.cornerRadius - glow.glowRadius + reach)
            antialiasing: true
            // Over a point `reach` out lie this ring and the wider ones.
            color: QuorlinColors.alpha(glow.color, 1 - (1 - glow.falloff(reach)) / (1 - glow.falloff(reach + 1)))
        }
    }
}
