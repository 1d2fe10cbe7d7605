import QtQuick
import QtQuick.Shapes
import Quorlin

// A centred gold spinner above a message; fills the space it is given.
// Properties: message.
Item {
    id: root

    property string message

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 14

        Item {
            id: spinner
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32

            Shape {
                anchors.fill: parent
                antialiasing: true
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.22)
                    strokeWidth: 3
                    fillColor: "transparent"
                    PathAngleArc { centerX: 16; centerY: 16; radiusX: 13; radiusY: 13; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: QuorlinColors.goldPrimary
                    strokeWidth: 3
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc { centerX: 16; centerY: 16; radiusX: 13; radiusY: 13; startAngle: -90; sweepAngle: 100 }
                }
            }
            NumberAnimation on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: root.visible
            }
        }

        Text {
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: QuorlinColors.textMuted
        }
    }
}
