#pragma once

#include "AppCommands.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class QKeyEvent;
Q_MOC_INCLUDE("AppState.h")

// The window's own menu where the desktop shows no application menu (everywhere but macOS):
// a bar laid over the top of the window, as desktop browsers show theirs, holding the one menu
// "澜映" open with the three window commands, their shortcut texts and whether each can run.
//
// Tapping Alt (pressed and released with nothing in between) or pressing F10 opens it; Esc, a
// click elsewhere, a second Alt tap or F10, or the window losing the focus closes it. Alt used
// as a modifier never opens it: another key, a click, a wheel turn or the window moving or
// resizing (a window-manager drag) while Alt is down cancels the tap, and so does the window
// losing the focus (Alt+Tab). Alt released while a text field is composing input-method text
// is left to the input method.
//
// It watches the application's events through an event filter that puts itself in front of
// the others whenever Alt goes down and when the menu opens, so a filter that takes keys for
// itself (the player's) cannot hide from it the key that makes Alt a modifier. While closed it
// takes no key but F10. While open it takes every key but the modifiers and Ctrl combinations
// (the shortcuts): the arrows move the highlight, Return, Enter and Space run the highlighted
// command, Esc closes; nothing reaches the screen beneath.
//
// The view (WindowMenuBar.qml) moves the keyboard focus into the open menu, so no text field
// or input method takes the typing meanwhile, and gives it back when the menu closes.
class WindowMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    // The window whose keys open the menu.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // False: nothing opens the menu (the platform's own menu bar carries the commands).
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    // One entry per command, in order: `title`, `shortcutText`, `enabled`.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    // The highlighted entry (-1: none); moved by the arrow keys and the pointer.
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    explicit WindowMenu(QObject *parent = nullptr);
    ~WindowMenu() override;

    AppState *appState() const { return m_state; }
    void setAppState(AppState *state);
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window.data()); }
    void setWindow(QQuickWindow *window);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    bool isOpen() const { return m_open; }
    static QString title() { return QStringLiteral("澜映"); }
    QVariantList items() const;
    static int count() { return AppCommands::commandCount; }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    Q_INVOKABLE void openMenu();
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggle();
    // Closes the menu, then runs the command at `index` when it is enabled.
    Q_INVOKABLE void trigger(int index);
    Q_INVOKABLE void triggerCurrent();
    // Moves the highlight to the next enabled entry (step > 0) or the previous one (step < 0),
    // wrapping round.
    Q_INVOKABLE void moveCurrent(int step);

signals:
    void appStateChanged();
    void windowChanged();
    void activeChanged();
    void openChanged();
    void itemsChanged();
    void currentIndexChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOpen(bool open);
    void watchFirst();
    bool keyEvent(QObject *receiver, QKeyEvent *key);
    bool isEnabled(int index) const;
    void windowActiveChanged();

    QPointer<AppState> m_state;
    // Held as a plain object: events still reach the filter while the window is being
    // destroyed, when it is no QQuickWindow any more.
    QPointer<QObject> m_window;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_activeConnection;
    bool m_active = true;
    bool m_open = false;
    bool m_altArmed = false; // Alt is down and nothing else happened since
    int m_current = -1;
};
