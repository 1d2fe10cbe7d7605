import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Quorlin

// The full-window player, back to front: black backdrop, the video, the buffering and error
// panels, the heads-up message, the on-screen controls and the side drawer. Everything it
// shows comes from its PlayerView model and the model's controls state; picture in picture
// opens a small window of its own that takes the video over. Every panel and bar keeps its clicks; only the video and the
// empty middle of the controls layer let them through to the video.
ScreenRoot {
    id: root
    objectName: "playerScreen"

    model: PlayerView {
        id: playerView
        appState: root.appState
        request: root.route.request
        playerWindow: root.Window.window
    }

    // Closing the window saves the position like leaving the player.
    Connections {
        target: root.Window.window
        function onClosing() { playerView.disappear() }
    }

    // Every pointer movement over the screen shows the controls (also over the bars).
    HoverHandler {
        id: hover
        onPointChanged: playerView.controls.pointerMoved(point.scenePosition.x, point.scenePosition.y)
    }

    // 1. backdrop
    Rectangle {
        anchors.fill: parent
        color: QuorlinColors.videoBackdrop
    }

    // 2. video
    CinemaVideoSurface {
        id: video
        objectName: "videoSurface"
        anchors.fill: parent
        session: playerView.player
        holdsVideo: !playerView.pictureInPictureActive
    }

    Text {
        anchors.centerIn: parent
        visible: playerView.pictureInPictureActive
        text: "正在画中画中播放"
        textFormat: Text.PlainText
        color: QuorlinColors.textSecondary
        font.pixelSize: 14
    }

    MouseArea {
        id: videoArea
        objectName: "videoArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        // A double click means full screen: the single click waits until it cannot be one.
        onClicked: singleClick.restart()
        onDoubleClicked: {
            singleClick.stop()
            playerView.toggleFullScreen()
        }
        Timer {
            id: singleClick
            interval: Qt.styleHints.mouseDoubleClickInterval
            onTriggered: playerView.clickVideo()
        }
    }

    // 3. buffering panel
    LiquidGlassPanel {
        objectName: "bufferingPanel"
        anchors.centerIn: parent
        visible: playerView.isBuffering && !playerView.hasErrorMessage
        dockStyle: true
        width: bufferingColumn.implicitWidth + 44
        height: bufferingColumn.implicitHeight + 32
        MouseArea { anchors.fill: parent }
        Column {
            id: bufferingColumn
            x: 22
            y: 16
            spacing: 10
            BusyIndicator {
                id: spinner
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                width: 36
                height: 36
                contentItem: Item {
                    implicitWidth: 36
                    implicitHeight: 36
                    // A dot at a time, a turn in 0.9 s: the window draws a frame only when the
                    // dots move (9 a second), over the picture it keeps, never one per display
                    // refresh (or faster, where swaps do not wait for the display).
                    Timer {
                        running: spinner.running
                        repeat: true
                        interval: 900 / 8
                        onTriggered: parent.rotation = (parent.rotation + 45) % 360
                    }
                    Repeater {
                        model: 8
                        Rectangle {
                            required property int index
                            x: 18 + 13 * Math.cos(index * Math.PI / 4) - 2.5
                            y: 18 + 13 * Math.sin(index * Math.PI / 4) - 2.5
                            width: 5
                            height: 5
                            radius: 2.5
                            color: QuorlinColors.goldPrimary
                            opacity: 0.25 + 0.75 * index / 7
                        }
                    }
                }
            }
            Text {
                text: "正在缓冲影片…"
                textFormat: Text.PlainText
                color: QuorlinColors.textSecondary
                font.pixelSize: 13
            }
        }
    }

    // 4. error panel
    LiquidGlassPanel {
        objectName: "errorPanel"
        anchors.centerIn: parent
        visible: playerView.hasErrorMessage
        dockStyle: true
        goldRim: true
        width: Math.max(errorColumn.implicitWidth, 200) + 44
        height: errorColumn.implicitHeight + 44
        MouseArea { anchors.fill: parent }
        Column {
            id: errorColumn
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 12
            SymbolIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "exclamationmark.triangle.fill"
                color: QuorlinColors.goldPrimary
                size: 24
                width: 24
                height: 24
            }
            Text {
                objectName: "errorText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: playerView.errorMessage
                textFormat: Text.PlainText
                color: QuorlinColors.textPrimary
                font.pixelSize: 14
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                MacGoldButton {
                    objectName: "retryButton"
                    title: "重试播放"
                    systemImage: "arrow.clockwise"
                    onClicked: playerView.retry()
                }
                MacOutlineButton {
                    objectName: "switchSourceButton"
                    visible: playerView.canSwitchSource
                    title: "切换资源站"
                    onClicked: playerView.controls.showSourcesDrawer()
                }
            }
        }
    }

    // 5. heads-up message
    LiquidGlassPanel {
        id: hudPanel
        objectName: "hudPanel"
        anchors.centerIn: parent
        dockStyle: true
        goldRim: true
        width: hudText.implicitWidth + 36
        height: hudText.implicitHeight + 20
        opacity: 0
        visible: opacity > 0
        // In ease-out over 0.12 s, out ease-out over 0.2 s.
        states: State {
            name: "shown"
            when: playerView.controls.hasHeadsUp
            PropertyChanges { target: hudPanel; opacity: 1 }
        }
        transitions: [
            Transition {
                to: "shown"
                NumberAnimation { property: "opacity"; duration: 120; easing.type: Easing.OutQuad }
            },
            Transition {
                from: "shown"
                NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.OutQuad }
            }
        ]
        MouseArea { anchors.fill: parent }
        Text {
            id: hudText
            objectName: "hudText"
            x: 18
            y: 10
            text: playerView.controls.headsUpText
            textFormat: Text.PlainText
            color: QuorlinColors.goldLight
            font.pixelSize: 15
            font.bold: true
        }
    }

    // 6. controls
    Item {
        id: controls
        objectName: "controls"
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 38
        anchors.bottomMargin: 24
        opacity: 1
        visible: opacity > 0
        // In ease-out over 0.16 s, out ease-in-out over 0.25 s.
        states: State {
            name: "hidden"
            when: !playerView.controls.shown && playerView.controls.activeDrawer === PlayerDrawerTab.None
            PropertyChanges { target: controls; opacity: 0 }
        }
        transitions: [
            Transition {
                to: "hidden"
                NumberAnimation { property: "opacity"; duration: 250; easing.type: Easing.InOutQuad }
            },
            Transition {
                from: "hidden"
                NumberAnimation { property: "opacity"; duration: 160; easing.type: Easing.OutQuad }
            }
        ]

        PlayerTopBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            view: playerView
        }

        PlayerDock {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            view: playerView
        }
    }

    // 7. drawer
    PlayerDrawer {
        objectName: "drawer"
        visible: playerView.controls.activeDrawer !== PlayerDrawerTab.None
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.rightMargin: 28
        anchors.topMargin: 88
        anchors.bottomMargin: 126
        width: 340
        view: playerView
    }

    // Picture in picture
    Loader {
        id: pipLoader
        active: playerView.pictureInPictureActive
        sourceComponent: PictureInPictureWindow {
            objectName: "pipWindow"
            session: playerView.player
            visible: true
            onCloseRequested: playerView.closePictureInPicture()
        }
    }
}
