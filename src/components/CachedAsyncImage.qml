import QtQuick
import Quorlin

// A remote image through the shared image cache, with a neutral placeholder.
// Properties: urlString (the address as the service sent it), contentMode
// (CachedAsyncImage.Fit or CachedAsyncImage.Fill), blurRadius (0: sharp; else the image shows
// blurred by that radius, the same under every renderer). Give it its size from outside.
// The image fades in (ease-out, 0.18 s) over the placeholder; while a new address loads the
// old image stays; a failed load shows the placeholder.
Item {
    id: root

    enum ContentMode { Fit, Fill }

    property string urlString
    property int contentMode: CachedAsyncImage.Fill
    property real blurRadius: 0
    readonly property bool hasImage: view.hasImage
    readonly property string shownUrl: view.shownUrl
    readonly property bool loading: view.loading

    // No clip: the image never leaves the item (fit centres it, fill crops it through its
    // source rectangle), and a clip per poster would keep the renderer from batching a grid.

    Rectangle {
        anchors.fill: parent
        color: QuorlinColors.bgSurface
    }

    SymbolIcon {
        objectName: "placeholder"
        anchors.centerIn: parent
        name: "film"
        size: 20
        color: QuorlinColors.alpha(QuorlinColors.textMuted, 0.35)
        opacity: 1 - view.opacity
        visible: opacity > 0.001
    }

    CachedImageView {
        id: view
        objectName: "imageView"
        anchors.fill: parent
        urlString: root.urlString
        contentMode: root.contentMode
        blurRadius: root.blurRadius
        opacity: hasImage ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }
}
