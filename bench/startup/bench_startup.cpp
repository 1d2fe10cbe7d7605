// Start-up time: from starting the process to its first frame showing the home feed's data,
// for the client (against the local content server, on a fresh profile) and for a minimal
// Qt Quick window started the same way, in the same run, one after the other in every
// iteration. Prints both medians and their ratio.

#include "LocalStore.h"
#include "TokenStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString g_serverUrl;
std::vector<double> g_client;
std::vector<double> g_baseline;

// Starts a probe and gives the milliseconds until it printed "frame" (or -1).
double timeProbe(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    probe.start(program, args);
    double took = -1;
    while (clock.elapsed() < 30000) {
        if (!probe.waitForReadyRead(30000 - int(clock.elapsed())))
            break;
        if (probe.readAllStandardOutput().contains("frame")) {
            took = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!probe.waitForFinished(5000)) {
        probe.kill();
        probe.waitForFinished(2000);
    }
    return took;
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

// One iteration starts the baseline window, then the client, so both see the same load on
// the machine; the iteration's time is the client's, the baseline is a counter beside it.
QString freshClientProfile()
{
    const QString home = QStringLiteral(BENCH_TMP "/startup-client");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    LocalStore store(home + "/Quorlin.conf", TokenStore::inMemory());
    store.setServerURL(g_serverUrl);
    return home;
}

void BM_StartupToFirstHomeFrame(benchmark::State &state)
{
    // One untimed start of each fills the shader cache.
    {
        const QString home = freshClientProfile();
        timeProbe(STARTUP_PROBE_CLIENT, {home + "/Quorlin.conf"}, probeEnvironment(home));
        timeProbe(STARTUP_PROBE_BASELINE, {}, probeEnvironment(home));
    }
    double baselineTotal = 0;
    double clientTotal = 0;
    for (auto _ : state) {
        const QString baselineHome = QStringLiteral(BENCH_TMP "/startup-baseline");
        QDir(baselineHome).removeRecursively();
        QDir().mkpath(baselineHome);
        const double baseline = timeProbe(STARTUP_PROBE_BASELINE, {}, probeEnvironment(baselineHome));

        // A fresh profile every time: no cached images or settings from the last run.
        const QString home = freshClientProfile();
        const QString settings = home + "/Quorlin.conf";
        const double client = timeProbe(STARTUP_PROBE_CLIENT, {settings}, probeEnvironment(home));
        if (client < 0 || baseline < 0) {
            state.SkipWithError(client < 0 ? "the client showed no home feed"
                                           : "the baseline window showed no frame");
            return;
        }
        g_client.push_back(client);
        g_baseline.push_back(baseline);
        clientTotal += client;
        baselineTotal += baseline;
        state.SetIterationTime(client / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["client_ms"] = clientTotal / n;
    state.counters["baseline_ms"] = baselineTotal / n;
    state.counters["ratio"] = clientTotal / baselineTotal;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The local content server, without clips (the home feed needs none).
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    server.setProcessEnvironment(env);
    server.start(CONTENT_SERVER_PATH, {"--port", "0", "--no-media"});
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 20000 && !out.contains("listening on 127.0.0.1:")) {
        server.waitForReadyRead(1000);
        out += server.readAll();
    }
    const qsizetype at = out.indexOf("listening on 127.0.0.1:");
    if (at < 0) {
        std::fprintf(stderr, "the content server did not start: %s\n", out.constData());
        return 1;
    }
    const qsizetype end = out.indexOf('\n', at);
    g_serverUrl = "http://127.0.0.1:" + QString::fromLatin1(out.mid(at + 23, end - at - 23)).trimmed();

    benchmark::RegisterBenchmark("startup/first_home_frame_vs_minimal_window",
                                 BM_StartupToFirstHomeFrame)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double client = median(g_client);
    const double baseline = median(g_baseline);
    if (client > 0 && baseline > 0)
        std::printf("start-up, median of %zu / %zu runs: client %.1f ms, baseline %.1f ms, ratio %.2f\n",
                    g_client.size(), g_baseline.size(), client, baseline, client / baseline);
    server.kill();
    server.waitForFinished(3000);
    return 0;
}
