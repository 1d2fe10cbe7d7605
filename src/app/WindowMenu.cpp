#include "WindowMenu.h"

#include "AppState.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QVariantMap>

WindowMenu::WindowMenu(QObject *parent) : QObject(parent) {}

WindowMenu::~WindowMenu()
{
    if (m_window)
        m_window->removeEventFilter(this);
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
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_activeConnection);
    m_window = window;
    m_altArmed = false;
    if (window) {
        window->installEventFilter(this);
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
    if (m_active)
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
    if (m_window && m_window->isActive())
        return;
    // Alt+Tab and the like: the Alt that went with it opens nothing, and an open menu closes.
    m_altArmed = false;
    close();
}

bool WindowMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_active)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool altAlone = key->key() == Qt::Key_Alt
            && (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == 0;
        if (altAlone) {
            if (!key->isAutoRepeat())
                m_altArmed = true;
            break;
        }
        m_altArmed = false;
        if (key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == 0
            && !key->isAutoRepeat()) {
            toggle();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat() || !m_altArmed)
            break;
        m_altArmed = false;
        // A text field composing input-method text keeps its keys and its focus.
        const QObject *focus = QGuiApplication::focusObject();
        if (focus && focus->property("inputMethodComposing").toBool())
            break;
        toggle();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::FocusOut:
        m_altArmed = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
