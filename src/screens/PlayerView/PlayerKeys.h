#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;

// The player's keyboard: one event filter on the whole application, installed while the player
// is shown, so F, Space, Esc and the arrows act in every window of the application (a second
// window, the picture-in-picture window). Keys are physical positions: xcb and Wayland scan
// codes, with Qt's key as the fallback for events that carry none (synthetic ones). Any Ctrl
// combination passes through to the menus and shortcuts; other modifiers do not stop a key.
//
// A key press is acted on once, when it reaches a window (the same press reaches the focus item
// afterwards); its shortcut override is accepted so no shortcut takes it, and its release is
// swallowed too. A held key's repeats are separate presses.
class PlayerKeys : public QObject
{
    Q_OBJECT
public:
    enum class Key { FullScreen, PlayPause, Escape, SeekBack, SeekForward, VolumeDown, VolumeUp };

    // The player key an event names, or none (also for every Ctrl combination).
    static std::optional<Key> keyOf(const QKeyEvent &event);

    explicit PlayerKeys(std::function<void(Key)> action, QObject *parent = nullptr);
    ~PlayerKeys() override;

    // Installs the filter on the application (once); remove() takes it off again.
    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    std::function<void(Key)> m_action;
    bool m_installed = false;
};
