import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Quorlin

// The player's bottom dock: the scrubber over the control row (play/pause, the time, the
// volume group, and on the right previous, next and the drawer chips). Its clicks stay here.
LiquidGlassPanel {
    id: dock
    objectName: "dock"

    required property PlayerView view

    dockStyle: true
    height: dockColumn.implicitHeight + 28

    MouseArea { anchors.fill: parent }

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
            readonly property real fraction: dock.view.playedFraction
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: 2
                antialiasing: true
                color: QuorlinColors.scrubTrack
            }
            Rectangle {
                objectName: "playedPart"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(parent.width * scrubber.fraction, 4)
                height: 4
                radius: 2
                antialiasing: true
                color: QuorlinColors.goldPrimary
            }
            MacGlow {
                anchors.fill: knob
                glowRadius: 5
                spread: 0
                cornerRadius: knob.radius + glowRadius
                color: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.7)
            }
            Rectangle {
                id: knob
                objectName: "knob"
                anchors.verticalCenter: parent.verticalCenter
                x: Math.max(parent.width * scrubber.fraction - 6.5, 0)
                width: 13
                height: 13
                radius: 6.5
                antialiasing: true
                color: QuorlinColors.goldLight
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                function fractionAt(x) { return x / Math.max(width, 1) }
                onPressed: (mouse) => dock.view.controls.scrub(fractionAt(mouse.x))
                onPositionChanged: (mouse) => {
                    if (pressed)
                        dock.view.controls.scrub(fractionAt(mouse.x))
                }
                onReleased: (mouse) => dock.view.finishScrub(fractionAt(mouse.x))
            }
        }

        Item {
            width: parent.width
            height: Math.max(leftRow.implicitHeight, rightRow.implicitHeight)

            Row {
                id: leftRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14

                Item {
                    objectName: "playPauseButton"
                    width: 42
                    height: 42
                    Rectangle {
                        anchors.fill: parent
                        radius: 21
                        antialiasing: true
                        color: QuorlinColors.alpha("white", 0.08)
                    }
                    // The ring: 1.4 wide, gold light at the top leading corner to gold deep at
                    // the bottom trailing one.
                    Shape {
                        anchors.fill: parent
                        layer.enabled: true
                        layer.samples: 4
                        ShapePath {
                            strokeColor: "transparent"
                            fillRule: ShapePath.OddEvenFill
                            fillGradient: LinearGradient {
                                x1: 0; y1: 0; x2: 42; y2: 42
                                GradientStop { position: 0; color: QuorlinColors.goldLight }
                                GradientStop { position: 1; color: QuorlinColors.goldDeep }
                            }
                            PathAngleArc {
                                centerX: 21; centerY: 21; radiusX: 21; radiusY: 21
                                startAngle: 0; sweepAngle: 360
                            }
                            PathAngleArc {
                                moveToStart: true
                                centerX: 21; centerY: 21; radiusX: 19.6; radiusY: 19.6
                                startAngle: 0; sweepAngle: 360
                            }
                        }
                    }
                    SymbolIcon {
                        objectName: "playPauseSymbol"
                        anchors.centerIn: parent
                        name: dock.view.isPlaying ? "pause.fill" : "play.fill"
                        color: QuorlinColors.goldLight
                        size: 16
                        width: 16
                        height: 16
                    }
                    MouseArea {
                        id: playMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dock.view.togglePlayPause()
                    }
                    MacToolTip {
                        objectName: "playPauseToolTip"
                        text: "播放 / 暂停 (Space)"
                        visible: playMouse.containsMouse
                    }
                }

                Text {
                    objectName: "timeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dock.view.timeText
                    textFormat: Text.PlainText
                    color: QuorlinColors.textPrimary
                    font.family: "monospace"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }

                // The volume group, with 6 of extra space before it.
                Row {
                    objectName: "volumeGroup"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 6
                    spacing: 6
                    SymbolIcon {
                        objectName: "volumeSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        name: dock.view.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill"
                        color: QuorlinColors.textSecondary
                        size: 12
                        width: 14
                        height: 14
                        MouseArea {
                            id: muteMouse
                            anchors.fill: parent
                            anchors.margins: -4
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dock.view.toggleMute()
                        }
                    }
                    Slider {
                        id: volumeSlider
                        objectName: "volumeSlider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 82
                        height: 18
                        padding: 0
                        from: 0
                        to: 1
                        value: dock.view.volume
                        onMoved: dock.view.setVolumeLevel(value)
                        background: Item {
                            x: volumeSlider.leftPadding
                            y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                            width: volumeSlider.availableWidth
                            height: 4
                            Rectangle {
                                anchors.fill: parent
                                radius: 2
                                color: QuorlinColors.scrubTrack
                            }
                            Rectangle {
                                width: volumeSlider.visualPosition * parent.width
                                height: parent.height
                                radius: 2
                                color: QuorlinColors.goldPrimary
                            }
                        }
                        handle: Rectangle {
                            x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                            y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                            width: 11
                            height: 11
                            radius: 5.5
                            antialiasing: true
                            color: QuorlinColors.goldLight
                        }
                    }
                }
            }

            Row {
                id: rightRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                MacOutlineButton {
                    objectName: "previousButton"
                    title: "上一集"
                    systemImage: "backward.end.fill"
                    compact: true
                    enabled: dock.view.canGoPrevious
                    opacity: enabled ? 1 : 0.45
                    onClicked: dock.view.previousEpisode()
                }
                MacOutlineButton {
                    objectName: "nextButton"
                    title: "下一集"
                    systemImage: "forward.end.fill"
                    compact: true
                    enabled: dock.view.canGoNext
                    opacity: enabled ? 1 : 0.45
                    onClicked: dock.view.nextEpisode()
                }
                // The drawer chips: the resource site, the episodes, the speed and, while
                // there are related titles, "推荐".
                Repeater {
                    model: dock.view.drawerChips
                    MacOutlineButton {
                        required property var record
                        objectName: record.name
                        title: record.title
                        systemImage: record.symbol
                        compact: true
                        active: dock.view.controls.activeDrawer === record.tab
                        onClicked: dock.view.controls.toggleDrawer(record.tab)
                    }
                }
            }
        }
    }
}
