import QtQuick
import Quorlin

// The brand mark at the size of the top bar: the emblem (no glint) and the wordmark.
Row {
    spacing: 8

    QuorlinEmblem {
        objectName: "emblem"
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 28
        showGlint: false
    }
    QuorlinWordmark {
        objectName: "wordmark"
        anchors.verticalCenter: parent.verticalCenter
        fontSize: 15.5
        tracking: 3
    }
}
