import QtQuick
import QtQuick.Layouts
import Quorlin

// The server and version card: the server address with its save button and presets, the
// client's name and version with the update check, and the check's result with the download
// button. Everything it shows and does comes from `section`, which its screen owns.
LiquidGlassPanel {
    id: card

    required property ProfileServerSection section

    dockStyle: false
    goldRim: false
    cornerRadius: 2
    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        MacSectionHeader {
            objectName: "serverHeader"
            Layout.fillWidth: true
            title: "CMS 服务端地址"
        }

        RowLayout {
            objectName: "serverRow"
            Layout.fillWidth: true
            spacing: 12

            MacTextField {
                id: field
                objectName: "serverField"
                Layout.fillWidth: true
                Layout.preferredWidth: 420
                Layout.maximumWidth: 420
                Layout.minimumWidth: 160
                Layout.alignment: Qt.AlignVCenter
                text: card.section.serverInput
                placeholderText: card.section.defaultServerURL
                // Return only ends the edit.
                onAccepted: field.input.focus = false
                onTextChanged: if (text !== card.section.serverInput) card.section.serverInput = text
            }
            MacGoldButton {
                objectName: "saveServerButton"
                Layout.alignment: Qt.AlignVCenter
                title: "保存并重连"
                systemImage: "checkmark"
                onClicked: card.section.save()
            }
            MacOutlineButton {
                objectName: "defaultServerButton"
                Layout.alignment: Qt.AlignVCenter
                title: "默认官网"
                compact: true
                onClicked: card.section.useDefaultServer()
            }
            MacOutlineButton {
                objectName: "localServerButton"
                Layout.alignment: Qt.AlignVCenter
                title: "本机调试"
                compact: true
                onClicked: card.section.useLocalDebugServer()
            }
            Item { Layout.fillWidth: true }
        }

        Text {
            objectName: "serverError"
            Layout.fillWidth: true
            Layout.topMargin: -6
            visible: text.length > 0
            text: card.section.serverError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: QuorlinColors.danger
        }

        Rectangle {
            objectName: "serverDivider"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            implicitHeight: 0.75
            color: QuorlinColors.alpha("white", 0.08)
        }

        RowLayout {
            objectName: "aboutRow"
            Layout.fillWidth: true

            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                spacing: 4
                Text {
                    objectName: "clientName"
                    text: card.section.clientName
                    textFormat: Text.PlainText
                    font.pixelSize: 15 // 14.5 rounded: pixel sizes are whole
                    font.weight: Font.DemiBold
                    color: QuorlinColors.textPrimary
                }
                Text {
                    objectName: "versionLine"
                    text: card.section.versionLine
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded
                    color: QuorlinColors.textMuted
                }
            }
            Item { Layout.fillWidth: true }
            MacOutlineButton {
                objectName: "checkUpdateButton"
                Layout.alignment: Qt.AlignVCenter
                title: card.section.checkButtonTitle
                systemImage: "arrow.triangle.2.circlepath"
                compact: true
                onClicked: card.section.requestUpdateCheck()
            }
        }

        RowLayout {
            objectName: "updateResultRow"
            Layout.fillWidth: true
            visible: card.section.showsResult
            spacing: 12

            Text {
                objectName: "updateHint"
                // Wraps rather than pushing the download button out of the card.
                Layout.preferredWidth: Math.min(implicitWidth,
                    column.width - (downloadButton.visible ? downloadButton.implicitWidth + 12 : 0))
                Layout.alignment: Qt.AlignVCenter
                text: card.section.updateHint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13 // 12.5 rounded
                color: QuorlinColors.goldPrimary
            }
            MacGoldButton {
                id: downloadButton
                objectName: "downloadButton"
                Layout.alignment: Qt.AlignVCenter
                visible: card.section.showsDownload
                title: card.section.downloadTitle
                systemImage: "arrow.down.circle.fill"
                onClicked: card.section.openDownload()
            }
            Item { Layout.fillWidth: true }
        }
    }
}
