/*
 * Turns each command into its title, shortcut text or action on the state passed in, and holds no
 * state itself.
 */
#include "AppCommands.h"

#include "AppState.h"
#include "LoadMode.h"

AppCommands::AppCommands(QObject *parent) : QObject(parent) {}

QString AppCommands::nativeText(const QString &portable)
{
    return QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

bool AppCommands::nativeMenuBar()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

QString AppCommands::title(Command command)
{
    switch (command) {
    case Search:
        return searchTitle();
    case Reload:
        return reloadTitle();
    case Back:
        return backTitle();
    }
    // Reached only by a value outside the enum, such as 3 cast from an int.
    return {};
}

QString AppCommands::shortcutText(Command command)
{
    switch (command) {
    case Search:
        return searchShortcutText();
    case Reload:
        return reloadShortcutText();
    case Back:
        return backShortcutText();
    }
    return {};
}

bool AppCommands::isEnabled(const AppState *state, Command command)
{
    if (!state)
        return false;
    // Back needs two routes: with home alone it is disabled, while the others need only a state.
    return command != Back || state->canGoBack();
}

void AppCommands::run(AppState *state, Command command)
{
    // Also keeps a null state from being dereferenced below.
    if (!isEnabled(state, command))
        return;
    switch (command) {
    case Search:
        state->openSearch();
        break;
    case Reload:
        // The loading view appears only if the feed has neither hero titles nor shelves.
        state->reloadHome(LoadMode::Shown);
        break;
    case Back:
        state->pop();
        break;
    }
}
