import QtQuick
import QtQuick.Window
import Quorlin

// The one window: dark, titled "澜映", 1360 × 840 by default and never smaller than 1024 × 660.
// Its three commands work anywhere in the window; where the platform has an application menu
// bar of its own they are listed there, elsewhere in the window's own menu bar, which Alt or
// F10 shows over the top of the window.
Window {
    id: window

    required property AppState appState

    title: "澜映"
    width: 1360
    height: 840
    minimumWidth: 1024
    minimumHeight: 660
    visible: true
    color: QuorlinColors.shade

    Shortcut {
        objectName: "searchShortcut"
        sequence: AppCommands.searchSequence
        context: Qt.ApplicationShortcut
        // Where the menu bar carries the commands, it handles their keys itself.
        enabled: !AppCommands.nativeMenuBar
        onActivated: windowMenuBar.run(AppCommands.Search)
    }
    Shortcut {
        objectName: "reloadShortcut"
        sequence: AppCommands.reloadSequence
        context: Qt.ApplicationShortcut
        enabled: !AppCommands.nativeMenuBar
        onActivated: windowMenuBar.run(AppCommands.Reload)
    }
    Shortcut {
        objectName: "backShortcut"
        sequence: AppCommands.backSequence
        context: Qt.ApplicationShortcut
        enabled: !AppCommands.nativeMenuBar && window.appState.canGoBack
        onActivated: windowMenuBar.run(AppCommands.Back)
    }

    Loader {
        active: AppCommands.nativeMenuBar
        source: "AppMenuBar.qml"
        onLoaded: item.appState = window.appState
    }

    RootContentView {
        objectName: "rootContentView"
        anchors.fill: parent
        appState: window.appState
    }

    WindowMenuBar {
        id: windowMenuBar
        objectName: "windowMenuBar"
        anchors.fill: parent
        appState: window.appState
        active: !AppCommands.nativeMenuBar
    }
}
