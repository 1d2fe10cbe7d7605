import QtQuick
import Quorlin

// A screen's error or empty state, centred: a gold symbol, a text, then an optional gold retry
// button and an optional outline button beside it.
// Properties: symbol (symbol name), text, retryTitle ("" for no retry; default "重新加载"),
// actionTitle and actionSymbol (the outline button; no button while actionTitle is "").
// Signals: retry(), action().
Item {
    id: root

    property string symbol: "exclamationmark.triangle.fill"
    property string text
    property string retryTitle: "重新加载"
    property string actionTitle
    property string actionSymbol
    signal retry()
    signal action()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 72, implicitWidth)
        spacing: 14

        SymbolIcon {
            objectName: "statusSymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            size: 32
            color: QuorlinColors.goldPrimary
        }
        Text {
            objectName: "statusText"
            width: Math.min(implicitWidth, root.width - 72)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: QuorlinColors.textSecondary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            MacGoldButton {
                objectName: "retryButton"
                visible: root.retryTitle !== ""
                title: root.retryTitle
                systemImage: "arrow.clockwise"
                onClicked: root.retry()
            }
            MacOutlineButton {
                objectName: "statusActionButton"
                visible: root.actionTitle !== ""
                title: root.actionTitle
                systemImage: root.actionSymbol
                onClicked: root.action()
            }
        }
    }
}
