// Press play -> first video frame, for a local HLS and MP4 stream: the player (mpv session,
// render host, video surface in a window) beside libmpv alone with vo=null opening the same
// address. Both clocks start at the loadfile: the player makes its session and render host when
// the screen is shown, while the address is still being resolved, as mpv alone is made first. Then CPU share and resident memory while playing 1080p for 30 s, the same way.
// Media are made with ffmpeg at start and served from 127.0.0.1.

#include "CinemaVideoSurface.h"
#include "MpvSession.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <mpv/client.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

namespace {

quorlin::test::TestHttpServer *g_server = nullptr;
QQuickView *g_view = nullptr;
std::map<std::string, double> g_results;

bool ffmpeg(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

bool makeClip(const QString &dir, const QString &name, const QString &size, int seconds)
{
    QDir().mkpath(dir + "/" + name);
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
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double rssMiB()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

CinemaVideoSurface *surface()
{
    return g_view->rootObject()->findChild<CinemaVideoSurface *>("surface");
}

// libmpv alone: the options that matter for opening a stream, no output at all.
mpv_handle *bareMpv()
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    for (auto [k, v] : {std::pair{"vo", "null"}, {"config", "no"},
                        {"ytdl", "no"}, {"load-scripts", "no"}, {"terminal", "no"},
                        {"keep-open", "yes"}, {"stream-lavf-o", "icy=0"}})
        mpv_set_option_string(mpv, k, v);
    mpv_set_option_string(mpv, "user-agent", MpvSession::userAgent());
    mpv_initialize(mpv);
    return mpv;
}

// Waits for the first video frame of mpv alone: playback has (re)started after loading.
bool waitPlaybackStart(mpv_handle *mpv, double timeoutS)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutS * 1000) {
        mpv_event *e = mpv_wait_event(mpv, 0.05);
        if (e->event_id == MPV_EVENT_PLAYBACK_RESTART)
            return true;
        if (e->event_id == MPV_EVENT_END_FILE)
            return false;
    }
    return false;
}

QString address(const std::string &kind, const char *clip)
{
    return g_server->baseUrl(QStringLiteral("/media/") + clip
                             + (kind == "hls" ? "/index.m3u8" : "/clip.mp4"));
}

void firstFramePlayer(benchmark::State &state, std::string kind)
{
    const QString url = address(kind, "c720");
    std::vector<double> all;
    for (auto _ : state) {
        auto *session = new MpvSession(MpvSession::Output::Video);
        session->renderHost();
        CinemaVideoSurface *s = surface();
        s->setSession(session);
        const quint64 before = s->framesShown();
        QElapsedTimer t;
        double loaded = 0, drawn = 0;
        QObject::connect(session, &MpvSession::ready, [&] { loaded = t.nsecsElapsed() / 1e6; });
        QObject::connect(session, &MpvSession::firstFrame, [&] { drawn = t.nsecsElapsed() / 1e6; });
        t.start();
        session->load(url);
        const bool ok = QTest::qWaitFor([&] { return s->framesShown() > before; }, 20000);
        const double secs = t.nsecsElapsed() / 1e9;
        state.counters["loaded_ms"] += loaded / 7;
        state.counters["drawn_ms"] += drawn / 7;
        state.SetIterationTime(secs);
        all.push_back(secs);
        if (!ok)
            state.SkipWithError("no frame on screen");
        s->setSession(nullptr);
        delete session;
    }
    std::sort(all.begin(), all.end());
    g_results["player_" + kind] = all.empty() ? 0 : all[all.size() / 2];
}

void firstFrameMpvAlone(benchmark::State &state, std::string kind)
{
    const QByteArray url = address(kind, "c720").toUtf8();
    std::vector<double> all;
    for (auto _ : state) {
        mpv_handle *mpv = bareMpv();
        QElapsedTimer t;
        t.start();
        const char *args[] = {"loadfile", url.constData(), nullptr};
        mpv_command(mpv, args);
        const bool ok = waitPlaybackStart(mpv, 20);
        const double secs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        all.push_back(secs);
        if (!ok)
            state.SkipWithError("mpv did not start");
        mpv_terminate_destroy(mpv);
    }
    std::sort(all.begin(), all.end());
    g_results["mpv_" + kind] = all.empty() ? 0 : all[all.size() / 2];
}

constexpr double kPlaySeconds = 30;

void play1080pPlayer(benchmark::State &state)
{
    for (auto _ : state) {
        const double base = rssMiB();
        auto *session = new MpvSession(MpvSession::Output::Video);
        CinemaVideoSurface *s = surface();
        s->setSession(session);
        session->load(address("mp4", "c1080"));
        QTest::qWaitFor([&] { return s->framesShown() > 0; }, 20000);
        const double rss0 = rssMiB();
        const double cpu0 = cpuSeconds();
        const quint64 frames0 = s->framesShown();
        QElapsedTimer t;
        t.start();
        double peak = rss0;
        while (t.elapsed() < kPlaySeconds * 1000) {
            QTest::qWait(250);
            peak = std::max(peak, rssMiB());
        }
        const double wall = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (cpuSeconds() - cpu0) / wall;
        state.counters["rss_MiB"] = peak;
        state.counters["rss_growth_MiB"] = peak - base;
        state.counters["fps_shown"] = (s->framesShown() - frames0) / wall;
        g_results["cpu_player"] = state.counters["cpu_pct"];
        g_results["rss_player"] = peak - base;
        s->setSession(nullptr);
        delete session;
    }
}

void play1080pMpvAlone(benchmark::State &state)
{
    const QByteArray url = address("mp4", "c1080").toUtf8();
    for (auto _ : state) {
        const double base = rssMiB();
        mpv_handle *mpv = bareMpv();
        const char *args[] = {"loadfile", url.constData(), nullptr};
        mpv_command(mpv, args);
        waitPlaybackStart(mpv, 20);
        const double rss0 = rssMiB();
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        double peak = rss0;
        while (t.elapsed() < kPlaySeconds * 1000) {
            mpv_wait_event(mpv, 0.25);
            peak = std::max(peak, rssMiB());
        }
        const double wall = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(wall);
        state.counters["cpu_pct"] = 100.0 * (cpuSeconds() - cpu0) / wall;
        state.counters["rss_MiB"] = peak;
        state.counters["rss_growth_MiB"] = peak - base;
        g_results["cpu_mpv"] = state.counters["cpu_pct"];
        g_results["rss_mpv"] = peak - base;
        mpv_terminate_destroy(mpv);
    }
}

const char *kScene = R"(
import QtQuick
import Quorlin
Item { CinemaVideoSurface { objectName: "surface"; anchors.fill: parent } }
)";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_player needs a display (scripts/bench.sh starts Xvfb)\n");
        return 0;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QTemporaryDir dir;
    std::fprintf(stderr, "making media with ffmpeg...\n");
    if (!makeClip(dir.path(), "c720", "1280x720", 8) || !makeClip(dir.path(), "c1080", "1920x1080", 35)) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    quorlin::test::TestHttpServer server;
    server.serveFiles("/media/", dir.path());
    g_server = &server;

    QFile scene(dir.path() + "/scene.qml");
    scene.open(QIODevice::WriteOnly);
    scene.write(kScene);
    scene.close();
    QQuickView view;
    view.engine()->addImportPath("qrc:/");
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(scene.fileName()));
    view.resize(1280, 720);
    view.show();
    QTest::qWaitForWindowExposed(&view);
    g_view = &view;

    for (const std::string kind : {"hls", "mp4"}) {
        benchmark::RegisterBenchmark(("FirstFrame/player/" + kind).c_str(), firstFramePlayer, kind)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
        benchmark::RegisterBenchmark(("FirstFrame/mpv_alone/" + kind).c_str(), firstFrameMpvAlone, kind)
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
    }
    benchmark::RegisterBenchmark("Play1080p30s/player", play1080pPlayer)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::RegisterBenchmark("Play1080p30s/mpv_alone", play1080pMpvAlone)
        ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nfirst frame (median)      player     mpv alone   ratio\n");
    for (const std::string kind : {"hls", "mp4"}) {
        const double p = g_results["player_" + kind], m = g_results["mpv_" + kind];
        std::printf("  %-4s                   %7.1f ms  %7.1f ms   %.2fx\n", kind.c_str(), p * 1e3,
                    m * 1e3, m > 0 ? p / m : 0.0);
    }
    std::printf("1080p for %.0f s            player     mpv alone\n", kPlaySeconds);
    std::printf("  CPU (%% of one core)   %7.1f     %7.1f\n", g_results["cpu_player"], g_results["cpu_mpv"]);
    std::printf("  RSS growth (MiB)       %7.1f     %7.1f\n", g_results["rss_player"], g_results["rss_mpv"]);
    return 0;
}
