#pragma once

#include "PlayerDrawerTab.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QTimer;

// The player's on-screen controls as a state of their own: whether they are shown and when
// they hide, the open drawer tab, a scrub of the position strip under way, and the heads-up
// message in the middle of the video with its clearing. The player's model owns it (its
// `controls`) and tells it nothing but what happens; the hide rule asks whether playback runs.
//
// Timing: every bump() shows the controls and restarts one hide timer; when it runs out they
// hide only if playback runs, no drawer is open and no scrub is under way at that moment, and
// otherwise stay until the next bump. A heads-up message clears itself after its own time,
// unless a different text replaced it meanwhile.
class PlayerControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player's model")

    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(int activeDrawer READ activeDrawer NOTIFY activeDrawerChanged)
    Q_PROPERTY(bool hasHeadsUp READ hasHeadsUp NOTIFY headsUpChanged)
    Q_PROPERTY(QString headsUpText READ headsUpText NOTIFY headsUpChanged)

public:
    static constexpr int hideAfterMs = 3500;
    static constexpr int headsUpMs = 1200;

    // isPlaying: whether playback runs now (read when the hide timer runs out).
    explicit PlayerControls(std::function<bool()> isPlaying, QObject *parent = nullptr);

    bool isShown() const { return m_shown; }
    int activeDrawer() const { return m_activeDrawer; }
    bool isDrawerOpen() const { return m_activeDrawer != PlayerDrawerTab::None; }
    bool isScrubbing() const { return m_isScrubbing; }
    double scrubFraction() const { return m_scrubFraction; }
    bool hasHeadsUp() const { return m_headsUp.has_value(); }
    QString headsUpText() const { return m_headsUp.value_or(QString()); }

    // Shows the controls and restarts the hide timer.
    void bump();
    // Shows a short message, cleared after headsUpMs unless another text replaced it.
    void showHeadsUp(const QString &text);
    // A drawer chip: opens its tab, or closes it when it is the open one.
    Q_INVOKABLE void toggleDrawer(int tab);
    Q_INVOKABLE void closeDrawer() { setActiveDrawer(PlayerDrawerTab::None); }
    void setActiveDrawer(int tab);
    // The error panel's "切换资源站": the sites' drawer and the controls together, no hide timer.
    Q_INVOKABLE void showSourcesDrawer();
    // The pointer reported over the screen: a report at a new position shows the controls (the
    // scene repeats the last position every frame while nothing moves).
    Q_INVOKABLE void pointerMoved(double x, double y);
    // The position strip is dragged: the fraction it shows (limited to 0…1), and a bump.
    Q_INVOKABLE void scrub(double fraction);
    void setIsScrubbing(bool scrubbing);
    void setScrubFraction(double fraction);
    // The screen goes away: no hide is pending any more, and bumps start none.
    void stop();

signals:
    void shownChanged();
    void activeDrawerChanged();
    void scrubChanged();
    void headsUpChanged();

private:
    void setShown(bool shown);
    void setHeadsUp(std::optional<QString> text);

    std::function<bool()> m_isPlaying;
    QTimer *m_hideTimer = nullptr;
    bool m_shown = true;
    bool m_stopped = false;
    int m_activeDrawer = PlayerDrawerTab::None;
    bool m_isScrubbing = false;
    double m_scrubFraction = 0;
    std::optional<QString> m_headsUp;
    std::optional<QPointF> m_lastPointer;
};
