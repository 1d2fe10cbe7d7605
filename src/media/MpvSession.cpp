#include "MpvSession.h"

#include "Diagnostics.h"
#include "MpvRenderHost.h"
#include "MpvSoftwareHost.h"
#include "QuorlinClient.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include <mpv/client.h>

#include <clocale>
#include <cmath>
#include <cstring>

namespace {

enum ObserveId : quint64 {
    kPause = 1,
    kPausedForCache,
    kCoreIdle,
    kTimePos,
    kDuration,
    kEofReached,
    kDWidth,
    kDHeight,
    kSeeking,
    kDemuxHeight,
    kHwdecCurrent,
    kIdleActive,
};

constexpr double kTickInterval = 0.5;

std::atomic<quint64> g_coresMade{0};
std::atomic<quint64> g_renderContextsMade{0};

void setOption(mpv_handle *mpv, const char *name, const char *value)
{
    mpv_set_option_string(mpv, name, value);
}

} // namespace

const char *MpvSession::userAgent()
{
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 Chrome/126.0 "
           "Safari/537.36";
}

double MpvSession::mpvVolumeFor(double linear)
{
    return 100.0 * std::cbrt(std::clamp(linear, 0.0, 1.0));
}

bool MpvSession::isPlayableAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return !parsed.host().isEmpty();
}

bool MpvSession::reachesTheEnd(double position, double duration)
{
    if (!std::isfinite(duration) || duration <= 0)
        return true;
    if (!std::isfinite(position))
        return false;
    return position >= duration - std::max(3.0, duration * 0.01);
}

quint64 MpvSession::coresMade()
{
    return g_coresMade.load();
}

quint64 MpvSession::renderContextsMade()
{
    return g_renderContextsMade.load();
}

MpvSession::VideoApi MpvSession::sceneGraphVideoApi()
{
    // Every window of a process draws with the same adaptation: a shown one tells for sure.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->isSceneGraphInitialized() || !quick->rendererInterface())
            continue;
        return quick->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                   ? VideoApi::Software
                   : VideoApi::OpenGL;
    }
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QMLSCENE_DEVICE");
    if (backend == QLatin1String("software"))
        return VideoApi::Software;
    // Qt Quick falls back to software where the platform has no OpenGL.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !QOpenGLContext::globalShareContext())
        return VideoApi::Software;
    return VideoApi::OpenGL;
}

MpvSession::MpvSession(Output output, QObject *parent)
    : MpvSession(output, output == Output::Video ? sceneGraphVideoApi() : VideoApi::OpenGL, parent)
{
}

MpvSession::MpvSession(Output output, VideoApi api, QObject *parent)
    : QObject(parent), m_output(output), m_videoApi(output == Output::Video ? api : VideoApi::OpenGL)
{
    // mpv refuses any numeric locale but "C" (a Qt application may have changed it).
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv) {
        qCWarning(quorlinPlayer, "mpv could not be created");
        return;
    }
    const bool headless = output != Output::Video;
    setOption(m_mpv, "vo", headless ? "null" : "libmpv");
    if (headless)
        setOption(m_mpv, "ao", "null");
    if (output == Output::Headless) {
        setOption(m_mpv, "untimed", "yes");
        setOption(m_mpv, "ao-null-untimed", "yes");
    }
    setOption(m_mpv, "user-agent", userAgent());
    setOption(m_mpv, "referrer", "");
    setOption(m_mpv, "http-header-fields", "");
    setOption(m_mpv, "cookies", "no");
    setOption(m_mpv, "keep-open", "yes");
    setOption(m_mpv, "idle", "yes");
    setOption(m_mpv, "ytdl", "no");
    setOption(m_mpv, "load-scripts", "no");
    setOption(m_mpv, "config", "no");
    setOption(m_mpv, "terminal", "no");
    setOption(m_mpv, "msg-level", "all=no");
    // A stalled stream fails after the client's own idle limit, not mpv's minute.
    setOption(m_mpv, "network-timeout",
              QByteArray::number(std::chrono::duration<double>(QuorlinClient::Timeouts{}.idle).count())
                  .constData());
    setOption(m_mpv, "tls-verify", "yes");
    setOption(m_mpv, "tls-ca-file", "/etc/ssl/certs/ca-certificates.crt");
    // The software renderer takes decoded frames in memory: a hardware decoder copies them
    // back.
    setOption(m_mpv, "hwdec", headless ? "no" : m_videoApi == VideoApi::Software ? "auto-copy-safe" : "auto-safe");
    // Without icy=0 ffmpeg's http layer adds an Icy-MetaData header to every request,
    // the playlist's segment requests included.
    setOption(m_mpv, "stream-lavf-o", "icy=0");
    setOption(m_mpv, "input-default-bindings", "no");
    setOption(m_mpv, "input-vo-keyboard", "no");
    setOption(m_mpv, "osc", "no");
    setOption(m_mpv, "osd-level", "0");
    setOption(m_mpv, "sub-auto", "no");
    setOption(m_mpv, "audio-file-auto", "no");
    setOption(m_mpv, "resume-playback", "no");
    setOption(m_mpv, "save-position-on-quit", "no");
    if (const int error = mpv_initialize(m_mpv); error < 0) {
        qCWarning(quorlinPlayer, "mpv could not start: %s", mpv_error_string(error));
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    g_coresMade.fetch_add(1);
    mpv_observe_property(m_mpv, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kDWidth, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, kDHeight, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, kSeeking, "seeking", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kDemuxHeight, "current-tracks/video/demux-h", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, kHwdecCurrent, "hwdec-current", MPV_FORMAT_STRING);
    mpv_observe_property(m_mpv, kIdleActive, "idle-active", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *ctx) {
            auto *self = static_cast<MpvSession *>(ctx);
            // Coalesce: one queued drain is enough for any number of events.
            if (!self->m_wakeQueued.exchange(true))
                QMetaObject::invokeMethod(self, &MpvSession::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MpvSession::~MpvSession()
{
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // The render context goes before the core it belongs to.
    m_render.reset();
    m_software.reset();
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

// Makes the drawing side of a video session on first use: the GL render host or the software
// one, whichever the session's windows draw with; counts it and forwards its frames.
template <typename Host>
Host *MpvSession::videoHost(std::unique_ptr<Host> &host, VideoApi api, const char *failure)
{
    if (!m_mpv || m_output != Output::Video || m_videoApi != api)
        return nullptr;
    if (!host) {
        host = std::make_unique<Host>(m_mpv);
        if (!host->start()) {
            qCWarning(quorlinPlayer, "%s", failure);
            host.reset();
            return nullptr;
        }
        g_renderContextsMade.fetch_add(1);
        connect(host.get(), &Host::frameReady, this, &MpvSession::videoFrameReady);
    }
    return host.get();
}

quorlin::MpvRenderHost *MpvSession::renderHost()
{
    return videoHost(m_render, VideoApi::OpenGL, "mpv render context could not start");
}

quorlin::MpvSoftwareHost *MpvSession::softwareHost()
{
    return videoHost(m_software, VideoApi::Software, "mpv software render context could not start");
}

bool MpvSession::startVideo()
{
    return m_videoApi == VideoApi::Software ? softwareHost() != nullptr : renderHost() != nullptr;
}

void MpvSession::videoFrameReady()
{
    emit frameRendered();
    if (!m_firstFrameSeen) {
        m_firstFrameSeen = true;
        emit firstFrame();
    }
}

std::shared_ptr<quorlin::MpvFrameStore> MpvSession::frameStore() const
{
    return m_render ? m_render->frameStore() : nullptr;
}

std::shared_ptr<quorlin::MpvSoftwareFrames> MpvSession::softwareFrames() const
{
    return m_software ? m_software->frames() : nullptr;
}

quint64 MpvSession::framesRendered() const
{
    if (m_software)
        return m_software->framesRendered();
    return m_render ? m_render->framesRendered() : 0;
}

quint64 MpvSession::load(const QString &url, double startSeconds)
{
    if (!m_mpv || !isPlayableAddress(url))
        return 0;
    // Frames have somewhere to go before the first one is decoded.
    if (m_output == Output::Video && !startVideo())
        return 0;
    const QByteArray address = url.toUtf8();
    // The start is a per-file option: mpv opens the stream at that point, with no decode from
    // the beginning and no second restart. It goes through its own argument, never into the
    // address.
    const bool withStart = std::isfinite(startSeconds) && startSeconds > 0;
    const QByteArray options =
        withStart ? "start=" + QByteArray::number(startSeconds, 'f', 3) : QByteArray();
    const char *args[] = {"loadfile", address.constData(), "replace",
                          withStart ? options.constData() : nullptr, nullptr};
    mpv_node result{};
    // pause carries over from the previous entry: a new stream always plays.
    m_wantPaused = false;
    setFlag("pause", false);
    if (const int error = mpv_command_ret(m_mpv, args, &result); error < 0) {
        qCWarning(quorlinPlayer, "mpv refused the file: %s", mpv_error_string(error));
        return 0;
    }
    quint64 entry = 0;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry = quint64(result.u.list->values[i].u.int64);
        }
    }
    mpv_free_node_contents(&result);
    m_entry = entry;
    m_started = false;
    m_seekPending = false;
    m_startAt = withStart ? startSeconds : 0;
    m_position = m_startAt;
    m_duration = 0;
    m_loaded = false;
    m_fileLoaded = false;
    m_restarted = false;
    m_durationKnown = false;
    m_heightKnown = false;
    m_demuxHeight = 0;
    m_holdEnd = false;
    m_trimPlaylist = false;
    m_endReported = false;
    m_atEnd = false;
    m_lastTickSlot = -1;
    m_firstFrameSeen = false;
    // The stream before is replaced: its last picture does not stay under the new one's
    // buffering.
    clearPicture();
    return entry;
}

void MpvSession::stop()
{
    if (!m_mpv)
        return;
    m_wantPaused = true;
    setFlag("pause", true);
    const char *args[] = {"stop", nullptr};
    mpv_command(m_mpv, args);
    m_entry = 0;
    m_started = false;
    m_loaded = false;
}

void MpvSession::resetForNextPlay()
{
    if (!m_mpv)
        return;
    if (m_entry != 0)
        stop();
    // Synchronous, in order, before the next loadfile: nothing of the last play carries over.
    m_wantPaused = false;
    setFlag("pause", false);
    setFlag("mute", false);
    double speed = 1;
    mpv_set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &speed);
    double volume = 100;
    mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &volume);
    for (const char *track : {"aid", "vid", "sid"})
        mpv_set_property_string(m_mpv, track, "auto");
    mpv_set_property_string(m_mpv, "start", "none");
    mpv_set_property_string(m_mpv, "loop-file", "no");
    mpv_set_property_string(m_mpv, "loop-playlist", "no");
    mpv_set_property_string(m_mpv, "ab-loop-a", "no");
    mpv_set_property_string(m_mpv, "ab-loop-b", "no");
    m_speed = 1;
    m_volume = 100;
    m_entry = 0;
    m_started = false;
    m_fileLoaded = false;
    m_loaded = false;
    m_restarted = false;
    m_durationKnown = false;
    m_heightKnown = false;
    m_demuxHeight = 0;
    m_startAt = 0;
    m_holdEnd = false;
    m_trimPlaylist = false;
    m_endReported = false;
    m_atEnd = false;
    // A seek of the last play that has not landed never lands for this one: its reply and
    // restart carry an older serial or come before the next file starts.
    m_seekPending = false;
    m_seekQueued = false;
    m_seekAnnounced = false;
    m_reportsSinceReply = 0;
    m_position = 0;
    m_duration = 0;
    m_lastTickSlot = -1;
    m_firstFrameSeen = false;
    if (m_videoWidth != 0 || m_videoHeight != 0) {
        m_videoWidth = 0;
        m_videoHeight = 0;
        emit videoSizeChanged();
    }
    // The next screen opens on black, not on the last picture of the file before.
    if (m_render)
        m_render->setVideoSize(0, 0);
    if (m_software)
        m_software->setVideoSize(0, 0);
    clearPicture();
}

void MpvSession::clearPicture()
{
    if (!m_render && !m_software)
        return;
    if (m_render)
        m_render->frameStore()->clear();
    if (m_software)
        m_software->frames()->clear();
    emit pictureCleared();
}

void MpvSession::play()
{
    m_wantPaused = false;
    setFlag("pause", false);
}

void MpvSession::pause()
{
    m_wantPaused = true;
    setFlag("pause", true);
}

void MpvSession::seekExact(double seconds)
{
    if (!m_mpv || !std::isfinite(seconds))
        return;
    // The reported position jumps to the target at once, as the player's own clock does.
    m_position = std::max(seconds, 0.0);
    m_lastTickSlot = -1;
    m_seekPending = true;
    m_seekQueued = false;
    m_seekAnnounced = false;
    m_reportsSinceReply = 0;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char *args[] = {"seek", target.constData(), "absolute+exact", nullptr};
    mpv_command_async(m_mpv, ++m_seekSerial, args);
}

void MpvSession::setVolume(float volume01)
{
    if (!m_mpv)
        return;
    // mpv's volume is cubic (gain = (volume / 100)^3): the cube root keeps the model's linear
    // scale linear in gain, so 0.5 plays at half the gain.
    const double linear = std::isfinite(volume01) ? std::clamp(double(volume01), 0.0, 1.0) : 1.0;
    double v = mpvVolumeFor(linear);
    m_volume = v;
    mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MpvSession::setSpeed(float speed)
{
    if (!m_mpv || !std::isfinite(speed) || speed <= 0)
        return;
    double s = speed;
    m_speed = s;
    mpv_set_property_async(m_mpv, 0, "speed", MPV_FORMAT_DOUBLE, &s);
}

void MpvSession::setFlag(const char *name, bool value)
{
    if (!m_mpv)
        return;
    int flag = value ? 1 : 0;
    if (std::strcmp(name, "pause") == 0)
        m_paused = value;
    mpv_set_property(m_mpv, name, MPV_FORMAT_FLAG, &flag);
}

MpvSession::TimeControl MpvSession::timeControl() const
{
    if (m_paused)
        return TimeControl::Paused;
    if (!m_loaded || m_pausedForCache || m_coreIdle || m_seeking)
        return TimeControl::Waiting;
    return TimeControl::Playing;
}

void MpvSession::drainEvents()
{
    m_wakeQueued.store(false);
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvSession::maybeReady()
{
    // Ready once the entry is loaded and its duration and picture height are observed; a
    // stream without one of them (live, sound only) is ready when it starts playing.
    if (m_entry == 0 || !m_fileLoaded || m_loaded)
        return;
    if (!(m_durationKnown && m_heightKnown) && !m_restarted)
        return;
    m_loaded = true;
    if (m_startAt > 0 && m_duration > 0 && m_startAt >= m_duration) {
        // A start past the end plays from the beginning.
        m_holdEnd = true;
        seekExact(0);
    }
    emit ready(m_duration, m_demuxHeight);
    emitTick();
}

void MpvSession::emitTick()
{
    emit tick(m_position);
}

void MpvSession::fail(const char *reason)
{
    const double reached = m_loaded ? m_position : 0.0;
    m_entry = 0;
    m_loaded = false;
    emit failed(QString::fromUtf8(reason), reached);
}

void MpvSession::reportEnd()
{
    if (m_endReported || m_holdEnd || m_entry == 0)
        return;
    m_endReported = true;
    if (!m_loaded) {
        qCWarning(quorlinPlayer, "the stream ended before it played");
        fail("the stream ended before it played");
        return;
    }
    // Where playing stopped now, not the last position reported on the way there.
    double t = 0;
    if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0 && std::isfinite(t) && t >= 0
        && !m_seekPending)
        m_position = t;
    if (!reachesTheEnd(m_position, m_duration)) {
        qCWarning(quorlinPlayer, "the stream broke off at %.1f s of %.1f s", m_position, m_duration);
        emitTick();
        fail("the stream broke off");
        return;
    }
    emit ended();
}

void MpvSession::followPlaylist(quint64 firstInserted, int count)
{
    // Only an http or https entry plays on; the rest of a playlist is never reached (one
    // episode is one stream).
    QString address;
    mpv_node list{};
    if (count > 0 && mpv_get_property(m_mpv, "playlist", MPV_FORMAT_NODE, &list) >= 0) {
        if (list.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < list.u.list->num; ++i) {
                const mpv_node &entry = list.u.list->values[i];
                if (entry.format != MPV_FORMAT_NODE_MAP)
                    continue;
                qint64 id = 0;
                QString filename;
                for (int k = 0; k < entry.u.list->num; ++k) {
                    const char *key = entry.u.list->keys[k];
                    const mpv_node &v = entry.u.list->values[k];
                    if (std::strcmp(key, "id") == 0 && v.format == MPV_FORMAT_INT64)
                        id = v.u.int64;
                    else if (std::strcmp(key, "filename") == 0 && v.format == MPV_FORMAT_STRING)
                        filename = QString::fromUtf8(v.u.string);
                }
                if (quint64(id) == firstInserted)
                    address = filename;
            }
        }
        mpv_free_node_contents(&list);
    }
    if (!isPlayableAddress(address)) {
        qCWarning(quorlinPlayer, "the stream is a playlist without a playable entry");
        const char *args[] = {"stop", nullptr};
        mpv_command(m_mpv, args);
        fail("the playlist has no playable entry");
        return;
    }
    // The inserted entry is the current one from here on; its start comes next, and then the
    // entries after it go.
    m_entry = firstInserted;
    m_trimPlaylist = count > 1;
    m_started = false;
    m_fileLoaded = false;
    m_loaded = false;
    m_restarted = false;
    m_durationKnown = false;
    m_heightKnown = false;
}

void MpvSession::handleEvent(const mpv_event &event)
{
    // Property changes come many times a second and are left out; no event line holds an address.
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE)
        qCDebug(quorlinPlayer, "mpv event %s%s%s", mpv_event_name(event.event_id), event.error < 0 ? ": " : "",
                event.error < 0 ? mpv_error_string(event.error) : "");
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        // From here on the core's events and properties describe the entry loadfile returned;
        // anything before belongs to the entry it replaced.
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (!start || m_entry == 0 || quint64(start->playlist_entry_id) != m_entry)
            break;
        m_started = true;
        if (m_trimPlaylist) {
            m_trimPlaylist = false;
            const char *args[] = {"playlist-clear", nullptr};
            mpv_command(m_mpv, args);
        }
        m_position = m_startAt;
        m_duration = 0;
        m_durationKnown = false;
        m_heightKnown = false;
        m_lastTickSlot = -1;
        break;
    }
    case MPV_EVENT_FILE_LOADED: {
        // FILE_LOADED carries no entry id: only the one after the current entry's start counts.
        if (m_entry == 0 || !m_started || m_fileLoaded)
            break;
        m_fileLoaded = true;
        maybeReady();
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (!end || m_entry == 0 || quint64(end->playlist_entry_id) != m_entry)
            break;
        // A replaced entry never gets here (its id is no longer the current one).
        if (end->reason == MPV_END_FILE_REASON_REDIRECT) {
            followPlaylist(quint64(end->playlist_insert_id), end->playlist_insert_num_entries);
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            qCWarning(quorlinPlayer, "mpv could not play the file: %s", mpv_error_string(end->error));
            fail(mpv_error_string(end->error));
        } else if (end->reason == MPV_END_FILE_REASON_EOF) {
            reportEnd();
        } else if (!m_endReported) {
            // Stopped by mpv itself, not by a load or stop of ours.
            fail("mpv stopped the file");
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        // The latest seek is queued in the core: the next restart is its landing.
        if (m_seekPending && event.reply_userdata == m_seekSerial) {
            m_seekQueued = event.error >= 0;
            m_seekPending = event.error >= 0; // a refused seek moves nothing
        }
        break;
    case MPV_EVENT_SEEK:
        // The core has started the queued seek (a seek it drops never gets here).
        if (m_seekPending && m_seekQueued)
            m_seekAnnounced = true;
        break;
    case MPV_EVENT_PLAYBACK_RESTART: {
        if (m_entry != 0 && m_fileLoaded && !m_restarted) {
            m_restarted = true;
            maybeReady();
        }
        // A seek (or the start) completed: the position jumped.
        if (m_seekPending && m_seekQueued) {
            if (m_holdEnd) {
                // Back at the beginning after a start past the end: the end the core reached
                // there was not the stream's, and the pause it set is undone.
                m_holdEnd = false;
                setFlag("pause", m_wantPaused);
            }
            m_seekPending = false;
            m_seekQueued = false;
            double t = 0;
            if (mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0 && std::isfinite(t)
                && t >= 0)
                m_position = t;
        }
        if (m_entry != 0 && m_loaded)
            emitTick();
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *prop = static_cast<const mpv_event_property *>(event.data);
        const bool hasFlag = prop->format == MPV_FORMAT_FLAG && prop->data;
        const bool flag = hasFlag && *static_cast<int *>(prop->data) != 0;
        switch (event.reply_userdata) {
        case kHwdecCurrent: {
            // Which decoder the video got: a hardware one, or "no" when mpv fell back to
            // software (no driver, no interop with the window system's GL).
            const QString now = prop->format == MPV_FORMAT_STRING && prop->data
                                    ? QString::fromUtf8(*static_cast<const char **>(prop->data))
                                    : QString();
            if (now != m_hwdecCurrent) {
                m_hwdecCurrent = now;
                if (!now.isEmpty())
                    qCInfo(quorlinPlayer, "video decoder: %s",
                           now == QLatin1String("no") ? "software" : qPrintable(now));
            }
            break;
        }
        case kPause: {
            if (!hasFlag)
                break;
            const bool changed = flag != m_paused;
            m_paused = flag;
            if (changed && m_loaded)
                emitTick();
            break;
        }
        case kPausedForCache:
            if (hasFlag && flag != m_pausedForCache) {
                m_pausedForCache = flag;
                if (m_loaded)
                    emitTick();
            }
            break;
        case kCoreIdle:
            if (hasFlag && flag != m_coreIdle) {
                m_coreIdle = flag;
                if (m_loaded)
                    emitTick();
            }
            break;
        case kSeeking:
            if (hasFlag) {
                m_seeking = flag;
                if (flag && m_seekPending && m_seekQueued)
                    m_seekAnnounced = true;
            }
            break;
        case kTimePos: {
            if (prop->format != MPV_FORMAT_DOUBLE || !prop->data)
                break;
            const double t = *static_cast<double *>(prop->data);
            // Positions from before the current entry started, or from before a seek landed,
            // are stale.
            if (!std::isfinite(t) || t < 0 || !m_started)
                break;
            // Until an entry opened at a start position has started playing, positions are the
            // core's way there, not where the stream is.
            if (m_startAt > 0 && !m_restarted)
                break;
            if (m_seekPending) {
                // A seek the core drops (a stream it cannot seek) is never announced and never
                // lands: once mpv goes on reporting positions without seeking, the seek is
                // over and the position is the stream's own again. One report may still come
                // from the turn between the command's reply and the seek's start.
                if (!m_seekQueued || m_seekAnnounced || m_seeking || ++m_reportsSinceReply < 2)
                    break;
                m_seekPending = false;
                m_seekQueued = false;
                m_position = t;
                m_lastTickSlot = qint64(std::floor(t / kTickInterval));
                if (m_loaded)
                    emitTick(); // the position is back where the stream is
                break;
            }
            m_position = t;
            if (!m_loaded)
                break;
            // One tick for each 0.5 s boundary of media time the position moved across.
            const qint64 slot = qint64(std::floor(t / kTickInterval));
            if (m_lastTickSlot < 0 || slot < m_lastTickSlot || slot - m_lastTickSlot > 4) {
                if (m_lastTickSlot >= 0 && slot != m_lastTickSlot)
                    emitTick(); // a jump
            } else {
                for (qint64 s = m_lastTickSlot; s < slot; ++s)
                    emitTick();
            }
            m_lastTickSlot = slot;
            break;
        }
        case kDuration:
            if (m_started && prop->format == MPV_FORMAT_DOUBLE && prop->data) {
                const double d = *static_cast<double *>(prop->data);
                if (std::isfinite(d) && d > 0) {
                    const bool changed = d != m_duration;
                    m_duration = d;
                    m_durationKnown = true;
                    if (m_loaded && changed)
                        emit formatChanged(m_duration, m_demuxHeight);
                    maybeReady();
                }
            }
            break;
        case kDemuxHeight:
            if (m_started && prop->format == MPV_FORMAT_INT64 && prop->data) {
                const int h = int(std::max<int64_t>(0, *static_cast<int64_t *>(prop->data)));
                const bool changed = h != m_demuxHeight;
                m_demuxHeight = h;
                m_heightKnown = true;
                if (m_loaded && changed)
                    emit formatChanged(m_duration, m_demuxHeight);
                maybeReady();
            }
            break;
        case kEofReached:
            // Arriving at the end, or leaving it by a seek, stops or starts the playing.
            if ((flag && m_entry != 0 && m_loaded) != m_atEnd) {
                m_atEnd = !m_atEnd;
                emitTick();
            }
            if (flag && m_entry != 0 && m_loaded)
                reportEnd();
            break;
        case kIdleActive:
            // Idle while an entry of ours is under way: it ended without playing (the core
            // reports that idle state only after the entry's start).
            if (flag && m_entry != 0 && m_started && !m_endReported) {
                qCWarning(quorlinPlayer, "mpv went idle without playing the stream");
                fail("mpv went idle without playing the stream");
            }
            break;
        case kDWidth:
        case kDHeight: {
            if (prop->format != MPV_FORMAT_INT64 || !prop->data)
                break;
            const int v = int(*static_cast<int64_t *>(prop->data));
            int &field = event.reply_userdata == kDWidth ? m_videoWidth : m_videoHeight;
            if (field != v) {
                field = v;
                if (m_render)
                    m_render->setVideoSize(m_videoWidth, m_videoHeight);
                if (m_software)
                    m_software->setVideoSize(m_videoWidth, m_videoHeight);
                emit videoSizeChanged();
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}
