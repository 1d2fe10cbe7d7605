import QtQuick
import Quorlin

// A screen's error or empty state, centred: an optional symbol, a text, then an optional gold
// retry button and an optional outline button beside it. Each screen gives the look its state
// has; the defaults are the plain one: no symbol, the text in textMuted, 12 apart, a retry
// button without a symbol.
// Properties: symbol (symbol name, "" for none), symbolColor, text, textColor, spacing,
// retryTitle ("" for no retry; default "重新加载"), retrySymbol ("" for none), actionTitle and
// actionSymbol (the outline button; no button while actionTitle is ""). Signals: retry(),
// action().
Item {
    id: root

    property string symbol
    property color symbolColor: QuorlinColors.textMuted
    property string text
    property color textColor: QuorlinColors.textMuted
    property real spacing: 12
    property string retryTitle: "重新加载"
    property string retrySymbol
    property string actionTitle
    property string actionSymbol
    signal retry()
    signal action()

    Column {
        objectName: "statusColumn"
        anchors.centerIn: parent
        width: Math.min(parent.width - 72, implicitWidth)
        spacing: root.spacing

        SymbolIcon {
            objectName: "statusSymbol"
            visible: root.symbol !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            size: 32
            color: root.symbolColor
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
            color: root.textColor
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.retryTitle !== "" || root.actionTitle !== ""
            spacing: 12
            MacGoldButton {
                objectName: "retryButton"
                visible: root.retryTitle !== ""
                title: root.retryTitle
                systemImage: root.retrySymbol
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
