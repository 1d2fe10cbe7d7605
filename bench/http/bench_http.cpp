// The client's cost per request against the 127.0.0.1 test server, beside a bare
// QNetworkAccessManager loop that only reads the body, measured in the same run.
//
// - BM_SmallAnswer: keep-alive GETs of a small answer (the channel list, about 1.5 KB), which
//   the client decodes on the calling thread. Each repetition alternates blocks of bare and
//   client requests, so both see the same machine; overhead_pct is the client's median latency
//   over the bare loop's, and the statistics over the repetitions show its spread.
// - BM_LargeAnswer: the same for a large answer (a film page of 200 cards, about 80 KB),
//   which the client decodes on the thread pool.
// - BM_DecodeInline / BM_DecodePool: one answer of N cards decoded on the calling thread, and
//   handed to the pool and awaited back; BM_PoolHop is that round trip with no work. The
//   crossover printed at the end is the smallest body whose decoding in place costs the calling
//   thread more than the pool's round trip.
#include "BenchSmoke.h"
#include "LocalStore.h"
#include "QuorlinClientCore.h"
#include "TestHttpServer.h"
#include "TokenStore.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace quorlin::test;

namespace {

constexpr int blocks = 50;         // alternating blocks per repetition and side
constexpr int requestsPerBlock = 10;

QByteArray channelsBody()
{
    QByteArray channels;
    for (int i = 0; i < 8; ++i) {
        if (i)
            channels += ',';
        channels += "{\"id\":" + QByteArray::number(i) + ",\"title\":\"频道" + QByteArray::number(i)
            + "\",\"path\":\"/c" + QByteArray::number(i) + "\",\"sub_categories\":[{\"id\":1,\"title\":\"全部\"}]}";
    }
    return R"({"code":0,"msg":"","data":{"channels":[)" + channels + R"(],"filters":{"genres":["剧情","喜剧"],"years":["2024"],"regions":["美国"],"sorts":[{"label":"热门","value":"hot"}]}}})";
}

// A film page of n cards, about 400 bytes each.
QByteArray filmPageBody(int n)
{
    QByteArray items;
    for (int i = 0; i < n; ++i) {
        if (i)
            items += ',';
        const QByteArray id = QByteArray::number(1000 + i);
        items += "{\"id\":" + id + ",\"douban_id\":\"3" + id + "\",\"title\":\"影片标题 第" + id
            + "部\",\"rate\":\"8.1\",\"year\":\"2024\",\"region\":\"中国大陆\",\"episode_info\":\"更新至12集\","
              "\"media_type\":\"tv\",\"genres\":[\"剧情\",\"悬疑\"],\"poster\":\"https://img.example/p/"
            + id + ".jpg\",\"synopsis\":\"在一座被遗忘的海港城市，年轻的侦探追查一桩多年前的悬案。\"}";
    }
    return R"({"code":0,"msg":"","data":{"items":[)" + items + R"(],"total":)" + QByteArray::number(n) + "}}";
}

constexpr int largePageCards = 200;

struct Fixture {
    TestHttpServer server;
    std::unique_ptr<QuorlinClient> client;
    QNetworkAccessManager raw;
    Fixture()
    {
        server.route("GET", "/api/tv/channels", Reply::json(channelsBody()));
        server.route("GET", "/api/tv/films", Reply::json(filmPageBody(largePageCards)));
        const QString dir = QDir::tempPath() + "/quorlin-bench-http";
        QDir(dir).removeRecursively();
        auto *tokens = TokenStore::inMemory();
        auto *store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(server.baseUrl());
        client = std::make_unique<QuorlinClient>(store);
        QCoro::waitFor(store->tokenReady());
        store->setAuthToken("bench-token");
    }
    static Fixture &get()
    {
        static Fixture f;
        return f;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One bare request: the same headers, read the body, nothing else.
double rawRequest(Fixture &f, const QUrl &url)
{
    QElapsedTimer one;
    one.start();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "QuorlinMac/1.0.1 (macOS)");
    request.setRawHeader("Authorization", "Bearer bench-token");
    QNetworkReply *reply = f.raw.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    benchmark::DoNotOptimize(reply->readAll());
    reply->deleteLater();
    return one.nsecsElapsed() / 1000.0;
}

template <typename Call>
void compare(benchmark::State &state, const QUrl &rawUrl, Call clientCall)
{
    Fixture &f = Fixture::get();
    for (auto _ : state) {
        std::vector<double> raw, client;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < requestsPerBlock; ++i)
                raw.push_back(rawRequest(f, rawUrl));
            for (int i = 0; i < requestsPerBlock; ++i) {
                QElapsedTimer one;
                one.start();
                if (!clientCall(f)) {
                    state.SkipWithError("request failed");
                    return;
                }
                client.push_back(one.nsecsElapsed() / 1000.0);
            }
        }
        const double r = median(raw), c = median(client);
        state.counters["raw_us"] = r;
        state.counters["client_us"] = c;
        state.counters["overhead_pct"] = (c / r - 1.0) * 100.0;
    }
}

void BM_SmallAnswer(benchmark::State &state)
{
    compare(state, Fixture::get().server.url("/api/tv/channels"),
            [](Fixture &f) { return QCoro::waitFor(f.client->getChannels()).ok(); });
}

void BM_LargeAnswer(benchmark::State &state)
{
    compare(state, Fixture::get().server.url("/api/tv/films?page=1&limit=25"), [](Fixture &f) {
        FilmQuery query;
        return QCoro::waitFor(f.client->getFilms(query, 1, 25)).ok();
    });
}

// ---- the decoding split -------------------------------------------------------------------

std::map<int, double> g_inlineUs; // cards -> median µs
std::map<int, std::size_t> g_bodyBytes;
double g_hopUs = 0;

QuorlinClient::RawAnswer answerOf(int cards)
{
    QuorlinClient::RawAnswer raw;
    raw.status = 200;
    raw.body = filmPageBody(cards);
    g_bodyBytes[cards] = std::size_t(raw.body.size());
    return raw;
}

void BM_DecodeInline(benchmark::State &state)
{
    const QuorlinClient::RawAnswer raw = answerOf(int(state.range(0)));
    std::vector<double> us;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Result<FilmPageData> page = quorlin::wire::evaluatePayload<FilmPageData>(raw);
        benchmark::DoNotOptimize(page);
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    state.counters["bytes"] = double(raw.body.size());
    g_inlineUs[int(state.range(0))] = median(us);
}

QCoro::Task<Result<FilmPageData>> onPool(QuorlinClient::RawAnswer raw)
{
    co_return co_await QtConcurrent::run(&quorlin::wire::evaluatePayload<FilmPageData>, std::move(raw));
}

void BM_DecodePool(benchmark::State &state)
{
    const QuorlinClient::RawAnswer raw = answerOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(onPool(raw)));
    state.counters["bytes"] = double(raw.body.size());
}

int nothing()
{
    return 0;
}

QCoro::Task<int> emptyHop()
{
    co_return co_await QtConcurrent::run(&nothing);
}

void BM_PoolHop(benchmark::State &state)
{
    std::vector<double> us;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(QCoro::waitFor(emptyHop()));
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    g_hopUs = median(us);
}

void addSpread(benchmark::internal::Benchmark *b)
{
    b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace

BENCHMARK(BM_SmallAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(quorlin::bench::runs(12))->Apply(addSpread);
BENCHMARK(BM_LargeAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(quorlin::bench::runs(6))->Apply(addSpread);
BENCHMARK(BM_PoolHop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(quorlin::bench::runs(2000));
BENCHMARK(BM_DecodeInline)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(quorlin::bench::runs(400))
    ->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(160)->Arg(largePageCards);
BENCHMARK(BM_DecodePool)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(quorlin::bench::runs(400))
    ->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(160);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Warm-up: the connections are open and the thread pool started before anything is timed.
    Fixture &f = Fixture::get();
    for (int i = 0; i < 50; ++i) {
        QCoro::waitFor(f.client->getChannels());
        rawRequest(f, f.server.url("/api/tv/channels"));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_hopUs > 0 && !g_inlineUs.empty()) {
        std::printf("\npool round trip (no work): %.1f us; the client decodes in place below %lld bytes\n", g_hopUs,
                    static_cast<long long>(quorlin::wire::inlineDecodeLimit));
        std::printf("%8s %10s %12s\n", "cards", "bytes", "inline_us");
        double crossover = 0;
        int previous = 0;
        for (const auto &[cards, us] : g_inlineUs) {
            std::printf("%8d %10zu %12.1f%s\n", cards, g_bodyBytes[cards], us, us >= g_hopUs ? "  >= round trip" : "");
            if (!crossover && us >= g_hopUs && previous) {
                // Linear between the last size below the round trip and the first above it.
                const double b0 = double(g_bodyBytes[previous]), t0 = g_inlineUs[previous];
                crossover = b0 + (g_hopUs - t0) * (double(g_bodyBytes[cards]) - b0) / (us - t0);
            }
            previous = cards;
        }
        if (crossover)
            std::printf("crossover: decoding in place costs the round trip at about %.0f bytes\n", crossover);
    }
    return 0;
}
