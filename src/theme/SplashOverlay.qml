import QtQuick
import Quorlin

// The full-window launch cover: the drawn cinema backdrop, the brand, the slogan and a
// loading bar. Its timed script (SplashSequence) starts once the first frame that draws the
// overlay is on screen (not when it is created: the window may take a while to show it) and
// waits a bounded time for `isAppReady`; at its end the overlay emits finished(), on which
// the owner removes it. While shown it lets no pointer input through.
// Properties: isAppReady. Signal: finished().
Item {
    id: overlay

    property bool isAppReady: false
    signal finished()
    readonly property alias sequence: script

    SplashSequence {
        id: script
        isAppReady: overlay.isAppReady
        onFinished: overlay.finished()
    }
    Component.onDestruction: script.cancel()

    // Nothing beneath can be clicked, scrolled or hovered while the overlay is up.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(3 / 255, 4 / 255, 7 / 255, 1)
    }

    Item {
        id: stack
        objectName: "splashStack"
        anchors.fill: parent
        opacity: script.fadingOut ? 0 : 1
        scale: script.fadingOut ? 1.02 : 1
        Behavior on opacity { NumberAnimation { duration: 380; easing.type: Easing.InOutQuad } }
        Behavior on scale { NumberAnimation { duration: 380; easing.type: Easing.InOutQuad } }

        SplashBackdrop {
            objectName: "backdrop"
            anchors.fill: parent
            glowFactor: script.glowFactor
            filmDrift: script.filmDrift
            onFirstFrameDrawn: script.start()
            Behavior on glowFactor { NumberAnimation { duration: 820; easing.type: Easing.InOutQuad } }
            Behavior on filmDrift { NumberAnimation { duration: 2200; easing.type: Easing.Linear } }
        }

        Column {
            id: brand
            objectName: "brandGroup"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -58
            spacing: 14
            opacity: script.logoVisible ? 1 : 0
            visible: opacity > 0
            scale: script.logoVisible ? 1 : 0.95
            Behavior on opacity { NumberAnimation { duration: 560; easing.type: Easing.InOutQuad } }
            Behavior on scale { NumberAnimation { duration: 560; easing.type: Easing.InOutQuad } }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                QuorlinEmblem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 78
                    height: 64
                    showGlint: true
                }
                QuorlinWordmark {
                    anchors.verticalCenter: parent.verticalCenter
                    fontSize: 38
                    tracking: 7
                }
            }
            Text {
                objectName: "slogan"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "精 彩 影 视 · 尽 在 眼 前"
                textFormat: Text.PlainText
                font.pixelSize: 14 // 13.5 rounded: pixel sizes are whole
                font.letterSpacing: 5
                color: Qt.rgba(189 / 255, 195 / 255, 207 / 255, 1)
            }
        }

        Column {
            id: bar
            objectName: "barGroup"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 86
            spacing: 12
            opacity: script.logoVisible ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 560; easing.type: Easing.InOutQuad } }

            Item {
                objectName: "loadingBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 336
                height: 4.5
                // The shown progress moves towards the set one with the step's own timing.
                property real shownProgress: script.progress
                Behavior on shownProgress {
                    NumberAnimation { duration: script.progressDuration; easing.type: Easing.InOutQuad }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(42 / 255, 46 / 255, 56 / 255, 1)
                }
                Rectangle {
                    objectName: "loadingFill"
                    height: parent.height
                    width: script.barFillWidth(parent.shownProgress)
                    radius: height / 2
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(223 / 255, 158 / 255, 59 / 255, 1) }
                        GradientStop { position: 0.5; color: Qt.rgba(247 / 255, 201 / 255, 107 / 255, 1) }
                        GradientStop { position: 1; color: Qt.rgba(255 / 255, 236 / 255, 184 / 255, 1) }
                    }
                }
            }
            Text {
                objectName: "percentText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: script.progressText
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                font.letterSpacing: 1
                color: Qt.rgba(181 / 255, 188 / 255, 201 / 255, 1)
            }
        }
    }
}
