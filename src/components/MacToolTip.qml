import QtQuick
import QtQuick.Controls.Basic as Basic
import Quorlin

// The tooltip of the whole client: a small dark glass plate with a hairline rim and
// light text, in place of the stock white box.
//
// Place it inside the item it describes and bind its visibility to the hover:
//
//     MouseArea { id: mouse; hoverEnabled: true; ... }
//     MacToolTip { text: "返回上一页 (Ctrl+[)"; visible: mouse.containsMouse }
//
// Inside a Control (Button, ...) `visible: hovered` reads the control's own hover.
//
// Properties (all of ToolTip's; these are the ones worth setting):
//   text     — the text shown (plain text, one line unless it is longer than maxWidth);
//   visible  — shown while true (after `delay`);
//   delay    — milliseconds before it appears, 600 by default;
//   timeout  — milliseconds until it hides by itself, -1 (never) by default;
//   maxWidth — the widest the plate grows before the text wraps, 320 by default.
// It sits centred above its parent, 6 px off; near a window edge Qt keeps it inside.
// Functions: show(text[, timeout]) and hide(), as on ToolTip.
Basic.ToolTip {
    id: root

    property real maxWidth: 320

    implicitWidth: Math.min(contentItem.implicitWidth, maxWidth) + leftPadding + rightPadding
    delay: 600
    timeout: -1
    margins: 6
    padding: 0
    leftPadding: 9
    rightPadding: 9
    topPadding: 5
    bottomPadding: 5
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: -height - 6
    closePolicy: Basic.Popup.NoAutoClose

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InQuad }
    }

    contentItem: Text {
        objectName: "toolTipText"
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: QuorlinColors.textPrimary
    }

    background: Rectangle {
        objectName: "toolTipPlate"
        radius: 4
        antialiasing: true
        color: QuorlinColors.glassDock
        border.width: 0.75
        border.color: QuorlinColors.hairlineRim
    }
}
