import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorlin

// The glass text field of the search, login and server forms: a docked glass panel holding
// an optional leading symbol, the one-line field and an optional clear button.
// Properties: text, placeholderText (drawn in textMuted), leadingSymbol (symbol name, none
// when empty) and leadingSymbolColor, password (the typed text is hidden), clearButton (a
// clear button while the text is not empty), focusRim (the gold rim while the field has the
// keyboard focus; off by default), fontPixelSize, horizontalPadding, verticalPadding.
// Read-only: fieldFocused, input (the inner field, e.g. for forceActiveFocus()).
// Signals: accepted() on Return or Enter; cleared() after the clear button emptied the text.
Item {
    id: root

    property alias text: input.text
    property string placeholderText
    property string leadingSymbol
    property color leadingSymbolColor: QuorlinColors.goldPrimary
    property bool password: false
    property bool clearButton: false
    property bool focusRim: false
    property real fontPixelSize: 15
    property real horizontalPadding: 12
    property real verticalPadding: 10
    readonly property bool fieldFocused: input.activeFocus
    readonly property alias input: input
    signal accepted()
    signal cleared()

    function forceFieldFocus() { input.forceActiveFocus() }

    implicitWidth: 280
    implicitHeight: Math.max(input.implicitHeight, 20) + 2 * verticalPadding

    LiquidGlassPanel {
        id: panel
        objectName: "fieldPanel"
        anchors.fill: parent
        dockStyle: true
        goldRim: root.focusRim && input.activeFocus

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.horizontalPadding
            anchors.rightMargin: root.horizontalPadding
            spacing: 10

            SymbolIcon {
                objectName: "leadingSymbol"
                visible: root.leadingSymbol.length > 0
                name: root.leadingSymbol
                color: root.leadingSymbolColor
                size: root.fontPixelSize
                Layout.preferredWidth: root.fontPixelSize + 2
                Layout.preferredHeight: root.fontPixelSize + 2
                Layout.alignment: Qt.AlignVCenter
            }

            TextField {
                id: input
                objectName: "fieldInput"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                padding: 0
                leftPadding: 0
                rightPadding: 0
                background: null
                placeholderText: root.placeholderText
                placeholderTextColor: QuorlinColors.textMuted
                color: QuorlinColors.textPrimary
                selectionColor: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.45)
                selectedTextColor: QuorlinColors.textPrimary
                font.family: "Noto Sans CJK SC"
                font.pixelSize: root.fontPixelSize
                echoMode: root.password ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                selectByMouse: true
                onAccepted: root.accepted()
            }

            Item {
                id: clear
                objectName: "clearButton"
                visible: root.clearButton && input.text.length > 0
                Layout.preferredWidth: root.fontPixelSize + 4
                Layout.preferredHeight: root.fontPixelSize + 4
                Layout.alignment: Qt.AlignVCenter

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark.circle.fill"
                    color: QuorlinColors.textMuted
                    size: root.fontPixelSize
                    opacity: clearMouse.containsMouse ? 1 : 0.85
                }

                MouseArea {
                    id: clearMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        input.clear() // an edit, like typing: a binding on text stays
                        input.forceActiveFocus()
                        root.cleared()
                    }
                }

                PointingHandCursorModifier {
                    hovered: clearMouse.containsMouse
                    enabled: true
                }
            }
        }
    }
}
