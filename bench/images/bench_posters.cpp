// 200 distinct posters from a 127.0.0.1 server into 200 image views, in a real window:
// CachedAsyncImage beside plain Qt Quick Image (as it comes, and told the shown size).
// Each run is a child process of its own, so its peak RSS is its own. Reported per variant:
// wall time until every poster shows, peak RSS, and the longest GUI-thread stall (the longest
// gap between two ticks of a 1 ms timer, and between two frames). The stalls are attributed:
// the time the image code spends on the GUI thread between two frames, the time our items
// take in the scene graph's synchronisation, and the whole synchronisation (the GUI thread
// waits on it in the threaded render loop; texture nodes are made there), and the render
// thread's frames (start of rendering to the swap: the GUI thread waits for the previous
// frame at every synchronisation, so a long frame is a stall).
// BENCH_POSTERS_ATTRIBUTE=1 prints, per run, what the GUI thread did during its longest stall
// (every event it delivered, wall and CPU, by receiver class; the render thread's phases) and
// its time by receiver over the whole run; BENCH_POSTERS_TIMELINE=1 prints every frame's phases.
#include "BenchSmoke.h"
#include "ImageCacheManager.h"
#include "ImageTiming.h"
#include "TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int posterCount = 200;
QString g_self;

QByteArray makePoster(int n)
{
    QImage img(600, 900, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(n) * 7919u + 1);
    QPainter p(&img);
    QLinearGradient g(0, 0, 600, 900);
    g.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 160, 200));
    g.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 200, 60));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 120, int(rng.bounded(255)), 140));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(600), rng.bounded(900)), rng.bounded(80) + 10, rng.bounded(80) + 10);
    }
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return bytes;
}

// --- the child: one window, one variant -------------------------------------------------------

qint64 clockNs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Attributes the GUI thread's time: every event it delivers (outermost only) is timed, wall
// and thread CPU, and logged with its receiver's class and the event's type, so the longest
// stall can be taken apart afterwards. Render-thread phases are logged beside it.
class TimedApp : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    struct Delivery
    {
        qint64 start, wallNs, cpuNs;
        const char *receiver;
        int type;
    };
    std::vector<Delivery> log;
    bool logging = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!logging || depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        ++depth;
        const qint64 t0 = clockNs(CLOCK_MONOTONIC), c0 = clockNs(CLOCK_THREAD_CPUTIME_ID);
        const char *name = receiver->metaObject()->className();
        const int type = event->type();
        const bool r = QGuiApplication::notify(receiver, event);
        const qint64 t1 = clockNs(CLOCK_MONOTONIC), c1 = clockNs(CLOCK_THREAD_CPUTIME_ID);
        --depth;
        if (log.size() < log.capacity())
            log.push_back({t0, t1 - t0, c1 - c0, name, type});
        return r;
    }

private:
    int depth = 0;
};

struct RenderMark
{
    qint64 at;
    char what; // s: sync starts, S: sync ends, r: render starts, R: render ends, w: swapped
};


// The floor: the same 200 downloads through one network manager, nothing decoded or shown.
int runRawDownloads(const QString &base, int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QNetworkAccessManager nam;
    QElapsedTimer wall;
    wall.start();
    int done = 0;
    for (int i = 0; i < posterCount; ++i) {
        QNetworkRequest req(QUrl(base + QStringLiteral("/poster/%1.jpg").arg(i)));
        req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(ImageCacheManager::userAgent));
        QNetworkReply *reply = nam.get(req);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->readAll();
            reply->deleteLater();
            if (++done == posterCount)
                app.quit();
        });
    }
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("RESULT wall_ms=%lld peak_rss_kb=%ld max_tick_gap_ms=0 max_frame_gap_ms=0 max_our_gui_ms=0 "
                "max_our_gui_cpu_ms=0 max_our_sync_ms=0 max_sync_ms=0 views=0 max_render_ms=0 render_total_ms=0 frames=0\n",
                (long long)wall.elapsed(), usage.ru_maxrss);
    return done == posterCount ? 0 : 3;
}

// Prints, for the longest gap between ticks, what the GUI thread did meanwhile (its CPU time,
// the event deliveries that overlap it, the render thread's phases), and the GUI thread's
// time per receiver class over the whole run.
template<typename Tick>
void attribute(const std::vector<TimedApp::Delivery> &log, const std::vector<Tick> &ticks,
               const RenderMark *marks, int markCount)
{
    if (ticks.size() < 2)
        return;
    size_t worst = 1;
    for (size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i].at - ticks[i - 1].at > ticks[worst].at - ticks[worst - 1].at)
            worst = i;
    const qint64 from = ticks[worst - 1].at, to = ticks[worst].at;
    std::fprintf(stderr, "GAP %.1f ms, GUI thread CPU in it %.1f ms\n", (to - from) / 1e6,
                 (ticks[worst].cpu - ticks[worst - 1].cpu) / 1e6);
    std::vector<TimedApp::Delivery> inGap;
    for (const auto &d : log)
        if (d.start < to && d.start + d.wallNs > from)
            inGap.push_back(d);
    std::sort(inGap.begin(), inGap.end(), [](auto &a, auto &b) { return a.wallNs > b.wallNs; });
    for (size_t i = 0; i < inGap.size() && i < 5; ++i)
        std::fprintf(stderr, "  +%6.1f ms  %6.2f ms wall %6.2f ms cpu  %s (event %d)\n",
                     (inGap[i].start - from) / 1e6, inGap[i].wallNs / 1e6, inGap[i].cpuNs / 1e6,
                     inGap[i].receiver, inGap[i].type);
    std::fprintf(stderr, "  %zu deliveries in the gap; render thread:", inGap.size());
    for (int i = 0; i < markCount; ++i)
        if (marks[i].at >= from - 20000000 && marks[i].at <= to)
            std::fprintf(stderr, " %c%+.1f", marks[i].what, (marks[i].at - from) / 1e6);
    std::fprintf(stderr, "\n");
    struct Sum
    {
        qint64 wall = 0, cpu = 0, maxWall = 0;
        int n = 0;
    };
    QHash<QByteArray, Sum> sums;
    for (const auto &d : log) {
        Sum &s = sums[QByteArray(d.receiver) + ':' + QByteArray::number(d.type)];
        s.wall += d.wallNs;
        s.cpu += d.cpuNs;
        s.maxWall = std::max(s.maxWall, d.wallNs);
        ++s.n;
    }
    QList<QByteArray> keys = sums.keys();
    std::sort(keys.begin(), keys.end(), [&](auto &a, auto &b) { return sums[a].cpu > sums[b].cpu; });
    std::fprintf(stderr, "  GUI thread by receiver:event (CPU ms / wall ms / longest ms / count):");
    for (int i = 0; i < keys.size() && i < 10; ++i) {
        const Sum &s = sums[keys[i]];
        std::fprintf(stderr, "\n    %-48s %7.1f %7.1f %6.1f %5d", keys[i].constData(), s.cpu / 1e6,
                     s.wall / 1e6, s.maxWall / 1e6, s.n);
    }
    std::fprintf(stderr, "\n");
}

int runChild(const QString &variant, const QString &base, const QString &cacheDir, int argc, char **argv)
{
    if (variant == QLatin1String("raw"))
        return runRawDownloads(base, argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    TimedApp app(argc, argv);
    app.log.reserve(400000);
    std::setlocale(LC_NUMERIC, "C");
    ImageCacheManager::setSharedDiskCacheDirectory(cacheDir);

    const QByteArray delegate = variant == QLatin1String("empty")
        ? "Rectangle { width: 100; height: 150; color: '#0D1119'; property bool ready: false; "
          "Timer { running: true; interval: 400; onTriggered: parent.ready = true } }"
        : variant == QLatin1String("cached")
        ? "CachedAsyncImage { width: 100; height: 150; urlString: root.base + '/poster/' + index + '.jpg'; "
          "contentMode: CachedAsyncImage.Fill; readonly property bool ready: hasImage }"
        : variant == QLatin1String("view")
        ? "CachedImageView { width: 100; height: 150; urlString: root.base + '/poster/' + index + '.jpg'; "
          "contentMode: 1; readonly property bool ready: hasImage }"
        : variant == QLatin1String("image-sized")
        ? "Image { width: 100; height: 150; source: root.base + '/poster/' + index + '.jpg'; asynchronous: true; "
          "fillMode: Image.PreserveAspectCrop; sourceSize.width: 100; sourceSize.height: 150; "
          "readonly property bool ready: status === Image.Ready }"
        : "Image { width: 100; height: 150; source: root.base + '/poster/' + index + '.jpg'; asynchronous: true; "
          "fillMode: Image.PreserveAspectCrop; "
          "readonly property bool ready: status === Image.Ready || status === Image.Error }";
    const QByteArray qml = "import QtQuick\nimport QtQuick.Window\nimport Quorlin\n"
                           "Window { id: root; width: 2000; height: 1600; visible: true; color: '#07090E'\n"
                           "property string base\n"
                           "Flow { id: flow; anchors.fill: parent\n"
                           "Repeater { id: rep; model: " + QByteArray::number(posterCount) + "\n" + delegate + "\n} } }\n";
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Posters.qml")));
    QElapsedTimer wall;
    wall.start();
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    root->setProperty("base", base);
    component.completeCreate();
    auto *window = qobject_cast<QQuickWindow *>(root.get());

    // GUI-thread stalls: the longest gap between timer ticks and between frames.
    qint64 lastTick = wall.elapsed(), maxTickGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    struct Tick
    {
        qint64 at, cpu;
    };
    std::vector<Tick> ticks;
    ticks.reserve(200000);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = wall.elapsed();
        maxTickGap = std::max(maxTickGap, now - lastTick);
        lastTick = now;
        if (ticks.size() < ticks.capacity())
            ticks.push_back({clockNs(CLOCK_MONOTONIC), clockNs(CLOCK_THREAD_CPUTIME_ID)});
    });
    qint64 lastFrame = -1, maxFrameGap = 0;
    // Per frame: our GUI-thread time since the previous frame, our part of the previous sync.
    quorlin::imagetiming::setEnabled(true);
    qint64 maxOurGuiNs = 0, maxOurSyncNs = 0, maxOurGuiCpuNs = 0;
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        const qint64 now = wall.elapsed();
        if (lastFrame >= 0)
            maxFrameGap = std::max(maxFrameGap, now - lastFrame);
        lastFrame = now;
        const quorlin::imagetiming::Account a = quorlin::imagetiming::take();
        maxOurGuiNs = std::max(maxOurGuiNs, a.guiNs);
        maxOurSyncNs = std::max(maxOurSyncNs, a.syncNs);
        maxOurGuiCpuNs = std::max(maxOurGuiCpuNs, a.guiCpuNs);
    });
    // The synchronisation, timed on the render thread.
    std::atomic<qint64> syncStart{0}, maxSyncNs{0};
    QElapsedTimer syncClock;
    syncClock.start();
    static RenderMark marks[100000];
    std::atomic<int> markCount{0};
    auto mark = [&](char what) {
        const int i = markCount.fetch_add(1);
        if (i < int(std::size(marks)))
            marks[i] = {clockNs(CLOCK_MONOTONIC), what};
    };
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                     [&] { syncStart = syncClock.nsecsElapsed(); mark('s'); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&] {
        const qint64 d = syncClock.nsecsElapsed() - syncStart;
        if (d > maxSyncNs)
            maxSyncNs = d;
        mark('S');
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeRendering, window, [&] { mark('r'); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterRendering, window, [&] { mark('R'); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { mark('w'); }, Qt::DirectConnection);

    QList<QQuickItem *> views;
    // Repeater delegates hang in the visual tree only.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QQuickItem *i : item->childItems()) {
            if (i->metaObject()->indexOfProperty("ready") >= 0)
                views.append(i);
            else
                walk(i);
        }
    };
    auto collect = [&] {
        views.clear();
        walk(window->contentItem());
    };
    collect();
    // Start measuring stalls once the window is up (its first frame is not image work).
    bool measuring = false;
    qint64 doneAt = -1;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!measuring && window->isExposed()) {
            measuring = true;
            lastTick = wall.elapsed();
            maxTickGap = 0;
            maxOurGuiNs = maxOurSyncNs = maxOurGuiCpuNs = 0;
            maxSyncNs = 0;
            quorlin::imagetiming::take();
            ticker.start();
            app.logging = true;
            ticks.clear();
            ticks.push_back({clockNs(CLOCK_MONOTONIC), clockNs(CLOCK_THREAD_CPUTIME_ID)});
        }
        int ready = 0;
        for (QQuickItem *v : views)
            ready += v->property("ready").toBool();
        if (ready == posterCount) {
            doneAt = wall.elapsed();
            // Keep going a little so the last uploads and frames count too.
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
            poll.stop();
        }
    });
    poll.start();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    app.logging = false;
    // Stop the render thread before reading what it wrote.
    root.reset();
    // The render thread's frames while measuring: from the start of rendering to the swap
    // (on software GL the drawing happens mostly in the swap).
    qint64 maxRenderNs = 0, sumRenderNs = 0, frames = 0, renderStart = -1;
    for (int i = 0; i < std::min<int>(markCount.load(), int(std::size(marks))); ++i) {
        if (marks[i].at < ticks.front().at)
            continue;
        if (marks[i].what == 'r')
            renderStart = marks[i].at;
        else if (marks[i].what == 'w' && renderStart >= 0) {
            const qint64 d = marks[i].at - renderStart;
            maxRenderNs = std::max(maxRenderNs, d);
            sumRenderNs += d;
            ++frames;
            renderStart = -1;
        }
    }
    if (qEnvironmentVariableIsSet("BENCH_POSTERS_TIMELINE")) {
        const qint64 t0 = ticks.front().at;
        std::fprintf(stderr, "TIMELINE render:");
        for (int i = 0; i < std::min<int>(markCount.load(), int(std::size(marks))); ++i)
            if (marks[i].at >= t0)
                std::fprintf(stderr, "%s%c%.1f", marks[i].what == 's' ? "\n  " : " ", marks[i].what, (marks[i].at - t0) / 1e6);
        std::fprintf(stderr, "\n  GUI deliveries over 2 ms:");
        for (const auto &d : app.log)
            if (d.wallNs > 2000000)
                std::fprintf(stderr, "\n  %.1f +%.1f (cpu %.1f) %s:%d", (d.start - t0) / 1e6, d.wallNs / 1e6, d.cpuNs / 1e6, d.receiver, d.type);
        std::fprintf(stderr, "\n");
    }
    if (qEnvironmentVariableIsSet("BENCH_POSTERS_ATTRIBUTE"))
        attribute(app.log, ticks, marks, std::min<int>(markCount.load(), int(std::size(marks))));
    std::printf("RESULT wall_ms=%lld peak_rss_kb=%ld max_tick_gap_ms=%lld max_frame_gap_ms=%lld "
                "max_our_gui_ms=%.2f max_our_gui_cpu_ms=%.2f max_our_sync_ms=%.2f max_sync_ms=%.2f views=%lld "
                "max_render_ms=%.2f render_total_ms=%.1f frames=%lld\n",
                (long long)doneAt, usage.ru_maxrss, (long long)maxTickGap, (long long)maxFrameGap,
                maxOurGuiNs / 1e6, maxOurGuiCpuNs / 1e6, maxOurSyncNs / 1e6, maxSyncNs.load() / 1e6, (long long)views.size(),
                maxRenderNs / 1e6, sumRenderNs / 1e6, (long long)frames);
    return doneAt >= 0 ? 0 : 3;
}

// --- the parent: the server and the benchmarks ------------------------------------------------

struct Fixture
{
    std::unique_ptr<quorlin::test::TestHttpServer> server;
    QList<QByteArray> posters;
    QTemporaryDir cacheRoot;
    int run = 0;
};
Fixture *g_fixture = nullptr;

void runVariant(benchmark::State &state, const char *variant)
{
    Fixture &f = *g_fixture;
    double wall = 0, rss = 0, renderTotal = 0, frames = 0;
    std::vector<double> tick, frame, ourGui, ourGuiCpu, ourSync, sync, render;
    for (auto _ : state) {
        // Distinct addresses and an empty disk cache every time: nothing comes from a cache.
        const QString base = f.server->baseUrl(QStringLiteral("/r%1").arg(++f.run));
        const QString cacheDir = f.cacheRoot.path() + QStringLiteral("/run%1").arg(f.run);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(g_self, {QStringLiteral("--child"), QString::fromLatin1(variant), base, cacheDir});
        // The parent serves meanwhile (its server runs in a thread of its own).
        if (!child.waitForFinished(90000) || child.exitCode() != 0) {
            std::fprintf(stderr, "child: exit %d, %s\n", child.exitCode(), child.readAllStandardOutput().constData());
            state.SkipWithError("child run failed");
            return;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const int at = out.indexOf(QStringLiteral("RESULT "));
        QHash<QString, double> v;
        for (const QString &kv : out.mid(at + 7).trimmed().split(QLatin1Char(' '))) {
            const auto parts = kv.split(QLatin1Char('='));
            if (parts.size() == 2)
                v.insert(parts[0], parts[1].toDouble());
        }
        state.SetIterationTime(v.value(QStringLiteral("wall_ms")) / 1000.0);
        wall += v.value(QStringLiteral("wall_ms"));
        rss += v.value(QStringLiteral("peak_rss_kb")) / 1024.0;
        tick.push_back(v.value(QStringLiteral("max_tick_gap_ms")));
        frame.push_back(v.value(QStringLiteral("max_frame_gap_ms")));
        ourGui.push_back(v.value(QStringLiteral("max_our_gui_ms")));
        ourGuiCpu.push_back(v.value(QStringLiteral("max_our_gui_cpu_ms")));
        ourSync.push_back(v.value(QStringLiteral("max_our_sync_ms")));
        sync.push_back(v.value(QStringLiteral("max_sync_ms")));
        render.push_back(v.value(QStringLiteral("max_render_ms")));
        renderTotal += v.value(QStringLiteral("render_total_ms"));
        frames += v.value(QStringLiteral("frames"));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto worst = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    // Means over the runs; of each run's longest stall, the median over the runs; the time
    // attributed to the image code in any one frame, the worst of any run.
    state.counters["wall_ms"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MiB"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
    state.counters["tick_gap_med_ms"] = median(tick);
    state.counters["frame_gap_med_ms"] = median(frame);
    state.counters["sync_med_ms"] = median(sync);
    state.counters["render_med_ms"] = median(render);
    state.counters["render_sum_ms"] = benchmark::Counter(renderTotal, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["our_gui_max_ms"] = worst(ourGui);
    state.counters["our_gui_cpu_max_ms"] = worst(ourGuiCpu);
    state.counters["our_sync_max_ms"] = worst(ourSync);
}

void BM_CachedAsyncImage(benchmark::State &state) { runVariant(state, "cached"); }
void BM_CachedImageViewOnly(benchmark::State &state) { runVariant(state, "view"); }
void BM_Baseline_QuickImage(benchmark::State &state) { runVariant(state, "image"); }
void BM_Baseline_QuickImageSized(benchmark::State &state) { runVariant(state, "image-sized"); }
void BM_Floor_DownloadsOnly(benchmark::State &state) { runVariant(state, "raw"); }
// The same window with plain rectangles for 0.4 s: the stalls of the window alone.
void BM_Floor_NoImages(benchmark::State &state) { runVariant(state, "empty"); }

} // namespace

BENCHMARK(BM_CachedAsyncImage)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedImageViewOnly)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_QuickImage)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_QuickImageSized)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_DownloadsOnly)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_NoImages)->Iterations(quorlin::bench::runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]),
                        QString::fromLocal8Bit(argv[4]), 1, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_posters needs a display (scripts/bench.sh starts one)\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    Fixture fixture;
    for (int i = 0; i < posterCount; ++i)
        fixture.posters.append(makePoster(i));
    fixture.server = std::make_unique<quorlin::test::TestHttpServer>();
    const auto posters = fixture.posters;
    fixture.server->setFallback([posters](const quorlin::test::Request &r) {
        // /r<run>/poster/<n>.jpg
        const QList<QByteArray> parts = r.path.split('/');
        const int n = parts.size() >= 4 ? parts[3].split('.').first().toInt() : -1;
        if (n < 0 || n >= posters.size())
            return quorlin::test::Reply::withStatus(404);
        return quorlin::test::Reply::text(posters[n], 200, "image/jpeg");
    });
    g_fixture = &fixture;
    std::printf("posters: %d JPEGs of 600x900, %lld KiB in all, shown at 100x150\n", posterCount,
                [&] { qint64 s = 0; for (auto &p : fixture.posters) s += p.size(); return (long long)(s / 1024); }());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
