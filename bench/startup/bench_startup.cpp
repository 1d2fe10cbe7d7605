// Start-up: the client (against the local content server, on a fresh profile) beside a minimal
// Qt Quick window started the same way, one after the other in every iteration, so both see
// the same load on the machine. From starting the process, for the client:
//
//   splash   its first frame showing the launch splash (what the user sees first)
//   content  its first frame whose scene holds the home feed's content, under the splash or not
//   data     its first frame drawn after the feed reached the shared state (the first figure
//            this benchmark reported)
//
// each beside the minimal window's first frame; and the resident memory of each process with
// its window shown (the client's with the home screen shown once the splash has cleared and
// its pictures have had time to arrive). Prints the medians, their ratios and the machine's
// load average before and after.

#include "BenchSmoke.h"
#include "ContentServerProcess.h"
#include "LocalStore.h"
#include "TokenStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// How long a probe runs on with its window shown before its memory is read.
constexpr int settleMs = 1500;

QString g_serverUrl;

struct Series
{
    std::vector<double> baselineFrame, splash, content, data;
    std::vector<double> baselineRss, clientRss; // MiB
};
Series g_series;

// Milliseconds from the start of a probe to each line it printed, and its resident memory
// (MiB) `settleMs` after it printed `rssAfter` (-1 when it never did).
struct ProbeRun
{
    QMap<QByteArray, double> at;
    double rssMiB = -1;
};

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return -1;
}

ProbeRun runProbe(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                  const QByteArray &rssAfter)
{
    ProbeRun run;
    QProcess probe;
    probe.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    probe.start(program, args);
    QByteArray pending;
    qint64 settleFrom = -1;
    while (clock.elapsed() < 30000 && probe.state() != QProcess::NotRunning) {
        if (settleFrom >= 0 && clock.elapsed() - settleFrom >= settleMs) {
            run.rssMiB = residentMiB(probe.processId());
            break;
        }
        if (!probe.waitForReadyRead(20))
            continue;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        pending += probe.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!run.at.contains(line))
                run.at.insert(line, now);
            if (line == rssAfter && settleFrom < 0)
                settleFrom = clock.elapsed();
        }
    }
    probe.kill();
    probe.waitForFinished(3000);
    return run;
}

// A fresh profile's homes, but the GL driver's shader cache of the machine: both probes keep
// theirs between runs (a fresh XDG cache would make Mesa compile every shader anew, which a
// user's machine does once, not on every start).
QProcessEnvironment probeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("MESA_SHADER_CACHE_DIR", QStringLiteral(BENCH_TMP "/gl-shader-cache"));
    return env;
}

QString freshHome(const QString &name)
{
    const QString home = QStringLiteral(BENCH_TMP "/") + name;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    return home;
}

// A fresh profile every time: no cached images or settings from the last run.
QString freshClientProfile()
{
    const QString home = freshHome(QStringLiteral("startup-client"));
    LocalStore store(home + "/Quorlin.conf", TokenStore::inMemory());
    store.setServerURL(g_serverUrl);
    return home;
}

ProbeRun runClient()
{
    const QString home = freshClientProfile();
    return runProbe(STARTUP_PROBE_CLIENT, {home + "/Quorlin.conf"}, probeEnvironment(home), "shown");
}

ProbeRun runBaseline()
{
    return runProbe(STARTUP_PROBE_BASELINE, {}, probeEnvironment(freshHome(QStringLiteral("startup-baseline"))),
                    "frame");
}

void BM_Startup(benchmark::State &state)
{
    // One untimed start of each fills the shader cache.
    runClient();
    runBaseline();
    for (auto _ : state) {
        const ProbeRun baseline = runBaseline();
        const ProbeRun client = runClient();
        for (const char *line : {"splash", "content", "data", "shown"}) {
            if (!client.at.contains(line)) {
                state.SkipWithError(qPrintable(QStringLiteral("the client printed no \"%1\"").arg(line)));
                return;
            }
        }
        if (!baseline.at.contains("frame") || baseline.rssMiB < 0 || client.rssMiB < 0) {
            state.SkipWithError("the baseline window showed no frame, or a memory reading failed");
            return;
        }
        g_series.baselineFrame.push_back(baseline.at.value("frame"));
        g_series.splash.push_back(client.at.value("splash"));
        g_series.content.push_back(client.at.value("content"));
        g_series.data.push_back(client.at.value("data"));
        g_series.baselineRss.push_back(baseline.rssMiB);
        g_series.clientRss.push_back(client.rssMiB);
        state.SetIterationTime(client.at.value("content") / 1000.0);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + " " + parts[1] + " " + parts[2] : QByteArray("?");
}

} // namespace

// A desktop session has a D-Bus session bus, which both probes reach at start-up (Qt's
// accessibility bridge connects to it). Without one, every process would start a bus of its
// own through dbus-launch first; a private bus for the run stands in for the desktop's.
bool provideSessionBus(QProcess &bus)
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(5000))
        return false;
    QByteArray address;
    QElapsedTimer wait;
    wait.start();
    while (!address.contains('\n') && wait.elapsed() < 5000 && bus.waitForReadyRead(1000))
        address += bus.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QProcess bus;
    if (!provideSessionBus(bus))
        std::fprintf(stderr, "no D-Bus session bus: each probe starts one of its own\n");
    // The local content server, without clips (the home feed needs none).
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    server.setProcessEnvironment(env);
    g_serverUrl = quorlin::bench::startContentServer(server, CONTENT_SERVER_PATH, {"--no-media"});
    if (g_serverUrl.isEmpty()) {
        std::fprintf(stderr, "the content server did not start: %s\n", server.readAll().constData());
        return 1;
    }

    const QByteArray loadBefore = loadAverage();
    benchmark::RegisterBenchmark("startup/client_vs_minimal_window", BM_Startup)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(quorlin::bench::runs(10));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QByteArray loadAfter = loadAverage();

    const Series &s = g_series;
    const double base = median(s.baselineFrame);
    if (base > 0) {
        std::printf("start-up, median of %zu runs (load average %s before, %s after):\n",
                    s.baselineFrame.size(), loadBefore.constData(), loadAfter.constData());
        std::printf("  minimal window, first frame                %7.1f ms\n", base);
        auto row = [base](const char *what, const std::vector<double> &v, const char *target) {
            const double m = median(v);
            std::printf("  client, %-34s %7.1f ms  %.2f x%s\n", what, m, m / base, target);
        };
        row("first frame with the splash", s.splash, "  (target <= 1.2 x)");
        row("first frame with the home content", s.content, "  (target <= 1.5 x)");
        row("first frame after the feed arrived", s.data, "");
        const double baseRss = median(s.baselineRss);
        const double clientRss = median(s.clientRss);
        std::printf("  resident memory: minimal window %.1f MiB, client with home shown %.1f MiB,"
                    " %+.1f MiB (target <= +100 MiB)\n", baseRss, clientRss, clientRss - baseRss);
    }
    server.kill();
    server.waitForFinished(3000);
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        bus.waitForFinished(3000);
    }
    return 0;
}
