/*
 * Runs the splash's script as a state machine on one single-shot timer. Each timeout calls
 * advance(), which picks the next step from m_state; a step stores its state and values, emits,
 * and starts the timer again unless it is the last. After a cancel the steps leave the timer
 * alone, and a loop in start() or cancel() calls advance() until Done.
 */
#include "SplashSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

SplashSequence::SplashSequence(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SplashSequence::advance);
}

void SplashSequence::setIsAppReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit isAppReadyChanged();
}

// Cuts the fraction off instead of rounding, so 0.999 shows 99.
QString SplashSequence::progressTextFor(qreal progress)
{
    const long long percent = (long long)std::trunc(std::clamp(progress, 0.0, 1.0) * 100);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", percent);
    return QStringLiteral("正在加载... ") + QString::fromLatin1(digits) + QLatin1Char('%');
}

QString SplashSequence::progressText() const
{
    return progressTextFor(m_progress);
}

// Never narrower than 8: 0.02 would give 6.72 and becomes 8, while 0.5 gives 168.
qreal SplashSequence::barFillWidth(qreal p)
{
    if (p < 0.01)
        return 8;
    if (p >= 1)
        return 336;
    return std::max(336 * p, 8.0);
}

void SplashSequence::start()
{
    if (m_state != State::Idle)
        return;
    // Steps 1 to 4 in one update, so their animations start together.
    m_logoVisible = true;
    m_glow = 1;
    m_drift = 1;
    m_progressDuration = 950;
    m_progress = 0.82;
    m_state = State::Pausing;
    emit stepped();
    emit runningChanged();
    // A cancel that came before the start still lets every step run, so finished() is emitted.
    if (m_cancelled) {
        while (m_state != State::Done)
            advance();
        return;
    }
    m_timer.start(pauseMs);
}

void SplashSequence::cancel()
{
    if (m_cancelled)
        return;
    // Set before the loop, so that check() completes without readiness and no step starts the
    // timer again.
    m_cancelled = true;
    if (m_state == State::Idle || m_state == State::Done)
        return;
    m_timer.stop();
    // Every pause and the wait end at once; the remaining steps follow without delay.
    while (m_state != State::Done)
        advance();
}

void SplashSequence::advance()
{
    switch (m_state) {
    case State::Pausing:
        m_state = State::Waiting;
        // check() reads the elapsed time, so the mark has to be started first.
        m_mark.start();
        check();
        break;
    case State::Waiting:
        check();
        break;
    case State::Completing:
        fade();
        break;
    case State::Fading:
        finish();
        break;
    case State::Idle:
    case State::Done:
        break;
    }
}

// Readiness and the limit are looked at only here, once per poll, so the wait can outlast either
// by about one poll.
void SplashSequence::check()
{
    if (m_cancelled || m_ready || m_mark.elapsed() >= waitLimitMs) {
        complete();
        return;
    }
    m_timer.start(pollMs);
}

void SplashSequence::complete()
{
    m_state = State::Completing;
    m_progressDuration = 260;
    m_progress = 1;
    emit stepped();
    if (!m_cancelled)
        m_timer.start(completeMs);
}

void SplashSequence::fade()
{
    m_state = State::Fading;
    m_fadingOut = true;
    emit stepped();
    if (!m_cancelled)
        m_timer.start(fadeMs);
}

void SplashSequence::finish()
{
    // Set before the signals, so their handlers already see isFinished true.
    m_state = State::Done;
    emit runningChanged();
    emit finished();
}
