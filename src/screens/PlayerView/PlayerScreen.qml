import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Quorlin

// The full-window player: black backdrop, the video, the buffering and error panels, the
// heads-up message and the on-screen controls. Everything it shows comes from its PlayerView
// model; picture in picture opens a small window of its own that takes the video over.
ScreenRoot {
    id: root
    objectName: "playerScreen"

    model: PlayerView {
        id: playerModel
        appState: root.appState
        request: root.route.request
    }

    // Closing the window saves the position like leaving the player.
    Connections {
        target: root.Window.window
        function onClosing() { playerModel.disappear() }
    }

    function toggleFullScreen() {
        const w = root.Window.window
        if (!w)
            return
        if (w.visibility === Window.FullScreen)
            w.showNormal()
        else
            w.showFullScreen()
    }

    // 1. backdrop
    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // 2. video
    CinemaVideoSurface {
        id: video
        objectName: "videoSurface"
        anchors.fill: parent
        session: playerModel.player
        holdsVideo: !playerModel.pipActive
    }

    Text {
        anchors.centerIn: parent
        visible: playerModel.pipActive
        text: "正在画中画中播放"
        textFormat: Text.PlainText
        color: QuorlinColors.textSecondary
        font.family: "Noto Sans CJK SC"
        font.pixelSize: 14
    }

    MouseArea {
        id: videoArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPositionChanged: playerModel.bumpOSD()
        // A double click means full screen: the single click waits until it cannot be one.
        onClicked: singleClick.restart()
        onDoubleClicked: {
            singleClick.stop()
            root.toggleFullScreen()
        }
        Timer {
            id: singleClick
            interval: Qt.styleHints.mouseDoubleClickInterval
            onTriggered: {
                if (playerModel.activeDrawer !== PlayerDrawerTab.None)
                    playerModel.activeDrawer = PlayerDrawerTab.None
                else
                    playerModel.togglePlayPause()
                playerModel.bumpOSD()
            }
        }
    }

    // 3. buffering panel
    LiquidGlassPanel {
        objectName: "bufferingPanel"
        anchors.centerIn: parent
        visible: playerModel.isBuffering && !playerModel.hasErrorMessage
        dockStyle: true
        width: bufferingColumn.implicitWidth + 44
        height: bufferingColumn.implicitHeight + 32
        Column {
            id: bufferingColumn
            x: 22
            y: 16
            spacing: 10
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                width: 36
                height: 36
            }
            Text {
                text: "正在缓冲影片…"
                textFormat: Text.PlainText
                color: QuorlinColors.textSecondary
                font.family: "Noto Sans CJK SC"
                font.pixelSize: 13
            }
        }
    }

    // 4. error panel
    LiquidGlassPanel {
        objectName: "errorPanel"
        anchors.centerIn: parent
        visible: playerModel.hasErrorMessage
        dockStyle: true
        goldRim: true
        width: Math.max(errorColumn.implicitWidth, 200) + 44
        height: errorColumn.implicitHeight + 44
        MouseArea { anchors.fill: parent } // clicks stay on the panel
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
                text: playerModel.errorMessage
                textFormat: Text.PlainText
                color: QuorlinColors.textPrimary
                font.family: "Noto Sans CJK SC"
                font.pixelSize: 14
            }
            MacGoldButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                title: "重试播放"
                systemImage: "arrow.clockwise"
                onClicked: playerModel.retry()
            }
        }
    }

    // 5. heads-up message
    LiquidGlassPanel {
        objectName: "hudPanel"
        anchors.centerIn: parent
        opacity: playerModel.hasHudFeedback ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
        dockStyle: true
        goldRim: true
        width: hudText.implicitWidth + 36
        height: hudText.implicitHeight + 20
        Text {
            id: hudText
            x: 18
            y: 10
            text: playerModel.hudFeedback
            textFormat: Text.PlainText
            color: QuorlinColors.goldLight
            font.family: "Noto Sans CJK SC"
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
        opacity: playerModel.showOSD || playerModel.activeDrawer !== PlayerDrawerTab.None ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        // top bar
        LiquidGlassPanel {
            id: titlePanel
            anchors.left: parent.left
            anchors.top: parent.top
            dockStyle: true
            width: titleRow.implicitWidth + 28
            height: titleRow.implicitHeight + 18
            Row {
                id: titleRow
                x: 14
                y: 9
                spacing: 10
                Rectangle {
                    objectName: "backButton"
                    width: 28
                    height: 28
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.1)
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "chevron.left"
                        color: "white"
                        size: 13
                        width: 13
                        height: 13
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: playerModel.leave()
                    }
                    ToolTip.visible: false
                }
                Text {
                    objectName: "titleLine"
                    anchors.verticalCenter: parent.verticalCenter
                    text: playerModel.titleLine
                    textFormat: Text.PlainText
                    color: QuorlinColors.textPrimary
                    font.family: "Noto Sans CJK SC"
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 10
            LiquidGlassPanel {
                dockStyle: true
                width: statusLabel.implicitWidth + 24
                height: statusLabel.implicitHeight + 16
                Text {
                    id: statusLabel
                    objectName: "statusChip"
                    x: 12
                    y: 8
                    text: playerModel.statusText
                    textFormat: Text.PlainText
                    color: QuorlinColors.textPrimary
                    font.family: "Noto Sans CJK SC"
                    font.pixelSize: 13
                }
            }
            MacOutlineButton {
                objectName: "pipButton"
                visible: playerModel.isPiPSupported
                title: "画中画"
                systemImage: "pip.enter"
                compact: true
                onClicked: playerModel.togglePictureInPicture()
            }
            MacOutlineButton {
                objectName: "fullScreenButton"
                title: "全屏"
                systemImage: "arrow.up.left.and.arrow.down.right"
                compact: true
                onClicked: root.toggleFullScreen()
            }
        }

        // bottom dock
        LiquidGlassPanel {
            id: dock
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            dockStyle: true
            height: dockColumn.implicitHeight + 28
            MouseArea { anchors.fill: parent } // clicks stay on the dock
            Column {
                id: dockColumn
                x: 20
                y: 14
                width: parent.width - 40
                spacing: 12

                Item {
                    id: scrubber
                    objectName: "scrubber"
                    width: parent.width
                    height: 18
                    readonly property real fraction: playerModel.playedFraction
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 4
                        radius: 2
                        color: Qt.rgba(1, 1, 1, 0.24)
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(parent.width * scrubber.fraction, 4)
                        height: 4
                        radius: 2
                        color: QuorlinColors.goldPrimary
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        x: Math.max(parent.width * scrubber.fraction - 6.5, 0)
                        width: 13
                        height: 13
                        radius: 6.5
                        color: QuorlinColors.goldLight
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        function fractionAt(x) { return x / Math.max(width, 1) }
                        onPressed: (mouse) => {
                            playerModel.isScrubbing = true
                            playerModel.scrubFraction = fractionAt(mouse.x)
                            playerModel.bumpOSD()
                        }
                        onPositionChanged: (mouse) => {
                            if (!pressed)
                                return
                            playerModel.scrubFraction = fractionAt(mouse.x)
                            playerModel.bumpOSD()
                        }
                        onReleased: (mouse) => playerModel.finishScrub(fractionAt(mouse.x))
                    }
                }

                Row {
                    spacing: 14
                    Rectangle {
                        objectName: "playPauseButton"
                        width: 42
                        height: 42
                        radius: 21
                        color: Qt.rgba(1, 1, 1, 0.08)
                        border.width: 1.4
                        border.color: QuorlinColors.goldLight
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: playerModel.isPlaying ? "pause.fill" : "play.fill"
                            color: QuorlinColors.goldLight
                            size: 16
                            width: 16
                            height: 16
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: playerModel.togglePlayPause()
                        }
                    }
                    Text {
                        objectName: "timeLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: playerModel.timeText
                        textFormat: Text.PlainText
                        color: QuorlinColors.textPrimary
                        font.family: "monospace"
                        font.pixelSize: 13
                    }
                }
            }
        }
    }

    // Picture in picture
    Loader {
        id: pipLoader
        active: playerModel.pipActive
        sourceComponent: PictureInPictureWindow {
            objectName: "pipWindow"
            session: playerModel.player
            visible: true
            onCloseRequested: playerModel.closePictureInPicture()
        }
    }
}
