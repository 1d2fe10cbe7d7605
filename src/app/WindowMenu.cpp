#include "WindowMenu.h"

#include "AppState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVariantMap>

WindowMenu::WindowMenu(QObject *parent) : QObject(parent)
{
    watchFirst();
}

WindowMenu::~WindowMenu()
{
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void WindowMenu::setAppState(AppState *state)
{
    if (m_state == state)
        return;
    disconnect(m_stateConnection);
    m_state = state;
    if (state)
        m_stateConnection = connect(state, &AppState::routeStackChanged, this, [this] {
            emit itemsChanged();
            if (m_current >= 0 && !isEnabled(m_current))
                setCurrentIndex(-1);
        });
    emit appStateChanged();
    emit itemsChanged();
}

void WindowMenu::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_activeConnection);
    m_window = window;
    m_altArmed = false;
    if (window) {
        m_activeConnection = connect(window, &QWindow::activeChanged, this, &WindowMenu::windowActiveChanged);
    }
    emit windowChanged();
}

void WindowMenu::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    m_altArmed = false;
    if (!active)
        setOpen(false);
    emit activeChanged();
}

QVariantList WindowMenu::items() const
{
    QVariantList out;
    for (int i = 0; i < AppCommands::commandCount; ++i) {
        const auto command = AppCommands::Command(i);
        out.append(QVariantMap{{QStringLiteral("title"), AppCommands::title(command)},
                               {QStringLiteral("shortcutText"), AppCommands::shortcutText(command)},
                               {QStringLiteral("enabled"), isEnabled(i)}});
    }
    return out;
}

bool WindowMenu::isEnabled(int index) const
{
    return index >= 0 && index < AppCommands::commandCount
        && AppCommands::isEnabled(m_state, AppCommands::Command(index));
}

void WindowMenu::setCurrentIndex(int index)
{
    if (index < -1 || index >= AppCommands::commandCount)
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    emit currentIndexChanged();
}

void WindowMenu::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    setCurrentIndex(-1);
    emit openChanged();
}

void WindowMenu::openMenu()
{
    if (!m_active)
        return;
    watchFirst();
    setOpen(true);
}

void WindowMenu::close()
{
    setOpen(false);
}

void WindowMenu::toggle()
{
    if (m_open)
        close();
    else
        openMenu();
}

void WindowMenu::trigger(int index)
{
    if (!m_open || !isEnabled(index))
        return;
    close();
    AppCommands::run(m_state, AppCommands::Command(index));
}

void WindowMenu::triggerCurrent()
{
    trigger(m_current);
}

void WindowMenu::moveCurrent(int step)
{
    if (!m_open || step == 0)
        return;
    const int n = AppCommands::commandCount;
    const int dir = step > 0 ? 1 : -1;
    int at = m_current >= 0 ? m_current : (dir > 0 ? -1 : n);
    for (int tries = 0; tries < n; ++tries) {
        at = ((at + dir) % n + n) % n;
        if (isEnabled(at)) {
            setCurrentIndex(at);
            return;
        }
    }
}

void WindowMenu::windowActiveChanged()
{
    if (const auto *w = qobject_cast<QWindow *>(m_window.data()); w && w->isActive())
        return;
    // Alt+Tab and the like: the Alt that went with it opens nothing, and an open menu closes.
    m_altArmed = false;
    close();
}

void WindowMenu::watchFirst()
{
    // Installing again moves the filter in front of every filter installed since (the
    // player's keys), so it sees what they would take.
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool WindowMenu::eventFilter(QObject *receiver, QEvent *event)
{
    if (!m_active || !m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return keyEvent(receiver, static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_altArmed = false;
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::FocusOut:
        // A window-manager drag with Alt held moves or resizes the window.
        if (receiver == m_window.data())
            m_altArmed = false;
        break;
    default:
        break;
    }
    return false;
}

bool WindowMenu::keyEvent(QObject *receiver, QKeyEvent *key)
{
    // A key reaches the window first, then its focus item: act on the first delivery only.
    const bool atWindow = receiver == m_window.data();
    const QEvent::Type type = key->type();
    const int code = key->key();
    if (code == Qt::Key_Alt) {
        if (type == QEvent::KeyPress && atWindow) {
            const bool alone = (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0;
            if (!alone) {
                m_altArmed = false;
            } else if (!key->isAutoRepeat()) {
                m_altArmed = true;
                watchFirst();
            }
        } else if (type == QEvent::KeyRelease && atWindow && m_altArmed && !key->isAutoRepeat()) {
            m_altArmed = false;
            // A text field composing input-method text keeps its keys and its focus.
            const QObject *focus = QGuiApplication::focusObject();
            if (!focus || !focus->property("inputMethodComposing").toBool())
                toggle();
        }
        return false;
    }
    // Any other key pressed while Alt is down makes Alt a modifier.
    if (type != QEvent::KeyRelease)
        m_altArmed = false;
    if (code == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
        if (type == QEvent::KeyPress && atWindow && !key->isAutoRepeat()) {
            toggle();
            return true;
        }
        return type != QEvent::ShortcutOverride && m_open;
    }
    if (!m_open)
        return false;
    // The open menu takes every key it is sent, so neither the screen beneath (the player's
    // keys) nor a text field acts on them; Ctrl combinations stay for the shortcuts, and the
    // modifier keys pass.
    if ((key->modifiers() & Qt::ControlModifier) || code == Qt::Key_Shift || code == Qt::Key_Control
        || code == Qt::Key_Meta || code == Qt::Key_AltGr || code == Qt::Key_Super_L || code == Qt::Key_Super_R)
        return false;
    if (type == QEvent::ShortcutOverride) {
        key->accept(); // delivered as a key press, which the menu then takes
        return true;
    }
    if (type == QEvent::KeyPress && atWindow) {
        switch (code) {
        case Qt::Key_Up:
            moveCurrent(-1);
            break;
        case Qt::Key_Down:
            moveCurrent(1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            triggerCurrent();
            break;
        case Qt::Key_Escape:
            close();
            break;
        default:
            break;
        }
    }
    return true;
}
