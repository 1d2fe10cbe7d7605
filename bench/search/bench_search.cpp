// The search of every resource site at once, through the client, against the local content
// server with 16 and with 40 sites, each answering after 300 ms; beside it, in the same run and
// on the same server, one site's search alone (the 300 ms answer plus the client's own cost).
//
// - BM_FanOut/N: wall time until all N answers are in; ratio = that over one site's time
//   (targets: 1.3 for 16 sites, 2 for 40). in_flight = the most site searches the server held
//   at once (from its request log).
// - BM_FanOutOneSiteHangs/16: one site never answers; wall time until every other answer is
//   in, and its ratio (target 1.3). The hanging call is then cancelled through its scope.
#include "BenchSmoke.h"
#include "CancelScope.h"
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "TokenStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int siteLatencyMs = 300;
const QString keyword = QStringLiteral("长夜");

QStringList siteKeys(int sites)
{
    QStringList keys{QStringLiteral("xinghe"), QStringLiteral("qingning"), QStringLiteral("yunfan")};
    for (int i = 1; keys.size() < sites; ++i)
        keys << QStringLiteral("extra%1").arg(i, 2, 10, QLatin1Char('0'));
    return keys;
}

// One content server with `sites` sites, every one answering after 300 ms (but `hanging`).
struct Server {
    QProcess process;
    QString logPath;
    quint16 port = 0;

    Server(int sites, const QString &hanging)
    {
        const QString dir = QStringLiteral(BENCH_TMP "/search-%1%2").arg(sites).arg(hanging.isEmpty() ? "" : "-hang");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        logPath = dir + QStringLiteral("/requests.jsonl");
        QStringList args{"--port", "0", "--no-media", "--log", logPath, "--extra-sites", QString::number(sites - 3)};
        for (const QString &key : siteKeys(sites))
            args << "--site-latency" << key + QLatin1Char('=') + QString::number(siteLatencyMs);
        if (!hanging.isEmpty())
            args << "--hang-site" << hanging;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(CONTENT_SERVER_PATH), args);
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        while (waited.elapsed() < 20000 && port == 0 && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(200);
            out += process.readAll();
            const auto m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // Arrival times (ms since the epoch) of the site searches logged since `since`.
    std::vector<qint64> searchArrivals(qint64 since) const
    {
        std::vector<qint64> times;
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return times;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.value("target").toString().startsWith(QLatin1String("/api/tv/vod/search")))
                continue;
            const qint64 t = QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
            if (t >= since)
                times.push_back(t);
        }
        return times;
    }
};

struct Rig {
    std::unique_ptr<Server> server;
    std::unique_ptr<QuorlinClient> client;
    QList<VodSourceInfo> sites;

    Rig(int count, const QString &hanging)
    {
        server = std::make_unique<Server>(count, hanging);
        const QString dir = QStringLiteral(BENCH_TMP "/search-client-%1%2").arg(count).arg(hanging);
        QDir(dir).removeRecursively();
        auto *tokens = TokenStore::inMemory();
        auto *store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(server->baseUrl());
        client = std::make_unique<QuorlinClient>(store);
        if (server->port)
            sites = QCoro::waitFor(client->getVodSources()).valueOr({});
    }
};

std::map<QString, std::unique_ptr<Rig>> rigs; // emptied before the application ends

Rig &rig(int sites, const QString &hanging = {})
{
    std::unique_ptr<Rig> &r = rigs[QString::number(sites) + hanging];
    if (!r)
        r = std::make_unique<Rig>(sites, hanging);
    return *r;
}

// Runs the event loop until done() or the time is up.
template <typename Done>
bool spin(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double oneSiteMs(Rig &r)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(r.client->searchVodBySource(r.sites.first().key, keyword, 1, 20));
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The most searches the server had in hand at once: each is held for the latency from its
// arrival.
int inFlightAtOnce(const std::vector<qint64> &arrivals)
{
    int most = 0;
    for (qint64 t : arrivals) {
        const auto n = std::count_if(arrivals.begin(), arrivals.end(),
                                     [t](qint64 u) { return u >= t && u < t + siteLatencyMs; });
        most = std::max(most, int(n));
    }
    return most;
}

// Starts every site's search; counts answers as they come in.
struct FanOut {
    std::vector<QCoro::Task<Result<QList<VodDramaItem>>>> tasks;
    std::vector<QString> keys;

    FanOut(Rig &r, CancelToken cancel)
    {
        for (const VodSourceInfo &site : r.sites) {
            keys.push_back(site.key);
            tasks.push_back(r.client->searchVodBySource(site.key, keyword, 1, 20, cancel));
        }
    }
    int ready(const QString &except = {}) const
    {
        int n = 0;
        for (std::size_t i = 0; i < tasks.size(); ++i)
            n += (keys[i] != except && tasks[i].isReady()) ? 1 : 0;
        return n;
    }
};

void BM_FanOut(benchmark::State &state)
{
    const int count = int(state.range(0));
    Rig &r = rig(count);
    if (r.sites.size() != count) {
        state.SkipWithError("content server did not start or list its sites");
        return;
    }
    for (auto _ : state) {
        const double one = oneSiteMs(r);
        const qint64 since = QDateTime::currentMSecsSinceEpoch();
        QElapsedTimer t;
        t.start();
        FanOut f(r, {});
        if (!spin([&] { return f.ready() == count; }, 20000)) {
            state.SkipWithError("not every site answered");
            return;
        }
        const double all = t.nsecsElapsed() / 1e6;
        int found = 0;
        for (auto &task : f.tasks)
            found += QCoro::waitFor(std::move(task)).ok() ? 1 : 0;
        state.SetIterationTime(all / 1000.0);
        state.counters["one_site_ms"] = one;
        state.counters["all_sites_ms"] = all;
        state.counters["ratio"] = all / one;
        state.counters["target"] = count <= 16 ? 1.3 : 2.0;
        state.counters["answered_ok"] = found;
        state.counters["in_flight"] = inFlightAtOnce(r.server->searchArrivals(since));
    }
}

void BM_FanOutOneSiteHangs(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString hanging = QStringLiteral("extra05");
    Rig &r = rig(count, hanging);
    if (r.sites.size() != count) {
        state.SkipWithError("content server did not start or list its sites");
        return;
    }
    for (auto _ : state) {
        const double one = oneSiteMs(r);
        CancelScope scope;
        QElapsedTimer t;
        t.start();
        FanOut f(r, scope);
        if (!spin([&] { return f.ready(hanging) == count - 1; }, 20000)) {
            state.SkipWithError("not every other site answered");
            return;
        }
        const double others = t.nsecsElapsed() / 1e6;
        // The hanging site's call ends once its scope is cancelled.
        scope.cancel();
        QElapsedTimer c;
        c.start();
        const bool ended = spin([&] { return f.ready() == count; }, 5000);
        state.SetIterationTime(others / 1000.0);
        state.counters["one_site_ms"] = one;
        state.counters["others_ms"] = others;
        state.counters["ratio"] = others / one;
        state.counters["target"] = 1.3;
        state.counters["hung_call_ended_ms"] = ended ? c.nsecsElapsed() / 1e6 : -1;
    }
}

} // namespace

BENCHMARK(BM_FanOut)->Arg(16)->Arg(40)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(quorlin::bench::runs(5));
BENCHMARK(BM_FanOutOneSiteHangs)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(quorlin::bench::runs(5));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rigs.clear();
    return 0;
}
