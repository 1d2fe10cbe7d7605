#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppState;
Q_MOC_INCLUDE("AppState.h")

// The window's three commands: their titles, their key sequences (portable form, "Ctrl" is the
// Command key on macOS) and the shortcut texts shown to the user in the platform's own notation
// ("Ctrl+K" on Linux, "⌘K" on macOS).
class AppCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString searchTitle READ searchTitle CONSTANT)
    Q_PROPERTY(QString searchSequence READ searchSequence CONSTANT)
    Q_PROPERTY(QString searchShortcutText READ searchShortcutText CONSTANT)
    Q_PROPERTY(QString reloadTitle READ reloadTitle CONSTANT)
    Q_PROPERTY(QString reloadSequence READ reloadSequence CONSTANT)
    Q_PROPERTY(QString reloadShortcutText READ reloadShortcutText CONSTANT)
    Q_PROPERTY(QString backTitle READ backTitle CONSTANT)
    Q_PROPERTY(QString backSequence READ backSequence CONSTANT)
    Q_PROPERTY(QString backShortcutText READ backShortcutText CONSTANT)
    Q_PROPERTY(bool nativeMenuBar READ nativeMenuBar CONSTANT)
public:
    // The commands in the order the menu lists them.
    enum Command { Search = 0, Reload = 1, Back = 2 };
    Q_ENUM(Command)
    static constexpr int commandCount = 3;

    explicit AppCommands(QObject *parent = nullptr);

    static QString title(Command command);
    static QString shortcutText(Command command);
    // Whether the command can run now: going back needs a route to go back to.
    static bool isEnabled(const AppState *state, Command command);
    // Runs the command, as its shortcut and its menu item do; a disabled one does nothing.
    Q_INVOKABLE static void run(AppState *state, Command command);

    static QString searchTitle() { return QStringLiteral("搜索影片"); }
    static QString searchSequence() { return QStringLiteral("Ctrl+K"); }
    static QString reloadTitle() { return QStringLiteral("刷新首页"); }
    static QString reloadSequence() { return QStringLiteral("Ctrl+R"); }
    static QString backTitle() { return QStringLiteral("返回上一页"); }
    static QString backSequence() { return QStringLiteral("Ctrl+["); }

    static QString searchShortcutText() { return nativeText(searchSequence()); }
    static QString reloadShortcutText() { return nativeText(reloadSequence()); }
    static QString backShortcutText() { return nativeText(backSequence()); }

    // The key sequence as the platform writes it for the user.
    static QString nativeText(const QString &portable);

    // True where the platform has one application menu bar of its own (macOS).
    static bool nativeMenuBar();
};
