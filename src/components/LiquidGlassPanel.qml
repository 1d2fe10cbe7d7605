import QtQuick
import Quorlin

// The glass panel: a translucent fill, a white sheen over the upper half, the content, and a
// rim stroked inside the edge, all clipped to the panel.
// Properties: dockStyle (darker, denser fill), goldRim (gold rim and stronger sheen),
// goldLevel (0…1, how far the rim and sheen have gone gold: follows goldRim unless a button
// eases it itself), cornerRadius. Children become the panel's content and lie between the sheen and the rim.
// The panel's implicit size is its content's.
Item {
    id: panel

    property bool dockStyle: false
    property bool goldRim: false
    property real goldLevel: goldRim ? 1 : 0
    property real cornerRadius: 2
    default property alias content: contentHolder.data

    implicitWidth: contentHolder.childrenRect.width
    implicitHeight: contentHolder.childrenRect.height
    clip: true

    Rectangle {
        id: fill
        objectName: "glassFill"
        anchors.fill: parent
        radius: panel.cornerRadius
        antialiasing: true
        color: panel.dockStyle ? QuorlinColors.glassDock : QuorlinColors.glassBase
    }

    Rectangle {
        id: sheen
        objectName: "glassSheen"
        readonly property real sheenOpacity: 0.05 + 0.04 * panel.goldLevel
        anchors.fill: parent
        radius: panel.cornerRadius
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: QuorlinColors.alpha("white", sheen.sheenOpacity) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }

    Item {
        id: contentHolder
        anchors.fill: parent
    }

    GradientBox {
        id: rim
        objectName: "glassRim"
        anchors.fill: parent
        radius: panel.cornerRadius
        borderWidth: 0.75 + 0.4 * panel.goldLevel
        // The faint rim runs from white at 0.16 to white at 0.06; its middle stop (0.11) lies
        // on that line, so both rims have three stops and can be mixed.
        borderColors: [QuorlinColors.mix(QuorlinColors.alpha("white", 0.16), QuorlinColors.alpha(QuorlinColors.goldLight, 0.85), panel.goldLevel),
                       QuorlinColors.mix(QuorlinColors.alpha("white", 0.11), QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.45), panel.goldLevel),
                       QuorlinColors.mix(QuorlinColors.alpha("white", 0.06), QuorlinColors.alpha(QuorlinColors.goldDeep, 0.65), panel.goldLevel)]
    }
}
