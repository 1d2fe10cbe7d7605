import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The vertical scroll bar of a tab's scroll, drawn along the right edge of the screen (outside
// the column's side padding) and below the top bar.
ScrollBar {
    required property Item container

    parent: container
    x: container.width - width
    y: QuorlinMetrics.topBarHeight
    height: container.height - QuorlinMetrics.topBarHeight
    policy: ScrollBar.AsNeeded
}
