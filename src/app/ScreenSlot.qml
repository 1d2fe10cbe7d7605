import QtQuick
import Quorlin

// Holds the screen of one route case while a route of that case is current. The screen is
// created when its case becomes current (with the shared state and the route's arguments set
// before it completes) and its shown() function, when it has one, is called; a later route of
// the same case hands the same screen its new arguments. A screen that is not part of the
// build is replaced by a plain line saying so.
Item {
    id: slot

    required property AppState appState
    required property int kind

    readonly property bool current: appState.currentRouteKind === kind
    readonly property Item screen: loader.item

    visible: current

    Loader {
        id: loader
        anchors.fill: parent
        onLoaded: {
            if (typeof item.shown === "function")
                item.shown()
        }
    }

    Text {
        anchors.centerIn: parent
        visible: slot.current && loader.status !== Loader.Ready
        text: ScreenCatalog.missingText(slot.kind)
        textFormat: Text.PlainText
        color: "#A7A9B4"
        font.family: "Noto Sans CJK SC"
        font.pixelSize: 15
    }

    function applyArguments() {
        const args = appState.currentRouteArguments
        for (const key in args) {
            if (key in loader.item)
                loader.item[key] = args[key]
        }
    }

    function sync() {
        if (!current) {
            if (loader.source.toString() !== "")
                loader.source = ""
            return
        }
        if (loader.status === Loader.Ready) {
            applyArguments()
            return
        }
        const url = ScreenCatalog.screenUrl(kind)
        if (url.toString() === "")
            return
        const props = appState.currentRouteArguments
        props.appState = appState
        loader.setSource(url, props)
    }

    Connections {
        target: slot.appState
        function onCurrentRouteChanged() { slot.sync() }
    }
    Component.onCompleted: sync()
}
