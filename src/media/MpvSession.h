#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_event;

namespace quorlin {
class MpvRenderHost;
class MpvFrameStore;
class MpvSoftwareHost;
class MpvSoftwareFrames;
}

// Our own layer over one libmpv core: it loads a stream, reports ready, failed and the end of
// the current entry, ticks with the playing position, and takes exact seeks, volume and speed.
// Only absolute http and https addresses are ever handed to mpv.
//
// With Output::Video the frames are drawn by a render host (its own GL thread) that the
// video surfaces show, or, where the windows draw in software (VideoApi::Software), by mpv's
// software renderer into images on a thread of its own; with Output::Headless mpv runs with vo=null / ao=null and no clock
// (untimed), for tests.
class MpvSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player model")
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoSizeChanged)
    Q_PROPERTY(quint64 framesRendered READ framesRendered NOTIFY frameRendered)

public:
    // Headless: no picture, no sound, as fast as it decodes; HeadlessRealTime: the same at
    // the media's own pace.
    enum class Output { Video, Headless, HeadlessRealTime };
    // How the player's time runs right now, the way the controls need to know it.
    enum class TimeControl { Paused, Waiting, Playing };
    // How the frames of a video session reach the windows: mpv draws them into GL textures,
    // or into images in memory for a scene graph that draws in software (no OpenGL).
    enum class VideoApi { OpenGL, Software };
    // The kind the windows of this process draw with: what a shown Qt Quick window draws
    // with, else the scene graph adaptation asked for before the first window (by
    // QQuickWindow::setSceneGraphBackend, QT_QUICK_BACKEND or QMLSCENE_DEVICE), else software
    // where no OpenGL context can be shared.
    static VideoApi sceneGraphVideoApi();

    // The one header every stream request carries.
    static const char *userAgent();
    // mpv's volume (0…100, cubic in gain) for a linear volume 0…1.
    static double mpvVolumeFor(double linear);
    // True for an absolute http:// or https:// address with a host.
    static bool isPlayableAddress(const QString &url);
    // Whether a stream that stopped at position reached its end: it did when it stopped
    // within a few seconds of its known duration (3 s, or 1 % of a long one), or when no
    // duration is known. A stream that stops well short of its duration broke off (the
    // connection failed, the server went away) and has not ended.
    static bool reachesTheEnd(double position, double duration);

    // A video session draws for sceneGraphVideoApi().
    explicit MpvSession(Output output = Output::Video, QObject *parent = nullptr);
    MpvSession(Output output, VideoApi api, QObject *parent = nullptr);
    ~MpvSession() override;

    // How many mpv cores and render contexts this process has made so far.
    static quint64 coresMade();
    static quint64 renderContextsMade();

    bool isValid() const { return m_mpv != nullptr; }
    Output output() const { return m_output; }
    // What a video session draws with (OpenGL for the headless ones).
    VideoApi videoApi() const { return m_videoApi; }

    // Replaces the current entry with the address and starts playing it (pause=no), from
    // startSeconds when that is above 0 (from the beginning when it lies past the end or the
    // stream cannot seek). Returns the entry's id, or 0 when the address is refused or mpv
    // rejects the command.
    quint64 load(const QString &url, double startSeconds = 0);
    quint64 currentEntry() const { return m_entry; }
    // Drops the current entry and pauses; events of the dropped entry are ignored.
    void stop();
    // Makes a core that has played before start like a new one: no file, playing (pause=no)
    // at speed 1, automatic audio, video and subtitle tracks, no start position, no loops, not
    // muted, at full volume (the player sets its own), no picture of the last file, nothing
    // pending of its seeks. The render context, its compiled shaders and the observers stay.
    void resetForNextPlay();
    void play();
    void pause();
    // Exact seek, no keyframe snapping; the completion is not awaited.
    void seekExact(double seconds);
    void setVolume(float volume01);
    void setSpeed(float speed);

    double position() const { return m_position; }
    double duration() const { return m_duration; }
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }
    TimeControl timeControl() const;
    // The current entry stands at its end, its last picture held: playing it again needs a
    // seek back first. False again once a seek leaves the end.
    bool isAtEnd() const { return m_entry != 0 && m_atEnd; }
    bool isPausedFlag() const { return m_paused; }
    double volumeApplied() const { return m_volume; }
    double speedApplied() const { return m_speed; }
    // The hardware decoder mpv uses for the current video ("vaapi", ...), "no" when it decodes
    // in software; empty before a video decoder was opened.
    QString hwdecCurrent() const { return m_hwdecCurrent; }

    // The GL side (Output::Video with VideoApi::OpenGL only); made on first use, lives as long
    // as the session.
    quorlin::MpvRenderHost *renderHost();
    // The software side (Output::Video with VideoApi::Software only), the same way.
    quorlin::MpvSoftwareHost *softwareHost();
    // Makes the side the session draws with; false when it cannot start (or for no video).
    bool startVideo();
    // The frames of the render host if it already exists; a surface's renderer keeps them as
    // long as it draws (asked while the GUI thread is blocked in a scene graph sync).
    std::shared_ptr<quorlin::MpvFrameStore> frameStore() const;
    // The pictures of the software side if it already exists, the same way.
    std::shared_ptr<quorlin::MpvSoftwareFrames> softwareFrames() const;
    quint64 framesRendered() const;
    mpv_handle *handle() const { return m_mpv; }

signals:
    // The current entry is loaded and its duration (0 when unknown) and picture height (0 for
    // none) are observed.
    void ready(double duration, int height);
    // The current entry's duration or picture height, observed after it was ready, changed.
    void formatChanged(double duration, int height);
    // The current entry cannot play, or stopped playing before its end: it could not be
    // opened, mpv refused it or went idle without playing it, or the stream broke off.
    // reached is the position it had played to (0 when it never played).
    void failed(const QString &reason, double reached);
    // The current entry played to its end (keep-open holds the last frame, paused).
    void ended();
    // The picture of the previous stream is gone: a new one loads, and the surfaces show
    // black until its first frame.
    void pictureCleared();
    // Every 0.5 s of media time, and whenever playing starts, stops or a seek completes.
    void tick(double position);
    void videoSizeChanged();
    void frameRendered();
    void firstFrame();

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void emitTick();
    void maybeReady();
    // The current entry stopped at its end, or short of it.
    void reportEnd();
    void fail(const char *reason);
    // mpv replaced the current entry with the entries of a playlist it read from it.
    void followPlaylist(quint64 firstInserted, int count);
    void setFlag(const char *name, bool value);
    // A frame of either side is ready.
    void videoFrameReady();
    // Forgets the last picture of either side (the surfaces show black until the next one).
    void clearPicture();

    Output m_output;
    VideoApi m_videoApi = VideoApi::OpenGL;
    mpv_handle *m_mpv = nullptr;
    template <typename Host>
    Host *videoHost(std::unique_ptr<Host> &host, VideoApi api, const char *failure);
    std::unique_ptr<quorlin::MpvRenderHost> m_render;
    std::unique_ptr<quorlin::MpvSoftwareHost> m_software;
    quint64 m_entry = 0;
    // The current entry's START_FILE has come (its events are the ones that count).
    bool m_started = false;
    // FILE_LOADED of the current entry came; m_loaded: ready was reported.
    bool m_fileLoaded = false;
    bool m_loaded = false;
    bool m_restarted = false;
    bool m_durationKnown = false;
    bool m_heightKnown = false;
    int m_demuxHeight = 0;
    double m_startAt = 0;
    // The core went to the end on the way to a start past it: that end is not reported.
    bool m_holdEnd = false;
    // The current entry came from a playlist with more entries, which go once it starts.
    bool m_trimPlaylist = false;
    bool m_wantPaused = false;
    bool m_endReported = false;
    bool m_atEnd = false;
    bool m_paused = false;
    bool m_pausedForCache = false;
    bool m_coreIdle = true;
    bool m_seeking = false;
    bool m_seekPending = false;
    bool m_seekQueued = false;
    bool m_seekAnnounced = false;
    int m_reportsSinceReply = 0;
    quint64 m_seekSerial = 0;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    double m_speed = 1;
    qint64 m_lastTickSlot = -1;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    bool m_firstFrameSeen = false;
    QString m_hwdecCurrent;
    std::atomic<bool> m_wakeQueued{false};
};
