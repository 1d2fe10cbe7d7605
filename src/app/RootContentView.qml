import QtQuick
import Quorlin

// The window's content, back to front: the ambient background, the screen of the current
// route, the top bar (on every route but the player), the toast line and the launch splash.
// Starts the start-up work once when first shown.
//
// The window's first frame shows the background and the splash alone: the screens, the top
// bar and the toast (RootContentLayers) are built in the background meanwhile, a slice at a
// time between the frames, while the start-up requests are already under way. The splash
// stays until they are built, so the user sees the splash, then the home screen, and nothing
// in between.
Item {
    id: root

    required property AppState appState
    // True once the layers under the splash are built (or failed to build: the splash does not
    // stay for ever over a window that cannot show anything else).
    readonly property bool contentReady: layers.status === Loader.Error
        || (layers.status === Loader.Ready && layers.item.ready)

    Rectangle {
        id: background
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: QuorlinColors.ambientTop }
            GradientStop { position: 0.5; color: QuorlinColors.ambientMiddle }
            GradientStop { position: 1; color: QuorlinColors.ambientBottom }
        }
    }

    Loader {
        id: layers
        objectName: "rootLayers"
        anchors.fill: parent
        asynchronous: true
    }

    // The launch splash, above everything while the flag is set. It is told that the
    // application is ready once the first home load has ended, and clears the flag when its
    // own sequence ends (or, should the layers beneath still be building then, once they are
    // built).
    Loader {
        id: splash
        objectName: "splashLoader"
        anchors.fill: parent
        z: 100
        active: root.appState.showSplash
        property bool sequenceEnded: false
        source: ScreenCatalog.sharedViewUrl("SplashOverlay")
        onLoaded: item.isAppReady = Qt.binding(() => !root.appState.homeLoading)
        Connections {
            target: splash.item
            ignoreUnknownSignals: true
            function onFinished() { splash.sequenceEnded = true }
        }
    }
    readonly property bool splashDone: splash.sequenceEnded && root.contentReady
    onSplashDoneChanged: {
        if (splashDone)
            root.appState.showSplash = false
    }

    // The views of the layers compile on the QML engine's loader thread while the window's
    // first frame is drawn: the current route's screen first (what the splash uncovers), then
    // the layers themselves (the top bar follows from there). Kept until the layers are built,
    // so the compiled screen is still at hand when its slot asks for it.
    property var compilingViews: []
    onContentReadyChanged: compilingViews = []

    Component.onCompleted: {
        root.appState.startUp()
        const screen = ScreenCatalog.screenUrl(root.appState.currentRouteKind)
        if (screen.toString() !== "")
            compilingViews = [Qt.createComponent(screen, Component.Asynchronous)]
        layers.setSource("RootContentLayers.qml", { appState: root.appState })
    }
}
