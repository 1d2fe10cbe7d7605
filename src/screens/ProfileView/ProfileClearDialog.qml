import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorlin

// The clear-all confirmation: a modal glass dialog over the window while the screen has a tab
// waiting to be cleared. "取消", Esc and a click outside cancel; "确认清空" clears.
Dialog {
    id: dialog

    required property ProfileView view

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(440, parent ? parent.width - 80 : 440)
    padding: 22
    topPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: dialog.view.hasPendingClear
    // Closed by anything but "确认清空": nothing is cleared.
    onClosed: if (dialog.view.hasPendingClear) dialog.view.cancelClear()

    T.Overlay.modal: Rectangle { color: QuorlinColors.alpha("black", 0.45) }

    background: LiquidGlassPanel {
        dockStyle: true
        goldRim: true
        cornerRadius: 2
    }

    header: null
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "clearTitle"
            Layout.fillWidth: true
            text: dialog.view.clearTitle
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: QuorlinColors.textPrimary
        }
        Text {
            objectName: "clearMessage"
            Layout.fillWidth: true
            text: dialog.view.clearMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            lineHeight: 1.2
            font.pixelSize: 13
            color: QuorlinColors.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 10
            Item { Layout.fillWidth: true }
            MacOutlineButton {
                objectName: "clearCancel"
                title: "取消"
                compact: true
                onClicked: dialog.view.cancelClear()
            }
            Item {
                id: confirm
                objectName: "clearConfirm"
                implicitWidth: confirmLabel.implicitWidth + 24
                implicitHeight: confirmLabel.implicitHeight + 14
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    antialiasing: true
                    color: QuorlinColors.alpha(QuorlinColors.danger, confirmMouse.containsMouse ? 0.32 : 0.2)
                    border.width: 1
                    border.color: QuorlinColors.alpha(QuorlinColors.danger, 0.7)
                }
                Text {
                    id: confirmLabel
                    anchors.centerIn: parent
                    text: "确认清空"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: QuorlinColors.danger
                }
                MouseArea {
                    id: confirmMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dialog.view.confirmClear()
                }
                PointingHandCursorModifier {
                    hovered: confirmMouse.containsMouse
                    enabled: true
                }
            }
        }
    }
}
