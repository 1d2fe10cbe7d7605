// Press play -> first picture on screen, and CPU per shown frame and resident memory while
// playing 1080p, for the player (session, render host, video surface in a Qt Quick window) and
// three baselines run in the same process, on the same display, the same addresses and window
// size; and CPU while the player screen shows the buffering panel over a stalled stream,
// beside the same screen paused on the same stream (both with the controls up, as they stay
// while nothing plays):
//   (a) libmpv drawing its own window (vo=gpu, gpu-sw=yes, hwdec=no, the player's other
//       options); its window is made (idle=yes, force-window=yes) before the clock starts;
//   (b) a minimal libmpv render-API program drawing into a bare Qt Quick window;
//   (c) libmpv with vo=null: decode only, nothing is drawn.
// "cold" is the first loadfile of a newly made core (and window), "warm" the next loadfile of
// the same core: for the player, the core its screens borrow from the run's warm ones, given
// back by an earlier play and lent again. The player's clock and (b)'s stop at the swap of the first window frame that
// holds the picture; mpv's at its first PLAYBACK_RESTART. llvmpipe gets the same thread count
// everywhere (LP_NUM_THREADS, 4 unless set). Media are made with ffmpeg at start and served
// from 127.0.0.1.
//
// The 1080p play also runs with Qt Quick's software adaptation (no OpenGL: mpv's software
// renderer draws each frame into memory at the window's size). A process draws with one
// adaptation only, so that case runs in a child process of the same run, started with
// QT_QUICK_BACKEND=software on the same media, display and window size; its figures are
// printed beside the OpenGL player's.

#include "AppState.h"
#include "BenchSmoke.h"
#include "CinemaVideoSurface.h"
#include "LocalStore.h"
#include "MacRoute.h"
#include "MpvSession.h"
#include "MpvSessionPool.h"
#include "PlayerView.h"
#include "QuorlinClient.h"
#include "QuorlinMacApp.h"
#include "TestHttpServer.h"
#include "TokenStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Odd, for a median; enough that an occasional stall of the loopback server (about 0.1 s,
// seen in every variant alike) does not become the figure.
constexpr int kFirstFrameRuns = 11;
const double kPlaySeconds = quorlin::bench::sized(20.0, 2.0);
// Short of the stream's 18 s network time-out, which ends a stall in the failure panel.
const double kWaitingSeconds = quorlin::bench::sized(8.0, 2.0);

// These point at locals of main(), which sets them before the benchmarks run, so surface() and
// address() must not be called earlier.
quorlin::test::TestHttpServer *g_server = nullptr;
QQuickView *g_view = nullptr;
// Results by key, such as "player_cold_hls" in seconds or "cpu_own" in percent. record() and
// report1080p() write them and the tables at the end of main() read them, so a key has to be spelt
// the same in both places.
std::map<std::string, double> g_results;

bool ffmpeg(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // Waits up to ten minutes. A program that cannot start, a timeout and a non-zero exit code all
    // come back as false.
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

bool makeClip(const QString &dir, const QString &name, const QString &size, int seconds)
{
    // The directory has to exist first, because ffmpeg does not create it for its output file.
    QDir().mkpath(dir + "/" + name);
    // At 25 frames a second, "-g 25" puts a keyframe at least once a second. The HLS step copies
    // the stream without encoding it again and can cut only at keyframes, so this spacing is what
    // allows its 2 s segments: the 8 s clip gives about four. Both addresses therefore serve the
    // same encoded pictures.
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000", "-t", QString::number(seconds),
                   "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p",
                   "-c:a", "aac", "-movflags", "+faststart", name + "/clip.mp4"},
                  dir)
           && ffmpeg({"-i", name + "/clip.mp4", "-c", "copy", "-f", "hls", "-hls_time", "2",
                      "-hls_playlist_type", "vod", "-hls_segment_filename",
                      name + "/seg%03d.ts", name + "/index.m3u8"},
                     dir);
}

double cpuSeconds()
{
    // RUSAGE_SELF adds up all threads of the process, so decoding, rendering and Qt's own work are
    // counted together, user and system time alike. For example, 2.3 s user and 0.2 s system give
    // 2.5. Callers subtract two readings.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rssMiB()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages: 25600 pages of 4096 bytes are 100
    // MiB. An unreadable or short file gives 0.
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values, and an empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

CinemaVideoSurface *surface()
{
    // Finds the item by the objectName set in kScene; the two strings must stay equal.
    return g_view->rootObject()->findChild<CinemaVideoSurface *>("surface");
}

QString address(const std::string &kind, const char *clip)
{
    // With kind "hls" and clip "c720" the path is /media/c720/index.m3u8; any other kind gets the
    // MP4. The directory layout is the one makeClip() writes under the served root.
    return g_server->baseUrl(QStringLiteral("/media/") + clip
                             + (kind == "hls" ? "/index.m3u8" : "/clip.mp4"));
}

// The options of the player's own core that bear on opening and decoding a stream.
void commonOptions(mpv_handle *mpv)
{
    // Callers apply these between mpv_create() and mpv_initialize(), since options such as config
    // and load-scripts matter during initialization. idle=yes keeps the core alive after "stop",
    // which the warm runs rely on when they load into the same core again. hwdec=no keeps decoding
    // on the CPU, where cpuSeconds() sees it.
    for (auto [k, v] : {std::pair{"config", "no"}, {"ytdl", "no"}, {"load-scripts", "no"},
                        {"terminal", "no"}, {"msg-level", "all=no"}, {"keep-open", "yes"},
                        {"idle", "yes"}, {"stream-lavf-o", "icy=0"}, {"cookies", "no"},
                        {"input-default-bindings", "no"}, {"osc", "no"}, {"osd-level", "0"},
                        {"sub-auto", "no"}, {"audio-file-auto", "no"}, {"hwdec", "no"}})
        mpv_set_option_string(mpv, k, v);
    mpv_set_option_string(mpv, "user-agent", MpvSession::userAgent());
}

enum class Baseline { OwnWindow, DecodeOnly };

mpv_handle *baselineMpv(Baseline kind)
{
    // mpv_create() refuses to make a core unless LC_NUMERIC is "C", and a Qt application may have
    // switched the locale to the user's.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    commonOptions(mpv);
    if (kind == Baseline::OwnWindow) {
        mpv_set_option_string(mpv, "vo", "gpu");
        // Without this, vo=gpu turns down software OpenGL renderers such as llvmpipe.
        mpv_set_option_string(mpv, "gpu-sw", "yes");
        mpv_set_option_string(mpv, "force-window", "yes");
        mpv_set_option_string(mpv, "geometry", "1280x720");
        mpv_set_option_string(mpv, "autofit", "1280x720");
    } else {
        mpv_set_option_string(mpv, "vo", "null");
    }
    mpv_initialize(mpv);
    return mpv;
}

// Waits until mpv's own window is up (idle, force-window), so it is not made on the clock.
void waitWindow(mpv_handle *mpv)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        // A failed read counts as "not yet", and the loop gives up after 5 s. Waiting on events
        // serves as the pause and also empties the queue before the clock starts.
        int configured = 0;
        if (mpv_get_property(mpv, "vo-configured", MPV_FORMAT_FLAG, &configured) >= 0 && configured)
            break;
        mpv_wait_event(mpv, 0.05);
    }
    // The window is mapped and drawn once.
    const qint64 until = t.elapsed() + 300;
    while (t.elapsed() < until)
        mpv_wait_event(mpv, 0.05);
}

// The first PLAYBACK_RESTART of the entry: its first frame is out.
bool waitPlaybackStart(mpv_handle *mpv, double timeoutS)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutS * 1000) {
        // On a timeout mpv_wait_event() returns an event with the id NONE, not a null pointer, so
        // the id can be read straight away. The 50 ms limit lets the loop check its own deadline.
        mpv_event *e = mpv_wait_event(mpv, 0.05);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
            return true;
        // Only an end caused by an error gives up early. Other reasons, such as an entry ended by
        // "stop", do not mean that the new load failed, so the wait goes on.
        if (e->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<mpv_event_end_file *>(e->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                return false;
        }
    }
    return false;
}

void stopAndSettle(mpv_handle *mpv)
{
    // Empties the event queue for 300 ms after the stop, so that a late event of the old entry is
    // not taken for the start of the next one by waitPlaybackStart(). The core itself stays up
    // because of idle=yes.
    const char *stop[] = {"stop", nullptr};
    mpv_command(mpv, stop);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        mpv_wait_event(mpv, 0.05);
}

// ---- (b): a minimal render-API program in a bare Qt Quick window -------------------------

class BareRenderWindow
{
public:
    BareRenderWindow()
    {
        std::setlocale(LC_NUMERIC, "C");
        m_mpv = mpv_create();
        commonOptions(m_mpv);
        mpv_set_option_string(m_mpv, "vo", "libmpv");
        mpv_initialize(m_mpv);
        m_window->setColor(Qt::black);
        m_window->resize(kWidth, kHeight);
        // Qt emits these signals on the thread that renders, which may not be the GUI thread.
        // Direct connections run the handlers there and then, with the OpenGL context current and
        // at the right point of the frame; a queued call would come too late and on the wrong
        // thread.
        QObject::connect(m_window.get(), &QQuickWindow::beforeRenderPassRecording, m_window.get(),
                         [this] { draw(); }, Qt::DirectConnection);
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
                         [this] { swapped(); }, Qt::DirectConnection);
        QObject::connect(m_window.get(), &QQuickWindow::sceneGraphInvalidated, m_window.get(),
                         [this] { freeRender(); }, Qt::DirectConnection);
        // Showing the window causes the first frame, and draw() makes the render context in it.
        // The constructor waits for that, because with vo=libmpv a file loaded before the context
        // exists has no video output to go to.
        m_window->show();
        (void)QTest::qWaitForWindowExposed(m_window.get());
        (void)QTest::qWaitFor([this] { return m_render.load() != nullptr; }, 5000);
        QTest::qWait(200);
    }

    ~BareRenderWindow()
    {
        // The render context goes on the render thread, before its core.
        m_window.reset();
        // freeRender() has normally cleared the pointer while the window was being destroyed. If
        // it is still set, the core is left alone, since mpv requires the render context to be
        // freed before its core is destroyed.
        if (m_render.load())
            std::fprintf(stderr, "the render context outlived its window\n");
        else
            mpv_terminate_destroy(m_mpv);
    }

    mpv_handle *mpv() const { return m_mpv; }

    // Loads the address and returns seconds to the swap of the first frame with the picture.
    double firstPicture(const QByteArray &url)
    {
        // Resets the mark and arms swapped(), which stores the time of the next swap that shows a
        // new picture. This lets one object be timed twice, as the warm run does. No picture
        // within 20 s gives -1.
        m_shownAt.store(-1);
        m_waitingFirst.store(true);
        m_clock.start();
        const char *args[] = {"loadfile", url.constData(), nullptr};
        mpv_command(m_mpv, args);
        (void)QTest::qWaitFor([this] { return m_shownAt.load() >= 0; }, 20000);
        return m_shownAt.load() < 0 ? -1 : m_shownAt.load() / 1e9;
    }

    quint64 framesShown() const { return m_frames.load(); }

private:
    void draw()
    {
        if (!m_render.load()) {
            mpv_opengl_init_params gl{[](void *, const char *name) -> void * {
                                          return reinterpret_cast<void *>(
                                              QOpenGLContext::currentContext()->getProcAddress(name));
                                      },
                                      nullptr};
            mpv_render_param params[] = {
                {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            mpv_render_context *rc = nullptr;
            if (mpv_render_context_create(&rc, m_mpv, params) < 0)
                return;
            mpv_render_context_set_update_callback(
                rc,
                [](void *ctx) {
                    QMetaObject::invokeMethod(static_cast<QQuickWindow *>(ctx), "update",
                                              Qt::QueuedConnection);
                },
                m_win);
            m_render.store(rc);
        }
        mpv_render_context *rc = m_render.load();
        const uint64_t flags = mpv_render_context_update(rc);
        mpv_render_frame_info info{};
        const bool picture = (flags & MPV_RENDER_UPDATE_FRAME)
                             && mpv_render_context_get_info(rc, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info}) >= 0
                             && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                             && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
        m_win->beginExternalCommands();
        const QSize size = m_win->size() * m_win->devicePixelRatio();
        mpv_opengl_fbo fbo{int(QOpenGLContext::currentContext()->defaultFramebufferObject()),
                           size.width(), size.height(), 0};
        int flip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(rc, params);
        m_win->endExternalCommands();
        if (picture)
            m_pictureDrawn = true;
    }

    void swapped()
    {
        if (mpv_render_context *rc = m_render.load())
            mpv_render_context_report_swap(rc);
        // draw() only marks the picture as drawn; it counts as shown here, once the frame that
        // holds it has been swapped. Clearing the mark makes one picture count once.
        if (!m_pictureDrawn)
            return;
        m_pictureDrawn = false;
        m_frames.fetch_add(1);
        // The exchange lets only the first such swap after firstPicture() store a time; later ones
        // just raise m_frames.
        if (m_waitingFirst.exchange(false))
            m_shownAt.store(m_clock.nsecsElapsed());
    }

    void freeRender()
    {
        // The exchange empties the pointer before freeing, so a second signal does nothing and the
        // destructor can tell that the context is gone.
        if (mpv_render_context *rc = m_render.exchange(nullptr))
            mpv_render_context_free(rc);
    }

    mpv_handle *m_mpv = nullptr;
    std::unique_ptr<QQuickWindow> m_window = std::make_unique<QQuickWindow>();
    // For the render thread, which may still draw while the window is being deleted (the
    // unique_ptr is already empty then).
    QQuickWindow *const m_win = m_window.get();
    std::atomic<mpv_render_context *> m_render{nullptr};
    bool m_pictureDrawn = false;
    std::atomic<quint64> m_frames{0};
    std::atomic<bool> m_waitingFirst{false};
    std::atomic<qint64> m_shownAt{-1};
    QElapsedTimer m_clock;
};

// ---- first frame ------------------------------------------------------------------------

// Seconds from load to the swap of the first window frame that holds the picture.
double playerFirstPicture(MpvSession *session, const QString &url)
{
    CinemaVideoSurface *s = surface();
    const quint64 before = s->framesShown();
    qint64 shownAt = -1;
    const qint64 start = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    // The GUI thread waits in an event loop, as the application's does: QTest::qWaitFor sleeps
    // 10 ms between its rounds of events, and the player's frame takes two trips through the
    // GUI thread (the render host's signal, then the window's sync), which would each wait for
    // the next round. mpv's own window, (a), waits for nothing on this thread.
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QMetaObject::Connection c = QObject::connect(s, &CinemaVideoSurface::framesShownChanged, &loop, [&] {
        if (shownAt < 0 && s->framesShown() > before) {
            shownAt = s->lastShownAt() - start;
            loop.quit();
        }
    });
    session->load(url);
    if (shownAt < 0)
        loop.exec();
    QObject::disconnect(c);
    return shownAt < 0 ? -1 : shownAt / 1e9;
}

void record(benchmark::State &state, const std::string &key, const std::vector<double> &all)
{
    const double m = median(all);
    // The map keeps seconds and the counter shows milliseconds: 0.18 is reported as 180.
    g_results[key] = m;
    state.counters["median_ms"] = m * 1e3;
}

void firstFramePlayer(benchmark::State &state, std::string kind, bool warm)
{
    const QString url = address(kind, "c720");
    std::vector<double> all;
    // The player's screens borrow their core from the run's warm ones: cold, the core is new
    // (the first play of a run); warm, it is the one an earlier play of the run made, with its
    // render context and shaders, given back and lent again (reset for the next play).
    MpvSessionPool kept;
    if (warm) {
        MpvSession *session = kept.lend(MpvSession::Output::Video);
        session->renderHost();
        surface()->setSession(session);
        QTest::qWait(200);
        if (playerFirstPicture(session, url) < 0)
            state.SkipWithError("no picture on screen");
        surface()->setSession(nullptr);
        kept.giveBack(session);
        QTest::qWait(300);
    }
    for (auto _ : state) {
        MpvSessionPool fresh;
        MpvSessionPool &pool = warm ? kept : fresh;
        MpvSession *session = pool.lend(MpvSession::Output::Video);
        // As the player screen does when it is shown, while the address is being resolved.
        session->renderHost();
        surface()->setSession(session);
        QTest::qWait(200);
        const double secs = playerFirstPicture(session, url);
        state.SetIterationTime(std::max(secs, 0.0));
        all.push_back(secs);
        if (secs < 0)
            state.SkipWithError("no picture on screen");
        surface()->setSession(nullptr);
        pool.giveBack(session);
        QTest::qWait(300);
    }
    record(state, std::string("player_") + (warm ? "warm_" : "cold_") + kind, all);
}

void firstFrameBareRender(benchmark::State &state, std::string kind, bool warm)
{
    const QByteArray url = address(kind, "c720").toUtf8();
    // Hides the player's window while the baseline has its own on screen. It is shown and exposed
    // again afterwards, because the player's benchmarks need it to draw.
    g_view->hide();
    std::vector<double> all;
    for (auto _ : state) {
        BareRenderWindow w;
        double secs = w.firstPicture(url);
        if (warm && secs > 0) {
            stopAndSettle(w.mpv());
            // stopAndSettle() does not run Qt's event loop, so update requests posted by mpv
            // meanwhile are handled here, before the window is armed for the second load.
            QTest::qWait(100);
            secs = w.firstPicture(url);
        }
        state.SetIterationTime(std::max(secs, 0.0));
        all.push_back(secs);
        if (secs < 0)
            state.SkipWithError("no picture on screen");
    }
    g_view->show();
    (void)QTest::qWaitForWindowExposed(g_view);
    record(state, std::string("bare_") + (warm ? "warm_" : "cold_") + kind, all);
}

void firstFrameMpv(benchmark::State &state, std::string kind, Baseline baseline, bool warm)
{
    const QByteArray url = address(kind, "c720").toUtf8();
    if (baseline == Baseline::OwnWindow)
        g_view->hide();
    std::vector<double> all;
    for (auto _ : state) {
        mpv_handle *mpv = baselineMpv(baseline);
        if (baseline == Baseline::OwnWindow)
            waitWindow(mpv);
        const char *args[] = {"loadfile", url.constData(), nullptr};
        QElapsedTimer t;
        t.start();
        mpv_command(mpv, args);
        bool ok = waitPlaybackStart(mpv, 20);
        double secs = t.nsecsElapsed() / 1e9;
        if (warm && ok) {
            stopAndSettle(mpv);
            t.start();
            mpv_command(mpv, args);
            ok = waitPlaybackStart(mpv, 20);
            secs = t.nsecsElapsed() / 1e9;
        }
        state.SetIterationTime(secs);
        // Here secs holds the elapsed time even after a failure, so -1 is stored instead, the mark
        // the other first-picture benchmarks use.
        all.push_back(ok ? secs : -1);
        if (!ok)
            state.SkipWithError("mpv did not start");
        mpv_terminate_destroy(mpv);
    }
    if (baseline == Baseline::OwnWindow) {
        g_view->show();
        (void)QTest::qWaitForWindowExposed(g_view);
    }
    record(state,
           std::string(baseline == Baseline::OwnWindow ? "own_" : "null_") + (warm ? "warm_" : "cold_")
               + kind,
           all);
}

// ---- 1080p playing ----------------------------------------------------------------------

struct Frames
{
    double decoded = 0;
    double dropped = 0;
};

Frames mpvFrames(mpv_handle *mpv)
{
    // Start at 0, so a property that cannot be read counts as nothing. The values are running
    // totals; callers take the difference of two readings.
    int64_t est = 0, drop = 0, decDrop = 0;
    mpv_get_property(mpv, "estimated-frame-number", MPV_FORMAT_INT64, &est);
    mpv_get_property(mpv, "frame-drop-count", MPV_FORMAT_INT64, &drop);
    mpv_get_property(mpv, "decoder-frame-drop-count", MPV_FORMAT_INT64, &decDrop);
    return {double(est), double(drop + decDrop)};
}

void report1080p(benchmark::State &state, const std::string &key, double wall, double cpu,
                 double shown, double decoded, double rssGrowth)
{
    state.SetIterationTime(wall);
    // 100 means one core fully used: 30 s of CPU over 20 s of wall time is 150 %. With 500 frames
    // shown in that time, the cost is 60 ms a frame. With none shown, the cost is given as 0 to
    // avoid dividing by zero.
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["cpu_ms_per_shown_frame"] = shown > 0 ? 1e3 * cpu / shown : 0;
    state.counters["frames_shown"] = shown;
    state.counters["frames_decoded"] = decoded;
    state.counters["rss_growth_MiB"] = rssGrowth;
    g_results["cpu_" + key] = 100.0 * cpu / wall;
    g_results["cpuf_" + key] = shown > 0 ? 1e3 * cpu / shown : 0;
    g_results["shown_" + key] = shown;
    g_results["decoded_" + key] = decoded;
    g_results["rss_" + key] = rssGrowth;
}

void play1080pPlayer(benchmark::State &state)
{
    for (auto _ : state) {
        const double base = rssMiB();
        auto *session = new MpvSession(MpvSession::Output::Video);
        CinemaVideoSurface *s = surface();
        s->setSession(session);
        session->load(address("mp4", "c1080"));
        (void)QTest::qWaitFor([&] { return s->framesShown() > 0; }, 20000);
        std::atomic<quint64> swaps{0};
        QMetaObject::Connection counting = QObject::connect(
            g_view, &QQuickWindow::frameSwapped, g_view, [&swaps] { swaps.fetch_add(1); },
            Qt::DirectConnection);
        const double cpu0 = cpuSeconds();
        const quint64 shown0 = s->framesShown();
        const quint64 rendered0 = session->framesRendered();
        const Frames f0 = mpvFrames(session->handle());
        QElapsedTimer t;
        t.start();
        double peak = rssMiB();
        while (t.elapsed() < kPlaySeconds * 1000) {
            QTest::qWait(250);
            peak = std::max(peak, rssMiB());
        }
        const double wall = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const Frames f1 = mpvFrames(session->handle());
        QObject::disconnect(counting);
        report1080p(state, "player", wall, cpu, double(s->framesShown() - shown0),
                    f1.decoded - f0.decoded, peak - base);
        // Work beyond one draw per shown frame shows here: mpv's draws into the frame store
        // and the window's swaps, beside the frames shown.
        std::fprintf(stderr, "player: %llu mpv draws, %llu window swaps for %.0f frames shown\n",
                     (unsigned long long)(session->framesRendered() - rendered0),
                     (unsigned long long)swaps.load(), double(s->framesShown() - shown0));
        // Which decoder the player's own options (hwdec=auto-safe) ended up with.
        if (char *hw = mpv_get_property_string(session->handle(), "hwdec-current")) {
            std::fprintf(stderr, "player hwdec-current: %s\n", hw);
            mpv_free(hw);
        }
        s->setSession(nullptr);
        delete session;
    }
}

void play1080pMpv(benchmark::State &state, Baseline baseline)
{
    const QByteArray url = address("mp4", "c1080").toUtf8();
    if (baseline == Baseline::OwnWindow)
        g_view->hide();
    for (auto _ : state) {
        const double base = rssMiB();
        mpv_handle *mpv = baselineMpv(baseline);
        if (baseline == Baseline::OwnWindow)
            waitWindow(mpv);
        const char *args[] = {"loadfile", url.constData(), nullptr};
        mpv_command(mpv, args);
        waitPlaybackStart(mpv, 20);
        // Read after playback has started, so the cost of opening the stream is left out of the
        // CPU figures.
        const double cpu0 = cpuSeconds();
        const Frames f0 = mpvFrames(mpv);
        QElapsedTimer t;
        t.start();
        double peak = rssMiB();
        while (t.elapsed() < kPlaySeconds * 1000) {
            mpv_wait_event(mpv, 0.25);
            peak = std::max(peak, rssMiB());
        }
        const double wall = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const Frames f1 = mpvFrames(mpv);
        const double decoded = f1.decoded - f0.decoded;
        // mpv gives no count of swaps here, so shown frames are derived: 500 frames passed with 3
        // dropped make 497. For the player and the bare window, shown frames are counted at the
        // surface instead.
        const double shown = decoded - (f1.dropped - f0.dropped);
        report1080p(state, baseline == Baseline::OwnWindow ? "own" : "null", wall, cpu, shown,
                    decoded, peak - base);
        mpv_terminate_destroy(mpv);
    }
    if (baseline == Baseline::OwnWindow) {
        g_view->show();
        (void)QTest::qWaitForWindowExposed(g_view);
    }
}

void play1080pBare(benchmark::State &state)
{
    const QByteArray url = address("mp4", "c1080").toUtf8();
    g_view->hide();
    for (auto _ : state) {
        const double base = rssMiB();
        BareRenderWindow w;
        w.firstPicture(url);
        const double cpu0 = cpuSeconds();
        const quint64 shown0 = w.framesShown();
        const Frames f0 = mpvFrames(w.mpv());
        QElapsedTimer t;
        t.start();
        double peak = rssMiB();
        while (t.elapsed() < kPlaySeconds * 1000) {
            QTest::qWait(250);
            peak = std::max(peak, rssMiB());
        }
        const double wall = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const Frames f1 = mpvFrames(w.mpv());
        report1080p(state, "bare", wall, cpu, double(w.framesShown() - shown0),
                    f1.decoded - f0.decoded, peak - base);
    }
    g_view->show();
    (void)QTest::qWaitForWindowExposed(g_view);
}

// ---- the player screen waiting: paused, and buffering a stalled stream ------------------

enum class Waiting { Paused, Buffering };

// The whole player screen (its model over a client aimed at the bench's server) in a window
// of its own, the size of the others.
struct PlayerScreenWindow
{
    QTemporaryDir dir;
    std::unique_ptr<QuorlinClient> client; // owns its store
    std::unique_ptr<AppState> app;
    std::unique_ptr<QQuickView> view;
    PlayerView *model = nullptr;
    CinemaVideoSurface *surface = nullptr;

    bool show(const QString &episode)
    {
        TokenStore *tokens = TokenStore::inMemory();
        auto *store = new LocalStore(dir.path() + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(g_server->baseUrl());
        client = std::make_unique<QuorlinClient>(store);
        app = std::make_unique<AppState>(client.get());
        FilmCard film;
        film.id = 42;
        film.title = QStringLiteral("长安十二时辰");
        VodMatchResult site;
        site.sourceKey = QStringLiteral("a");
        site.sourceName = QStringLiteral("A站");
        site.vodId = 7;
        VodEpisode ep;
        ep.name = QStringLiteral("第1集");
        ep.url = g_server->baseUrl(episode);
        const PlaybackRequest request(film, {site}, 0, {ep}, 0, 0, {});
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties({{"appState", QVariant::fromValue(app.get())},
                                    {"route", QVariant::fromValue(MacRoute::player(request))}});
        view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/PlayerView/PlayerScreen.qml")));
        if (view->status() != QQuickView::Ready)
            return false;
        view->resize(kWidth, kHeight);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        model = view->rootObject()->property("model").value<PlayerView *>();
        surface = view->rootObject()->findChild<CinemaVideoSurface *>("videoSurface");
        if (!model || !surface)
            return false;
        model->becameCurrent();
        return true;
    }

    ~PlayerScreenWindow()
    {
        view.reset();
        app.reset();
    }
};

void waitingPlayer(benchmark::State &state, Waiting waiting)
{
    g_view->hide();
    for (auto _ : state) {
        PlayerScreenWindow w;
        if (!w.show(waiting == Waiting::Paused ? "/ep/play" : "/ep/stall")) {
            state.SkipWithError("the player screen did not load");
            break;
        }
        bool there = false;
        if (waiting == Waiting::Paused) {
            there = QTest::qWaitFor([&] { return w.surface->framesShown() > 0 && w.model->currentTime() > 2; },
                                    20000);
            if (there)
                w.model->togglePlayPause();
            // The heads-up message has gone and the last picture is on screen.
            there = there && QTest::qWaitFor([&] { return !w.model->controls()->hasHeadsUp(); }, 5000);
        } else {
            there = QTest::qWaitFor([&] {
                return w.surface->framesShown() > 0 && w.model->isBuffering() && w.model->currentTime() > 0.5;
            }, 20000);
        }
        QTest::qWait(1000);
        if (!there || (waiting == Waiting::Buffering && !w.model->isBuffering())) {
            state.SkipWithError("the player did not get there");
            break;
        }
        std::atomic<quint64> swaps{0};
        QMetaObject::Connection counting = QObject::connect(
            w.view.get(), &QQuickWindow::frameSwapped, w.view.get(),
            [&swaps] { swaps.fetch_add(1); }, Qt::DirectConnection);
        MpvSession *session = w.model->player();
        const quint64 rendered0 = session->framesRendered();
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        QTest::qWait(int(kWaitingSeconds * 1000));
        const double wall = t.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        QObject::disconnect(counting);
        const bool stillThere = waiting == Waiting::Paused ? !w.model->isPlaying() : w.model->isBuffering();
        if (!stillThere)
            state.SkipWithError("the player left the state it was measured in");
        const std::string key = waiting == Waiting::Paused ? "paused" : "buffering";
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * cpu / wall;
        state.counters["window_swaps_per_s"] = swaps.load() / wall;
        state.counters["mpv_draws_per_s"] = (session->framesRendered() - rendered0) / wall;
        g_results["wait_cpu_" + key] = 100.0 * cpu / wall;
        g_results["wait_swaps_" + key] = swaps.load() / wall;
        g_results["wait_draws_" + key] = (session->framesRendered() - rendered0) / wall;
    }
    g_view->show();
    (void)QTest::qWaitForWindowExposed(g_view);
}

// The child's command line: "--software-child=<media folder>" (the parent's clips).
const char *kSoftwareChild = "--software-child=";

// Runs the 1080p play of the player with the software renderer in a child process; its
// figures go into g_results as "<key>_sw". False when it gave none.
bool runSoftwareChild(const QString &program, const QString &mediaDir)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QUICK_BACKEND", "software");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::fprintf(stderr, "Play1080p/player with the software renderer (child process)...\n");
    child.start(program, {QString::fromLatin1(kSoftwareChild) + mediaDir,
                          "--benchmark_filter=^Play1080p/player/"});
    if (!child.waitForFinished(int(kPlaySeconds * 1000) + 120000))
        return false;
    bool any = false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // "result <key> <value>"
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "result") {
            g_results[parts[1].toStdString() + "_sw"] = parts[2].toDouble();
            any = true;
        }
    }
    return any;
}

const char *kScene = R"(
import QtQuick
import Quorlin
Item { CinemaVideoSurface { objectName: "surface"; anchors.fill: parent } }
)";

double loadAverage()
{
    double l[3] = {0, 0, 0};
    // getloadavg() returns how many values it filled in; the first is the one-minute average. -1
    // stands for "not available".
    return getloadavg(l, 3) > 0 ? l[0] : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_player needs a display (scripts/bench.sh starts Xvfb)\n");
        return 0;
    }
    // The same software rasteriser threads for the player and every baseline.
    if (qEnvironmentVariableIsEmpty("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "4");
    // The client's GL set-up (EGL on X11 unless QT_XCB_GL_INTEGRATION says otherwise).
    QuorlinMacApp::prepareProcess();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QString childMedia;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSoftwareChild, std::strlen(kSoftwareChild)) == 0)
            childMedia = QString::fromLocal8Bit(argv[i] + std::strlen(kSoftwareChild));
    }
    const bool child = !childMedia.isEmpty();

    QTemporaryDir dir;
    const QString media = child ? childMedia : dir.path();
    if (!child) {
        std::fprintf(stderr, "making media with ffmpeg...\n");
        if (!makeClip(media, "c720", "1280x720", 8) || !makeClip(media, "c1080", "1920x1080", 28)) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }
    quorlin::test::TestHttpServer server;
    server.serveFiles("/media/", media);
    // The player screen resolves its episode's address first; the stalled stream sends the
    // first seconds of the clip and then nothing, its connection left open.
    server.route("POST", "/api/tv/vod/parse", [&server](const quorlin::test::Request &r) {
        const QString episode = QJsonDocument::fromJson(r.body).object().value("url").toString();
        const QString path = episode.endsWith("/ep/stall") ? "/stall/c1080/clip.mp4" : "/media/c1080/clip.mp4";
        const QJsonObject data{{"play_url", server.baseUrl(path)}, {"proxy_url", ""}};
        return quorlin::test::Reply::json(
            QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"data", data}}).toJson(QJsonDocument::Compact));
    });
    const QString stalled = media + "/c1080/clip.mp4";
    server.route("GET", "/stall/c1080/clip.mp4", [stalled](const quorlin::test::Request &r) {
        quorlin::test::Reply reply = quorlin::test::Reply::file(r, stalled);
        return reply.stallAfter(reply.body.size() / 14);
    });
    g_server = &server;

    QFile scene(dir.path() + "/scene.qml");
    scene.open(QIODevice::WriteOnly);
    scene.write(kScene);
    scene.close();
    QQuickView view;
    view.engine()->addImportPath("qrc:/");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::black);
    view.setSource(QUrl::fromLocalFile(scene.fileName()));
    view.resize(kWidth, kHeight);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    g_view = &view;

    if (child) {
        benchmark::RegisterBenchmark("Play1080p/player", play1080pPlayer)
            ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        for (const auto &[key, value] : g_results)
            std::printf("result %s %.6f\n", key.c_str(), value);
        return 0;
    }

    const double loadBefore = loadAverage();
    for (const std::string kind : {"hls", "mp4"}) {
        for (const bool warm : {false, true}) {
            const std::string tail = std::string(warm ? "warm/" : "cold/") + kind;
            benchmark::RegisterBenchmark(("FirstPicture/player/" + tail).c_str(), firstFramePlayer,
                                         kind, warm)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(quorlin::bench::runs(kFirstFrameRuns));
            benchmark::RegisterBenchmark(("FirstPicture/a_mpv_own_window/" + tail).c_str(),
                                         firstFrameMpv, kind, Baseline::OwnWindow, warm)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(quorlin::bench::runs(kFirstFrameRuns));
            benchmark::RegisterBenchmark(("FirstPicture/b_bare_render_api/" + tail).c_str(),
                                         firstFrameBareRender, kind, warm)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(quorlin::bench::runs(kFirstFrameRuns));
            benchmark::RegisterBenchmark(("FirstPicture/c_decode_only/" + tail).c_str(),
                                         firstFrameMpv, kind, Baseline::DecodeOnly, warm)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(quorlin::bench::runs(kFirstFrameRuns));
        }
    }
    benchmark::RegisterBenchmark("Play1080p/player", play1080pPlayer)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Play1080p/a_mpv_own_window", play1080pMpv, Baseline::OwnWindow)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Play1080p/b_bare_render_api", play1080pBare)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Play1080p/c_decode_only", play1080pMpv, Baseline::DecodeOnly)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Waiting/player_paused", waitingPlayer, Waiting::Paused)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Waiting/player_buffering", waitingPlayer, Waiting::Buffering)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The software renderer's case, unless a filter left the player's 1080p play out.
    view.hide();
    if (g_results.count("cpuf_player") && !runSoftwareChild(QCoreApplication::applicationFilePath(), media))
        std::fprintf(stderr, "the software renderer's run gave no figures\n");

    auto r = [](const std::string &k) { return g_results.count(k) ? g_results[k] : 0.0; };
    std::printf("\nload average %.1f before, %.1f after; LP_NUM_THREADS=%s; window %dx%d\n",
                loadBefore, loadAverage(), qgetenv("LP_NUM_THREADS").constData(), kWidth, kHeight);
    std::printf("first picture, median ms   player  (a) own window  (b) bare render  (c) decode only"
                "   player/(a)\n");
    for (const std::string kind : {"hls", "mp4"})
        for (const std::string w : {"cold", "warm"}) {
            const std::string t = w + "_" + kind;
            const double p = r("player_" + t), a = r("own_" + t);
            std::printf("  %-4s %-4s               %7.1f  %14.1f  %15.1f  %15.1f   %9.2fx\n",
                        kind.c_str(), w.c_str(), p * 1e3, a * 1e3, r("bare_" + t) * 1e3,
                        r("null_" + t) * 1e3, a > 0 ? p / a : 0.0);
        }
    std::printf("1080p in the %dx%d window for %.0f s\n", kWidth, kHeight, kPlaySeconds);
    std::printf("                           player  (a) own window  (b) bare render  (c) decode only\n");
    std::printf("  CPU %% of one core       %7.1f  %14.1f  %15.1f  %15.1f\n", r("cpu_player"),
                r("cpu_own"), r("cpu_bare"), r("cpu_null"));
    std::printf("  CPU ms per shown frame  %7.2f  %14.2f  %15.2f  %15.2f   player/(a) %.2fx\n",
                r("cpuf_player"), r("cpuf_own"), r("cpuf_bare"), r("cpuf_null"),
                r("cpuf_own") > 0 ? r("cpuf_player") / r("cpuf_own") : 0.0);
    std::printf("  frames shown / decoded  %4.0f/%-4.0f  %8.0f/%-4.0f  %10.0f/%-4.0f  %10.0f/%-4.0f\n",
                r("shown_player"), r("decoded_player"), r("shown_own"), r("decoded_own"),
                r("shown_bare"), r("decoded_bare"), r("shown_null"), r("decoded_null"));
    std::printf("  RSS added (MiB)         %7.1f  %14.1f  %15.1f  %15.1f\n", r("rss_player"),
                r("rss_own"), r("rss_bare"), r("rss_null"));
    std::printf("the player's 1080p play with OpenGL and with Qt Quick's software renderer (child process)\n");
    std::printf("                           OpenGL  software   software/OpenGL\n");
    std::printf("  CPU %% of one core       %7.1f  %8.1f   %14.2fx\n", r("cpu_player"), r("cpu_player_sw"),
                r("cpu_player") > 0 ? r("cpu_player_sw") / r("cpu_player") : 0.0);
    std::printf("  CPU ms per shown frame  %7.2f  %8.2f   %14.2fx\n", r("cpuf_player"), r("cpuf_player_sw"),
                r("cpuf_player") > 0 ? r("cpuf_player_sw") / r("cpuf_player") : 0.0);
    std::printf("  frames shown / decoded  %4.0f/%-4.0f %4.0f/%-4.0f\n", r("shown_player"),
                r("decoded_player"), r("shown_player_sw"), r("decoded_player_sw"));
    std::printf("  RSS added (MiB)         %7.1f  %8.1f\n", r("rss_player"), r("rss_player_sw"));
    std::printf("the player screen waiting on a 1080p stream for %.0f s, controls up\n", kWaitingSeconds);
    std::printf("                           paused  buffering (stalled stream)\n");
    std::printf("  CPU %% of one core       %6.1f  %9.1f\n", r("wait_cpu_paused"), r("wait_cpu_buffering"));
    std::printf("  window swaps per s      %6.1f  %9.1f\n", r("wait_swaps_paused"), r("wait_swaps_buffering"));
    std::printf("  mpv draws per s         %6.1f  %9.1f\n", r("wait_draws_paused"), r("wait_draws_buffering"));
    return 0;
}
