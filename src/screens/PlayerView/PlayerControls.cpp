/*
 * Keeps the state of the on-screen controls and signals real changes only, as the setters return
 * early on an equal value. User activity goes through bump(), which shows the controls and
 * restarts the single hide timer. When that timer fires, the state of that moment decides, so
 * opening a drawer or scrubbing needs no timer handling of its own.
 */
#include "PlayerControls.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

PlayerControls::PlayerControls(std::function<bool()> isPlaying, QObject *parent)
    : QObject(parent), m_isPlaying(std::move(isPlaying))
{
    m_hideTimer = new QTimer(this);
    m_hideTimer->setObjectName(QStringLiteral("hideControlsTimer"));
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    m_hideTimer->setInterval(hideAfterMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        // Hide only while playing with no drawer and no scrub; otherwise stay until the next bump.
        if (m_isPlaying() && !isDrawerOpen() && !m_isScrubbing)
            setShown(false);
    });
}

void PlayerControls::bump()
{
    setShown(true);
    // After stop() the controls can still be shown, but nothing will hide them again.
    if (!m_stopped)
        m_hideTimer->start();
}

void PlayerControls::showHeadsUp(const QString &text)
{
    setHeadsUp(text);
    // The controls are the timer's context: the timer goes with them.
    QTimer::singleShot(headsUpMs, Qt::PreciseTimer, this, [this, text] {
        if (m_headsUp == text)
            setHeadsUp(std::nullopt);
    });
}

void PlayerControls::toggleDrawer(int tab)
{
    setActiveDrawer(m_activeDrawer == tab ? int(PlayerDrawerTab::None) : tab);
}

void PlayerControls::setActiveDrawer(int tab)
{
    // An unknown tab closes the drawer: 7, for example, becomes None.
    if (tab < PlayerDrawerTab::None || tab > PlayerDrawerTab::Related)
        tab = PlayerDrawerTab::None;
    if (m_activeDrawer == tab)
        return;
    m_activeDrawer = tab;
    emit activeDrawerChanged();
}

void PlayerControls::showSourcesDrawer()
{
    setActiveDrawer(PlayerDrawerTab::Sources);
    setShown(true);
}

void PlayerControls::pointerMoved(double x, double y)
{
    const QPointF at(x, y);
    if (m_lastPointer && *m_lastPointer == at)
        return;
    // The first report has no predecessor and so always counts as movement.
    m_lastPointer = at;
    bump();
}

void PlayerControls::scrub(double fraction)
{
    // Scrubbing stays on until setIsScrubbing(false) is called, which keeps a firing timer from
    // hiding the controls mid-drag.
    setIsScrubbing(true);
    setScrubFraction(fraction);
    bump();
}

void PlayerControls::setIsScrubbing(bool scrubbing)
{
    if (m_isScrubbing == scrubbing)
        return;
    m_isScrubbing = scrubbing;
    emit scrubChanged();
}

void PlayerControls::setScrubFraction(double fraction)
{
    // NaN needs its own case: clamp would pass it through, and as NaN never equals itself, each
    // call would signal a change.
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (m_scrubFraction == fraction)
        return;
    m_scrubFraction = fraction;
    emit scrubChanged();
}

void PlayerControls::stop()
{
    m_stopped = true;
    m_hideTimer->stop();
}

void PlayerControls::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void PlayerControls::setHeadsUp(std::optional<QString> text)
{
    if (m_headsUp == text)
        return;
    m_headsUp = std::move(text);
    emit headsUpChanged();
}
