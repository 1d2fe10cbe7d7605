/*
 * Counts the views that want the pointing hand and turns changes of that count into
 * override-cursor calls. A modifier combines `hovered` and `enabled` into one flag that says
 * whether it holds a share, and uses that flag to pair its acquire() with one release() on the
 * shared tracker, whether through an exit, a disable or its destructor.
 */
#include "PointerCursorTracker.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>

PointerCursorTracker *PointerCursorTracker::shared()
{
    static PointerCursorTracker *instance = new PointerCursorTracker;
    return instance;
}

PointerCursorTracker *PointerCursorTracker::create(QQmlEngine *, QJSEngine *)
{
    PointerCursorTracker *t = shared();
    // The engine would otherwise own the object its singleton factory returns and delete it, while
    // modifiers still reach it through shared().
    QQmlEngine::setObjectOwnership(t, QQmlEngine::CppOwnership);
    return t;
}

void PointerCursorTracker::acquire()
{
    ++m_activeCount;
    if (m_activeCount == 1) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        ++m_pushes;
    } else {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
        ++m_sets;
    }
    emit activeCountChanged();
}

void PointerCursorTracker::release()
{
    if (m_activeCount < 1)
        return;
    --m_activeCount;
    if (m_activeCount == 0) {
        QGuiApplication::restoreOverrideCursor();
        ++m_pops;
    } else {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
        ++m_sets;
    }
    emit activeCountChanged();
}

PointingHandCursorModifier::PointingHandCursorModifier(QObject *parent) : QObject(parent) {}

PointingHandCursorModifier::~PointingHandCursorModifier()
{
    // A view that goes away while it holds the hand gives its share back.
    if (m_isHovering)
        PointerCursorTracker::shared()->release();
}

void PointingHandCursorModifier::componentComplete()
{
    m_complete = true;
    // While QML builds the object the setters only store values, so a hover that is already true
    // takes its share here, once `enabled` has its initial value too.
    if (m_hovered)
        hoverChanged(true);
}

void PointingHandCursorModifier::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    if (m_complete && !enabled)
        releaseShare();
}

void PointingHandCursorModifier::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
    if (m_complete)
        hoverChanged(hovered);
}

void PointingHandCursorModifier::hoverChanged(bool inside)
{
    if (inside && m_enabled) {
        if (m_isHovering)
            return;
        m_isHovering = true;
        emit isHoveringChanged();
        PointerCursorTracker::shared()->acquire();
        return;
    }
    releaseShare();
}

void PointingHandCursorModifier::releaseShare()
{
    if (!m_isHovering)
        return;
    // Cleared before the signal, so a handler that leads back here stops at the check above and
    // the share is released once.
    m_isHovering = false;
    emit isHoveringChanged();
    PointerCursorTracker::shared()->release();
}
