import QtQuick
import Quorlin

// Holds the screen of one route case while a route of that case is current. The screen is
// created when its case becomes current, with the shared state and the current route set
// before it completes; a later route of the same case is handed to the same screen. Each time,
// once the route is bound, the screen's model is told that it became current.
Item {
    id: slot

    required property AppState appState
    required property int kind

    readonly property bool current: appState.currentRouteKind === kind
    readonly property ScreenRoot screen: loader.item

    visible: current

    Loader {
        id: loader
        anchors.fill: parent
        onLoaded: slot.enter()
    }

    function enter() {
        if (screen && screen.model)
            screen.model.becameCurrent()
    }

    function sync() {
        if (!current) {
            if (loader.source.toString() !== "")
                loader.source = ""
            return
        }
        if (loader.status === Loader.Ready) {
            screen.route = appState.currentRoute
            enter()
            return
        }
        const url = ScreenCatalog.screenUrl(kind)
        if (url.toString() === "")
            return
        loader.setSource(url, { appState: appState, route: appState.currentRoute })
    }

    Connections {
        target: slot.appState
        function onCurrentRouteChanged() { slot.sync() }
    }
    Component.onCompleted: sync()
}
