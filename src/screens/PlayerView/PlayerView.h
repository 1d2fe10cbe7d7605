#pragma once

#include "ApiModels.h"
#include "MpvSession.h"
#include "PlayerChip.h"
#include "PlayerControls.h"
#include "PlayerDrawerTab.h"
#include "PlayerKeys.h"
#include "PlayerProgress.h"
#include "RecordListModel.h"
#include "ScreenModel.h"

#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The player screen's model: plays one PlaybackRequest. Built idle (no player, no I/O); when
// the screen is shown it resolves the current episode's address through the server, plays it
// with one mpv session, ticks with the position, reports the moments of the playback to the
// progress rule (PlayerProgress), advances to the next episode at the end, switches resource
// sites, fills the related titles, and tears all of it down when the screen goes away. The
// mpv session is borrowed from the application's warm cores (MpvSessionPool) when the screen
// is shown and given back when it goes. The on-screen controls keep their own state
// (`controls`: shown or hidden, the open drawer, the heads-up message).
//
// Answers that come late are dropped: after teardown, and after any newer episode load or site
// switch (the last pick wins).
class PlayerView : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT

    // The inputs beside `appState`: what to play, and the window the player is shown in (full
    // screen acts on it, whichever window has the focus).
    Q_PROPERTY(PlaybackRequest request READ request WRITE setRequest NOTIFY requestChanged)
    Q_PROPERTY(QWindow *playerWindow READ playerWindow WRITE setPlayerWindow NOTIFY playerWindowChanged)

    // The engine while the screen is shown, and picture in picture.
    Q_PROPERTY(MpvSession *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool pictureInPictureSupported READ pictureInPictureSupported NOTIFY pictureInPictureChanged)
    Q_PROPERTY(bool pictureInPictureActive READ pictureInPictureActive NOTIFY pictureInPictureChanged)
    Q_PROPERTY(PlayerControls *controls READ controls CONSTANT)
    // The player's keys act in every window of the application while this is true.
    Q_PROPERTY(bool keysInstalled READ keysInstalled NOTIFY keysInstalledChanged)

    // Playback as the view shows it.
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool hasErrorMessage READ hasErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY volumeChanged)

    // Texts and values shown as they are (made here, not in QML).
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY episodeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY playingChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY positionChanged)
    Q_PROPERTY(double playedFraction READ playedFraction NOTIFY positionChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY episodeChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY episodeChanged)
    Q_PROPERTY(bool canSwitchSource READ canSwitchSource NOTIFY requestChanged)
    Q_PROPERTY(QString drawerTitle READ drawerTitle NOTIFY drawerTitleChanged)

    // The lists: the dock's drawer chips (PlayerDrawerChip), the drawer's episode, site and
    // speed chips (PlayerChip), and the related tab's titles (FilmCard, 12 at most).
    Q_PROPERTY(RecordListModel *drawerChips READ drawerChipsModel CONSTANT)
    Q_PROPERTY(RecordListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(RecordListModel *sources READ sourcesModel CONSTANT)
    Q_PROPERTY(RecordListModel *speeds READ speedsModel CONSTANT)
    Q_PROPERTY(RecordListModel *related READ relatedModel CONSTANT)

public:
    static constexpr double initialSeekThreshold = 3.0;
    // How far the arrows seek and step the volume.
    static constexpr double seekStep = 10.0;
    static constexpr float volumeStep = 0.1f;
    // The related tab shows this many titles at most.
    static constexpr qsizetype relatedLimit = 12;

    explicit PlayerView(QObject *parent = nullptr);
    ~PlayerView() override;

    const PlaybackRequest &request() const { return m_request; }
    void setRequest(const PlaybackRequest &request);
    QWindow *playerWindow() const { return m_window; }
    void setPlayerWindow(QWindow *window);
    // Tests run the engine headless (vo=null); set before shown().
    void setPlayerOutput(MpvSession::Output output) { m_output = output; }

    MpvSession *player() const { return m_player; }
    bool pictureInPictureSupported() const { return m_pictureInPictureSupported; }
    bool pictureInPictureActive() const { return m_pictureInPictureActive; }
    PlayerControls *controls() const { return m_controls; }

    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    float volume() const { return m_volume; }
    bool isMuted() const { return !(m_volume > 0.01f); }
    float playbackSpeed() const { return m_playbackSpeed; }
    QString resolutionLabel() const { return m_resolutionLabel; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }

    int currentSourceIndex() const { return m_currentSourceIndex; }
    std::optional<VodMatchResult> activeMatch() const;
    const QList<VodEpisode> &episodes() const { return m_episodes; }
    int episodeCount() const { return int(m_episodes.size()); }
    int currentEpisodeIndex() const { return m_currentEpisodeIndex; }
    std::optional<VodEpisode> currentEpisode() const;
    const QList<FilmCard> &relatedFilms() const { return m_relatedFilms; }
    bool triedProxyFallback() const { return m_triedProxyFallback; }
    int syncTick() const { return m_syncTick; }

    QString titleLine() const;
    QString statusText() const;
    QString timeText() const;
    double playedFraction() const;
    bool canGoPrevious() const { return m_currentEpisodeIndex >= 1; }
    bool canGoNext() const { return m_currentEpisodeIndex + 1 < m_episodes.size(); }
    bool canSwitchSource() const { return m_request.matches.size() >= 2; }
    QString drawerTitle() const;

    RecordListModel *drawerChipsModel() const { return m_drawerChips; }
    RecordListModel *episodesModel() const { return m_episodeChips; }
    RecordListModel *sourcesModel() const { return m_sourceChips; }
    RecordListModel *speedsModel() const { return m_speedChips; }
    RecordListModel *relatedModel() const { return m_related; }
    const RecordList<PlayerDrawerChip> &drawerChips() const { return *m_drawerChips; }
    const RecordList<PlayerChip> &sourceChips() const { return *m_sourceChips; }
    const RecordList<PlayerChip> &speedChips() const { return *m_speedChips; }
    const RecordList<FilmCard> &relatedCards() const { return *m_related; }

    bool keysInstalled() const { return m_keys && m_keys->isInstalled(); }
    bool isFullScreen() const;

    // ---- life of the screen -------------------------------------------------------------
    // The screen is shown: picks the site and episode, installs the observers, shows the
    // controls and starts loading the episode, then the related titles.
    Q_INVOKABLE void shown();
    // The screen goes away (also when its window closes or the application quits while it
    // plays): a moment of leaving for the progress, then the teardown. Runs once.
    Q_INVOKABLE void disappear();
    bool isShown() const { return m_shownOnce && !m_tornDown; }

    // ---- engine -------------------------------------------------------------------------
    QCoro::Task<> loadCurrentEpisode();
    void startStream(const QString &urlString, bool shouldSeekInitial);
    QCoro::Task<> switchSource(int to);
    QCoro::Task<> loadRelatedIfNeeded();
    void teardown();
    // A moment of the playback: the progress rule decides whether it saves the position.
    void reportMoment(PlayerProgress::Moment moment);
    // The progress entry a save at this moment would store.
    WatchHistoryItem progressEntry() const;

    // ---- seeking and volume -------------------------------------------------------------
    void seek(double to);
    // The arrow keys: a seek by the offset from the shown position, then the controls and a
    // heads-up message.
    void seekBy(double offset);
    void adjustVolume(float step);
    void pickSpeed(float rate);

    // ---- what the controls call -----------------------------------------------------------
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pickSource(int index);
    Q_INVOKABLE void pickEpisode(int index);
    Q_INVOKABLE void previousEpisode();
    Q_INVOKABLE void nextEpisode();
    // A drawer speed chip, by position.
    Q_INVOKABLE void pickSpeedOption(int index);
    Q_INVOKABLE void setVolumeLevel(double value);
    Q_INVOKABLE void toggleMute();
    // The end of a drag of the position strip: one exact seek there when the length is known.
    Q_INVOKABLE void finishScrub(double fraction);
    // Back: saves the position and leaves the player.
    Q_INVOKABLE void leave();
    // A single click on the video: closes an open drawer, else plays or pauses; then shows
    // the controls.
    Q_INVOKABLE void clickVideo();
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
    void playerWindowChanged();
    void playerChanged();
    void pictureInPictureChanged();
    void keysInstalledChanged();
    // isPlaying, and with it or the resolution label the status text.
    void playingChanged();
    void bufferingChanged();
    void errorMessageChanged();
    void volumeChanged();
    // The position, the length or the scrub: the time text and the played fraction.
    void positionChanged();
    // The episode list or the current episode: the title line, previous and next.
    void episodeChanged();
    void drawerTitleChanged();
    void relatedChanged();
    // A stream was handed to mpv (tests follow the road of a playback with it).
    void streamStarted(const QString &url, bool shouldSeekInitial);
    // A progress entry was handed to the client.
    void progressSaved(const WatchHistoryItem &item);

protected:
    // Shown: the first time starts playback (as shown()).
    void onBecameCurrent() override { shown(); }

private:
    QCoro::Task<> loadOpening();
    void observeStream(bool shouldSeekInitial);
    void onReady(double duration, int height, bool shouldSeekInitial);
    void onFailed(bool shouldSeekInitial, double reached);
    // Playback has ended in an error: not playing, not buffering, the text shown.
    void stopWithError(const QString &text);
    void onEnded();
    void onTick(double position);
    // Another episode picked by hand: its moment, then its load.
    void changeEpisode(int index);
    void setIsPlaying(bool v);
    void setIsBuffering(bool v);
    void setCurrentTime(double v);
    void setDuration(double v);
    void setVolume(float v);
    void setErrorMessage(std::optional<QString> text);
    void setEpisodes(QList<VodEpisode> episodes);
    void setCurrentEpisodeIndex(int v);
    void setCurrentSourceIndex(int v);
    void setResolutionLabel(const QString &v);
    void setPictureInPictureActive(bool v);
    void setRelatedFilms(QList<FilmCard> films);
    void resetPosition();
    // The chip lists follow the values they show.
    void refreshDrawerChips();

    PlaybackRequest m_request;
    MpvSession::Output m_output = MpvSession::Output::Video;
    PlayerControls *m_controls = nullptr;

    // Borrowed from the application's warm cores while the screen is shown; null before and
    // after (and if the cores go first, at the application's end).
    QPointer<MpvSession> m_player;
    bool m_pictureInPictureSupported = false;
    bool m_pictureInPictureActive = false;
    int m_currentSourceIndex = 0;
    QList<VodEpisode> m_episodes;
    int m_currentEpisodeIndex = 0;
    QList<FilmCard> m_relatedFilms;
    bool m_isPlaying = true;
    bool m_isBuffering = true;
    double m_currentTime = 0;
    double m_duration = 0;
    float m_volume = 1.0f;
    float m_playbackSpeed = 1.0f;
    QString m_resolutionLabel = QStringLiteral("HD");
    std::optional<QString> m_errorMessage;
    QString m_fallbackProxyUrl;
    bool m_triedProxyFallback = false;
    // Where the current episode's stream had played to when it broke off (0: it never played):
    // the retry, and the proxy after it, open the stream there.
    double m_brokeOffAt = 0;
    double m_retryFrom = 0;
    // Where the stream being started opens instead of the initial position (0: none).
    double m_resumeAt = 0;
    int m_syncTick = 0;

    RecordList<PlayerDrawerChip> *m_drawerChips = nullptr;
    RecordList<PlayerChip> *m_episodeChips = nullptr;
    RecordList<PlayerChip> *m_sourceChips = nullptr;
    RecordList<PlayerChip> *m_speedChips = nullptr;
    RecordList<FilmCard> *m_related = nullptr;

    QMetaObject::Connection m_timeObserver;
    QMetaObject::Connection m_statusReady;
    QMetaObject::Connection m_statusFailed;
    QMetaObject::Connection m_endObserver;
    QMetaObject::Connection m_formatObserver;

    // Bumped by every episode load, site switch and the teardown: an answer made for an older
    // value is dropped.
    quint64 m_pickGeneration = 0;
    // False between a reset of the position and the start of the next stream, and after a
    // stream failed: ticks of the paused old stream then change nothing.
    bool m_streamLive = false;
    bool m_shownOnce = false;
    bool m_tornDown = false;
    bool m_disappeared = false;
    QList<QMetaObject::Connection> m_appConnections;
    QPointer<QWindow> m_window;
    PlayerKeys *m_keys = nullptr;
    // The window's state before full screen, given back when it leaves full screen.
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
};
