import QtQuick
import QtQuick.Window

Window {
    id: window
    title: "澜映"
    width: 1360
    height: 840
    minimumWidth: 1024
    minimumHeight: 660
    visible: true
    color: "#07090E"
}
