import QtQuick
import QtQuick.Layouts
import Quorlin

// The account card: the member row while a member is logged in, else the login form; then
// the screen's one status line.
LiquidGlassPanel {
    id: card

    required property ProfileView view

    dockStyle: false
    goldRim: card.view.hasMember
    cornerRadius: 2
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14

        // The member row.
        RowLayout {
            objectName: "memberRow"
            visible: card.view.hasMember
            Layout.fillWidth: true
            spacing: 16

            GradientBox {
                objectName: "avatar"
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                radius: 2
                fillColors: QuorlinColors.goldButtonGradient
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "person.fill"
                    size: 22
                    color: QuorlinColors.goldOnSurface
                }
            }

            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "memberName"
                    Layout.fillWidth: true
                    text: card.view.memberName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    font.bold: true
                    color: QuorlinColors.textPrimary
                }
                Text {
                    objectName: "memberLine"
                    Layout.fillWidth: true
                    text: card.view.memberLine
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: card.view.memberIsVip ? QuorlinColors.goldPrimary : QuorlinColors.textMuted
                }
            }

            MacOutlineButton {
                objectName: "logoutButton"
                title: "退出登录"
                systemImage: "rectangle.portrait.and.arrow.right"
                onClicked: card.view.logout()
            }
        }

        // The login form.
        Text {
            objectName: "loginTitle"
            visible: !card.view.hasMember
            text: "登录澜映账号"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: QuorlinColors.textPrimary
        }
        Text {
            objectName: "loginHint"
            visible: !card.view.hasMember
            Layout.fillWidth: true
            text: "登录后与 Web 站、TV 大屏及 Android 手机端云同步观影进度与追剧收藏"
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: QuorlinColors.textMuted
        }
        RowLayout {
            objectName: "loginRow"
            visible: !card.view.hasMember
            Layout.fillWidth: true
            spacing: 12

            MacTextField {
                id: emailField
                objectName: "emailField"
                Layout.fillWidth: true
                Layout.maximumWidth: 280
                Layout.preferredWidth: 280
                placeholderText: "注册邮箱"
                text: card.view.email
                onTextChanged: card.view.email = text
            }
            MacTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.maximumWidth: 240
                Layout.preferredWidth: 240
                placeholderText: "登录密码"
                password: true
                text: card.view.password
                onTextChanged: card.view.password = text
                onAccepted: card.view.passwordReturn()
            }
            MacGoldButton {
                objectName: "loginButton"
                title: card.view.loginButtonTitle
                systemImage: "arrow.right.circle.fill"
                disabled: card.view.loggingIn
                onClicked: card.view.performLogin()
            }
            Item { Layout.fillWidth: true }
        }

        Text {
            objectName: "statusLine"
            visible: card.view.hasStatusMessage
            Layout.fillWidth: true
            text: card.view.statusMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
            color: card.view.isError ? QuorlinColors.danger : QuorlinColors.goldPrimary
        }
    }
}
