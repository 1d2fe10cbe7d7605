import QtQuick
import QtQuick.Controls.Basic
import Quorlin

// The vertical scroll bar of a tab's scroll, drawn along the right edge of the screen (outside
// the column's side padding) and below the top bar.
ScrollBar {
    required property Item container

    parent: container
    anchors.top: container.top
    anchors.topMargin: QuorlinMetrics.topBarHeight
    anchors.right: container.right
    anchors.bottom: container.bottom
    policy: ScrollBar.AsNeeded
}
