import QtQuick
import QtQuick.Window
import Quorlin

// Picture in picture: a small frameless window that stays above the others and takes the
// session's video over while it is open (the stream goes on; nothing is reloaded). Drag it by
// the picture, resize it by its corner; the close button, a double click or closing the
// window gives the video back to the player.
Window {
    id: pip

    property MpvSession session: null
    signal closeRequested()

    title: "画中画"
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 480
    height: 270
    minimumWidth: 240
    minimumHeight: 135
    color: QuorlinColors.videoBackdrop
    x: Screen.virtualX + Screen.desktopAvailableWidth - width - 32
    y: Screen.virtualY + Screen.desktopAvailableHeight - height - 32

    onClosing: pip.closeRequested()

    CinemaVideoSurface {
        id: surface
        objectName: "pipSurface"
        anchors.fill: parent
        session: pip.session
        holdsVideo: true
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPressed: pip.startSystemMove()
        onDoubleClicked: pip.closeRequested()
    }

    Rectangle {
        id: closeButton
        objectName: "pipClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: 26
        height: 26
        radius: 2
        color: QuorlinColors.alpha("black", closeArea.containsMouse ? 0.7 : 0.45)

        Repeater {
            model: [45, -45]
            Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: 12
                height: 1.6
                color: "white"
                rotation: modelData
            }
        }

        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pip.closeRequested()
        }
    }

    MouseArea {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 18
        height: 18
        cursorShape: Qt.SizeFDiagCursor
        onPressed: pip.startSystemResize(Qt.RightEdge | Qt.BottomEdge)
    }
}
