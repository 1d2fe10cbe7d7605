import QtQuick
import Qt.labs.platform as Platform
import Quorlin

// The application menu bar of platforms that have one of their own (macOS): the three window
// commands, with the same key sequences as the window-wide shortcuts.
Platform.MenuBar {
    id: bar

    property AppState appState

    Platform.Menu {
        title: "澜映"

        Platform.MenuItem {
            text: AppCommands.searchTitle
            shortcut: AppCommands.searchSequence
            onTriggered: AppCommands.run(bar.appState, AppCommands.Search)
        }
        Platform.MenuItem {
            text: AppCommands.reloadTitle
            shortcut: AppCommands.reloadSequence
            onTriggered: AppCommands.run(bar.appState, AppCommands.Reload)
        }
        Platform.MenuItem {
            text: AppCommands.backTitle
            shortcut: AppCommands.backSequence
            enabled: bar.appState !== null && bar.appState.canGoBack
            onTriggered: AppCommands.run(bar.appState, AppCommands.Back)
        }
    }
}
