#pragma once

#include "ApiModels.h"
#include "MpvSession.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "ScreenModel.h"
#include "AppState.h"
#include "PlayerDrawerTab.h"
#include "PlayerKeys.h"
#include "PlayerProgress.h"
#include <QWindow>

// The player screen's model: plays one PlaybackRequest. Built idle (no player, no I/O); when
// the screen is shown it resolves the current episode's address through the server, plays it
// with one mpv session, ticks with the position, saves the watching progress, advances to the
// next episode at the end, switches resource sites, fills the related titles, and tears all of
// it down when the screen goes away. The mpv session is borrowed from the application's warm
// cores (MpvSessionPool) when the screen is shown and given back when it goes.
//
// Answers that come late are dropped: after teardown, and after any newer episode load or site
// switch (the last pick wins).
class PlayerView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    // The input beside `appState`.
    Q_PROPERTY(PlaybackRequest request READ request WRITE setRequest NOTIFY requestChanged)

    // View state.
    Q_PROPERTY(MpvSession *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool pipActive READ pipActive NOTIFY pipActiveChanged)
    Q_PROPERTY(bool isPiPSupported READ isPiPSupported NOTIFY isPiPSupportedChanged)
    Q_PROPERTY(int currentSourceIdx READ currentSourceIdx NOTIFY currentSourceIdxChanged)
    Q_PROPERTY(QVariantList episodes READ episodesList NOTIFY episodesChanged)
    Q_PROPERTY(int episodeCount READ episodeCount NOTIFY episodesChanged)
    Q_PROPERTY(int currentEpIdx READ currentEpIdx NOTIFY currentEpIdxChanged)
    Q_PROPERTY(QVariantList relatedFilms READ relatedFilmsList NOTIFY relatedFilmsChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing WRITE setIsScrubbing NOTIFY isScrubbingChanged)
    Q_PROPERTY(double scrubFraction READ scrubFraction WRITE setScrubFraction NOTIFY scrubFractionChanged)
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(float playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QString resolutionLabel READ resolutionLabel NOTIFY resolutionLabelChanged)
    Q_PROPERTY(bool showOSD READ showOSD NOTIFY showOSDChanged)
    Q_PROPERTY(int activeDrawer READ activeDrawer WRITE setActiveDrawer NOTIFY activeDrawerChanged)
    Q_PROPERTY(bool hasHudFeedback READ hasHudFeedback NOTIFY hudFeedbackChanged)
    Q_PROPERTY(QString hudFeedback READ hudFeedbackText NOTIFY hudFeedbackChanged)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString fallbackProxyURL READ fallbackProxyURL NOTIFY fallbackProxyURLChanged)
    Q_PROPERTY(bool triedProxyFallback READ triedProxyFallback NOTIFY triedProxyFallbackChanged)
    Q_PROPERTY(int syncTick READ syncTick NOTIFY syncTickChanged)

    // Derived values the view shows as they are (texts are made here, not in QML).
    Q_PROPERTY(QVariant activeMatch READ activeMatchValue NOTIFY currentSourceIdxChanged)
    Q_PROPERTY(QVariant currentEpisode READ currentEpisodeValue NOTIFY currentEpIdxChanged)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY titleLineChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY playbackSpeedChanged)
    Q_PROPERTY(double playedFraction READ playedFraction NOTIFY timeTextChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY volumeChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY currentEpIdxChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY episodeNavigationChanged)
    Q_PROPERTY(bool canSwitchSource READ canSwitchSource NOTIFY requestChanged)
    Q_PROPERTY(QString sourceChipText READ sourceChipText NOTIFY sourceChipsChanged)
    Q_PROPERTY(QString episodesChipText READ episodesChipText NOTIFY episodesChanged)
    Q_PROPERTY(QString drawerTitle READ drawerTitle NOTIFY drawerTitleChanged)
    // The drawer's chips: {label, selected} each, in order; the related tab's titles (12 at most).
    Q_PROPERTY(QVariantList episodeChips READ episodeChips NOTIFY episodeNavigationChanged)
    Q_PROPERTY(QVariantList sourceChips READ sourceChips NOTIFY sourceChipsChanged)
    Q_PROPERTY(QVariantList speedChips READ speedChips NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QVariantList drawerRelated READ drawerRelated NOTIFY relatedFilmsChanged)

    // The window the player is shown in: full screen acts on it, whichever window has the focus.
    Q_PROPERTY(QWindow *playerWindow READ playerWindow WRITE setPlayerWindow NOTIFY playerWindowChanged)
    Q_PROPERTY(bool keysInstalled READ keysInstalled NOTIFY keysInstalledChanged)

public:
    static constexpr double initialSeekThreshold = 3.0;
    static constexpr int hudMs = 1200;
    static constexpr int osdHideMs = 3500;
    // The drawer's speeds, in order.
    static constexpr float speeds[] = {0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
    // How far the arrows seek and step the volume.
    static constexpr double seekStep = 10.0;
    static constexpr float volumeStep = 0.1f;

    explicit PlayerView(QObject *parent = nullptr);
    ~PlayerView() override;

    const PlaybackRequest &request() const { return m_request; }
    void setRequest(const PlaybackRequest &request);
    // Tests run the engine headless (vo=null); set before shown().
    void setPlayerOutput(MpvSession::Output output) { m_output = output; }

    MpvSession *player() const { return m_player; }
    bool pipActive() const { return m_pipActive; }
    bool isPiPSupported() const { return m_isPiPSupported; }
    int currentSourceIdx() const { return m_currentSourceIdx; }
    const QList<VodEpisode> &episodes() const { return m_episodes; }
    QVariantList episodesList() const;
    int episodeCount() const { return int(m_episodes.size()); }
    int currentEpIdx() const { return m_currentEpIdx; }
    const QList<FilmCard> &relatedFilms() const { return m_relatedFilms; }
    QVariantList relatedFilmsList() const;
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isScrubbing() const { return m_isScrubbing; }
    void setIsScrubbing(bool scrubbing);
    double scrubFraction() const { return m_scrubFraction; }
    void setScrubFraction(double fraction);
    float volume() const { return m_volume; }
    float playbackSpeed() const { return m_playbackSpeed; }
    QString resolutionLabel() const { return m_resolutionLabel; }
    bool showOSD() const { return m_showOSD; }
    int activeDrawer() const { return m_activeDrawer; }
    void setActiveDrawer(int tab);
    const std::optional<QString> &hudFeedback() const { return m_hudFeedback; }
    bool hasHudFeedback() const { return m_hudFeedback.has_value(); }
    QString hudFeedbackText() const { return m_hudFeedback.value_or(QString()); }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QString fallbackProxyURL() const { return m_fallbackProxyURL; }
    bool triedProxyFallback() const { return m_triedProxyFallback; }
    int syncTick() const { return m_syncTick; }

    std::optional<VodMatchResult> activeMatch() const;
    std::optional<VodEpisode> currentEpisode() const;
    QVariant activeMatchValue() const;
    QVariant currentEpisodeValue() const;
    QString titleLine() const;
    QString statusText() const;
    QString timeText() const;
    QString speedText() const;
    double playedFraction() const;
    bool isMuted() const { return !(m_volume > 0.01f); }
    bool canGoPrevious() const { return m_currentEpIdx >= 1; }
    bool canGoNext() const { return m_currentEpIdx + 1 < m_episodes.size(); }
    bool canSwitchSource() const { return m_request.matches.size() >= 2; }
    QString sourceChipText() const;
    QString episodesChipText() const;
    QString drawerTitle() const;
    QVariantList episodeChips() const;
    QVariantList sourceChips() const;
    QVariantList speedChips() const;
    QVariantList drawerRelated() const;
    QWindow *playerWindow() const { return m_window; }
    void setPlayerWindow(QWindow *window);
    bool keysInstalled() const { return m_keys && m_keys->isInstalled(); }
    bool isFullScreen() const;

    // ---- life of the screen -------------------------------------------------------------
    // The screen is shown: picks the site and episode, installs the observers, shows the
    // controls and starts loading the episode, then the related titles.
    Q_INVOKABLE void shown();
    // The screen goes away (also when its window closes or the application quits while it
    // plays): saves the progress, then tears down. Runs once.
    Q_INVOKABLE void disappear();
    bool isShown() const { return m_shownOnce && !m_tornDown; }

    // ---- engine -------------------------------------------------------------------------
    QCoro::Task<> loadCurrentEpisode();
    void startStream(const QString &urlString, bool shouldSeekInitial);
    void setupObservers();
    Q_INVOKABLE void saveCurrentProgress();
    QCoro::Task<> switchSource(int to);
    QCoro::Task<> loadRelatedIfNeeded();
    void teardown();
    // The progress entry a save at this moment would store.
    WatchHistoryItem progressEntry() const;

    // ---- feedback and seeking -----------------------------------------------------------
    Q_INVOKABLE void seek(double to);
    Q_INVOKABLE void seekBy(double offset);
    Q_INVOKABLE void bumpOSD();
    Q_INVOKABLE void showHUD(const QString &text);
    Q_INVOKABLE static QString formatTime(double seconds);

    // ---- what the controls call -----------------------------------------------------------
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pickSource(int index);
    Q_INVOKABLE void pickEpisode(int index);
    Q_INVOKABLE void previousEpisode();
    Q_INVOKABLE void nextEpisode();
    Q_INVOKABLE void pickSpeed(float rate);
    Q_INVOKABLE void setVolumeLevel(double value);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void adjustVolume(float step);
    Q_INVOKABLE void finishScrub(double fraction);
    // Back: saves the position and leaves the player.
    Q_INVOKABLE void leave();
    // The pointer reported over the screen: a report at a new position shows the controls (the
    // scene repeats the last position every frame while nothing moves).
    Q_INVOKABLE void pointerMoved(double x, double y);
    // A single click on the video: closes an open drawer, else plays or pauses; then shows
    // the controls.
    Q_INVOKABLE void clickVideo();
    // A drawer chip: opens its tab, or closes it when it is the open one.
    Q_INVOKABLE void toggleDrawer(int tab);
    // The error panel's "切换资源站": the sites' drawer and the controls together, no hide timer.
    Q_INVOKABLE void showSourcesDrawer();
    // Drawer picks by position.
    Q_INVOKABLE void pickSpeedOption(int index);
    // A related title: saves the position, leaves the player and opens the title's detail
    // screen in its place. The card is a copy: leaving ends this screen.
    Q_INVOKABLE void pickRelated(FilmCard film);
    // Full screen for the player's own window; leaving it restores the window's earlier state
    // (maximised or normal).
    Q_INVOKABLE void toggleFullScreen();
    // What a player key does (the keyboard filter calls it).
    void handleKey(PlayerKeys::Key key);
    // Picture in picture: the small window of its own takes the video over while open.
    Q_INVOKABLE void togglePictureInPicture();
    Q_INVOKABLE void closePictureInPicture();

signals:
    void requestChanged();
    void playerChanged();
    void pipActiveChanged();
    void isPiPSupportedChanged();
    void currentSourceIdxChanged();
    void episodesChanged();
    void currentEpIdxChanged();
    void relatedFilmsChanged();
    void isPlayingChanged();
    void isBufferingChanged();
    void currentTimeChanged();
    void durationChanged();
    void isScrubbingChanged();
    void scrubFractionChanged();
    void volumeChanged();
    void playbackSpeedChanged();
    void resolutionLabelChanged();
    void showOSDChanged();
    void activeDrawerChanged();
    void hudFeedbackChanged();
    void errorMessageChanged();
    void fallbackProxyURLChanged();
    void triedProxyFallbackChanged();
    void syncTickChanged();
    void titleLineChanged();
    void statusTextChanged();
    void timeTextChanged();
    void episodeNavigationChanged();
    void sourceChipsChanged();
    void drawerTitleChanged();
    void playerWindowChanged();
    void keysInstalledChanged();
    // A stream was handed to mpv (tests follow the road of a playback with it).
    void streamStarted(const QString &url, bool shouldSeekInitial);
    // A progress entry was handed to the client.
    void progressSaved(const WatchHistoryItem &item);

protected:
    // Shown: the first time starts playback (as shown()).
    void onBecameCurrent() override { shown(); }

private:
    QCoro::Task<> loadOpening();
    void onReady(double duration, int height, bool shouldSeekInitial);
    void onFailed(bool shouldSeekInitial, double reached);
    // Playback has ended in an error: not playing, not buffering, the text shown.
    void stopWithError(const QString &text);
    void onEnded();
    void onTick(double position);
    void setIsPlaying(bool v);
    void setIsBuffering(bool v);
    void setCurrentTime(double v);
    void setDuration(double v);
    void setErrorMessage(std::optional<QString> text);
    void setHud(std::optional<QString> text);
    void setShowOSD(bool v);
    void setCurrentEpIdx(int v);
    void setCurrentSourceIdx(int v);
    void setFallbackProxyURL(const QString &v);
    void setTriedProxyFallback(bool v);
    void setResolutionLabel(const QString &v);
    void setPipActive(bool v);
    void setRelatedFilms(QList<FilmCard> films);
    void resetPosition();

    PlaybackRequest m_request;
    MpvSession::Output m_output = MpvSession::Output::Video;

    // Borrowed from the application's warm cores while the screen is shown; null before and
    // after (and if the cores go first, at the application's end).
    QPointer<MpvSession> m_player;
    bool m_pipActive = false;
    bool m_isPiPSupported = false;
    int m_currentSourceIdx = 0;
    QList<VodEpisode> m_episodes;
    int m_currentEpIdx = 0;
    QList<FilmCard> m_relatedFilms;
    bool m_isPlaying = true;
    bool m_isBuffering = true;
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_isScrubbing = false;
    double m_scrubFraction = 0;
    float m_volume = 1.0f;
    float m_playbackSpeed = 1.0f;
    QString m_resolutionLabel = QStringLiteral("HD");
    bool m_showOSD = true;
    int m_activeDrawer = PlayerDrawerTab::None;
    std::optional<QString> m_hudFeedback;
    std::optional<QString> m_errorMessage;
    QString m_fallbackProxyURL;
    bool m_triedProxyFallback = false;
    // Where the current episode's stream had played to when it broke off (0: it never played):
    // the retry, and the proxy after it, open the stream there.
    double m_brokeOffAt = 0;
    double m_retryFrom = 0;
    // Where the stream being started opens instead of the initial position (0: none).
    double m_resumeAt = 0;
    QMetaObject::Connection m_timeObserver;
    QMetaObject::Connection m_statusReady;
    QMetaObject::Connection m_statusFailed;
    QMetaObject::Connection m_endObserver;
    QMetaObject::Connection m_formatObserver;
    QTimer *m_hideOSDTask = nullptr;
    int m_syncTick = 0;

    // Bumped by every episode load, site switch and the teardown: an answer made for an older
    // value is dropped.
    quint64 m_pickGeneration = 0;
    // False between a reset of the position and the start of the next stream: ticks of the
    // paused old stream then change nothing.
    bool m_streamLive = false;
    bool m_shownOnce = false;
    bool m_tornDown = false;
    bool m_disappeared = false;
    QList<QMetaObject::Connection> m_appConnections;
    QPointer<QWindow> m_window;
    PlayerKeys *m_keys = nullptr;
    // The window's state before full screen, given back when it leaves full screen.
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    std::optional<QPointF> m_lastPointer;
};
