/*
 * Watches the key events of the whole application and turns the player's keys into calls of one
 * action. keyOf() names the key, eventFilter() decides what happens to the event, and install()
 * and remove() put the filter on and take it off, with m_installed making a repeated call
 * harmless.
 */
#include "PlayerKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
// X11 key codes of the US positions (evdev + 8), the same on xcb and Wayland.
constexpr quint32 scanF = 41;
constexpr quint32 scanSpace = 65;
constexpr quint32 scanEscape = 9;
constexpr quint32 scanLeft = 113;
constexpr quint32 scanRight = 114;
constexpr quint32 scanDown = 116;
constexpr quint32 scanUp = 111;
} // namespace

std::optional<PlayerKeys::Key> PlayerKeys::keyOf(const QKeyEvent &event)
{
    if (event.modifiers() & Qt::ControlModifier)
        return std::nullopt;
    // A scan code decides alone: an unlisted one gives no key and never falls back to event.key(),
    // so on another layout the position counts, not the letter.
    if (const quint32 scan = event.nativeScanCode(); scan != 0) {
        switch (scan) {
        case scanF: return Key::FullScreen;
        case scanSpace: return Key::PlayPause;
        case scanEscape: return Key::Escape;
        case scanLeft: return Key::SeekBack;
        case scanRight: return Key::SeekForward;
        case scanDown: return Key::VolumeDown;
        case scanUp: return Key::VolumeUp;
        default: return std::nullopt;
        }
    }
    switch (event.key()) {
    case Qt::Key_F: return Key::FullScreen;
    case Qt::Key_Space: return Key::PlayPause;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Left: return Key::SeekBack;
    case Qt::Key_Right: return Key::SeekForward;
    case Qt::Key_Down: return Key::VolumeDown;
    case Qt::Key_Up: return Key::VolumeUp;
    default: return std::nullopt;
    }
}

PlayerKeys::PlayerKeys(std::function<void(Key)> action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{
}

PlayerKeys::~PlayerKeys()
{
    remove();
}

void PlayerKeys::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void PlayerKeys::remove()
{
    if (!m_installed)
        return;
    // The application object can already be gone when the destructor gets here.
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_installed = false;
}

bool PlayerKeys::eventFilter(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // The cast holds because the three types let through above all arrive as QKeyEvent.
    const auto key = keyOf(*static_cast<QKeyEvent *>(event));
    if (!key)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Delivered as a key press, never taken by a shortcut.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress && receiver->isWindowType() && m_action) {
        // Runs last: the action may end the player and with it this filter.
        const auto action = m_action;
        // Called through the local copy, so the function survives if the call deletes this filter.
        // No member may be read after it.
        action(*key);
    }
    return true;
}
