#pragma once

// Helpers for tests that drive a real Qt Quick window: finding items of the QML tree by
// objectName, whether they are on screen, clicks at their centre and wheel events.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QWheelEvent>
#include <QtTest>

namespace quorlin::test {

inline void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> *out)
{
    if (!root)
        return;
    if (root->objectName() == name)
        out->append(root);
    const auto children = root->childItems();
    for (QQuickItem *child : children)
        collect(child, name, out);
}

inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collect(root, name, &found);
    return found.isEmpty() ? nullptr : found.first();
}

// The first item of that name below root once there is one (a screen comes up a moment after
// its route becomes current); null when none came within the time.
inline QQuickItem *waitForItem(QQuickItem *root, const QString &name, int timeoutMs = 10000)
{
    QQuickItem *found = nullptr;
    return QTest::qWaitFor([&] { return (found = findItem(root, name)) != nullptr; }, timeoutMs) ? found : nullptr;
}

// Visible all the way up, with some opacity.
inline bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.001)
            return false;
    }
    return item != nullptr;
}

inline QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> all;
    collect(root, name, &all);
    QList<QQuickItem *> out;
    for (QQuickItem *i : all)
        if (shown(i))
            out << i;
    return out;
}

// Waits until the window has drawn a frame after the call: items are laid out (polished)
// before a frame is drawn, so a row that changed is in its new place once this is true.
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    int swapped = 0;
    QObject context;
    QObject::connect(window, &QQuickWindow::frameSwapped, &context, [&swapped] { ++swapped; },
                     Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&swapped] { return swapped > 0; }, timeoutMs);
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline void click(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    const QPoint at = centreOf(item);
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

inline void sendWheel(QQuickWindow *window, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers mods,
                      QPoint pixelDelta, ulong timestamp)
{
    QWheelEvent event(QPointF(at), window->mapToGlobal(QPointF(at)), pixelDelta, angleDelta,
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(window, &event);
}

// One wheel event at `at`. The page works out its scrolling speed from the time since the
// last event it saw, and the test's own mouse events run on another clock than these; an
// empty event first puts the page on this clock, as a real wheel's earlier events would.
inline void wheel(QQuickWindow *window, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers mods = {},
                  QPoint pixelDelta = {})
{
    QTest::mouseMove(window, at);
    static ulong timestamp = 1000;
    timestamp += 200;
    sendWheel(window, at, {}, mods, {}, timestamp);
    timestamp += 200;
    sendWheel(window, at, angleDelta, mods, pixelDelta, timestamp);
}

// Types text into the window's focused item, one key press and release per character (with
// the character's text, so letters outside Latin-1 arrive as typed, as from an input method).
inline void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        const QString t(c);
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode())
                      : c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(window, &release);
    }
}

} // namespace quorlin::test
