#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The launch splash's timed script. Its properties are the set values the overlay animates
// towards; each step also publishes the animation duration (ms) it asks for.
//
//   at 0        logoVisible, glowFactor 1, filmDrift 1, progress 0.82 — all together
//   0.95 s      the mark: then every 0.04 s, until `isAppReady` or 1.2 s after the mark
//   E           progress 1
//   E + 0.28 s  fadingOut
//   E + 0.66 s  finished()
//
// `cancel()` (the overlay removed early) runs the remaining steps at once; finished() still
// comes, exactly once.
class SplashSequence : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAppReady READ isAppReady WRITE setIsAppReady NOTIFY isAppReadyChanged)
    Q_PROPERTY(bool logoVisible READ logoVisible NOTIFY stepped)
    Q_PROPERTY(qreal glowFactor READ glowFactor NOTIFY stepped)
    Q_PROPERTY(qreal filmDrift READ filmDrift NOTIFY stepped)
    Q_PROPERTY(qreal progress READ progress NOTIFY stepped)
    Q_PROPERTY(int progressDuration READ progressDuration NOTIFY stepped)
    Q_PROPERTY(bool fadingOut READ fadingOut NOTIFY stepped)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stepped)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY runningChanged)

public:
    static constexpr int pauseMs = 950;
    static constexpr int pollMs = 40;
    static constexpr int waitLimitMs = 1200;
    static constexpr int completeMs = 280;
    static constexpr int fadeMs = 380;

    explicit SplashSequence(QObject *parent = nullptr);

    bool isAppReady() const { return m_ready; }
    void setIsAppReady(bool ready);
    bool logoVisible() const { return m_logoVisible; }
    qreal glowFactor() const { return m_glow; }
    qreal filmDrift() const { return m_drift; }
    qreal progress() const { return m_progress; }
    int progressDuration() const { return m_progressDuration; }
    bool fadingOut() const { return m_fadingOut; }
    QString progressText() const;
    bool running() const { return m_state != State::Idle && m_state != State::Done; }
    bool isFinished() const { return m_state == State::Done; }

    // "正在加载... " and the progress in whole percent.
    static QString progressTextFor(qreal progress);
    // The loading bar's fill width for a shown progress (the track is 336 wide).
    Q_INVOKABLE static qreal barFillWidth(qreal shownProgress);

public slots:
    void start();
    void cancel();

signals:
    void isAppReadyChanged();
    void stepped();
    void runningChanged();
    void finished();

private:
    enum class State { Idle, Pausing, Waiting, Completing, Fading, Done };
    void advance();
    void check();
    void complete();
    void fade();
    void finish();

    QTimer m_timer;
    QElapsedTimer m_mark;
    State m_state = State::Idle;
    bool m_ready = false;
    bool m_cancelled = false;
    bool m_logoVisible = false;
    qreal m_glow = 0.45;
    qreal m_drift = 0;
    qreal m_progress = 0;
    int m_progressDuration = 950;
    bool m_fadingOut = false;
};
