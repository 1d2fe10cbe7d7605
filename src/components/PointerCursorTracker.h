#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The program-wide count of views that hold the pointing-hand cursor. The first holder pushes
// the hand onto the application's override-cursor stack, later holders only set it again, and
// the last one to let go pops it, so the stack holds at most one push of ours.
// Only PointingHandCursorModifier changes the count; it lives on the GUI thread.
class PointerCursorTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qint64 activeCount READ activeCount NOTIFY activeCountChanged)
    // How often the tracker pushed, set and popped the hand cursor (for diagnostics and tests).
    Q_PROPERTY(int pushCount READ pushCount NOTIFY activeCountChanged)
    Q_PROPERTY(int setCount READ setCount NOTIFY activeCountChanged)
    Q_PROPERTY(int popCount READ popCount NOTIFY activeCountChanged)

public:
    static PointerCursorTracker *shared();
    static PointerCursorTracker *create(QQmlEngine *, QJSEngine *);

    qint64 activeCount() const { return m_activeCount; }
    int pushCount() const { return m_pushes; }
    int setCount() const { return m_sets; }
    int popCount() const { return m_pops; }

    // A view takes a share of the hand cursor.
    void acquire();
    // A view lets its share go; a release with no share held changes nothing.
    void release();

signals:
    void activeCountChanged();

private:
    PointerCursorTracker() = default;
    qint64 m_activeCount = 0;
    int m_pushes = 0;
    int m_sets = 0;
    int m_pops = 0;
};

// Gives its view the pointing-hand cursor while `hovered` and `enabled` are both true.
// QML: PointingHandCursorModifier { hovered: mouseArea.containsMouse; enabled: !root.disabled }
//  - hover enter while enabled takes a share (once; a second enter changes nothing);
//  - hover exit, an enter while disabled, `enabled` turning false and destruction let it go;
//  - `enabled` turning true takes nothing until the next hover enter.
class PointingHandCursorModifier : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)

public:
    explicit PointingHandCursorModifier(QObject *parent = nullptr);
    ~PointingHandCursorModifier() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isHovering() const { return m_isHovering; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void enabledChanged();
    void hoveredChanged();
    void isHoveringChanged();

private:
    void hoverChanged(bool inside);
    void releaseShare();

    bool m_enabled = true;
    bool m_hovered = false;
    bool m_isHovering = false;
    bool m_complete = false;
};
