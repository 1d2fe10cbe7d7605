// 1,000 keep-alive GET requests against the 127.0.0.1 test server: the client's whole path
// (request building, token, time-out timer, envelope decoding on the thread pool) beside a
// bare QNetworkAccessManager loop that only reads the body. Reports requests per second and
// the median latency of one request.
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "TestHttpServer.h"
#include "TokenStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quorlin::test;

namespace {

constexpr int requestsPerRun = 1000;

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

struct Fixture {
    TestHttpServer server;
    std::unique_ptr<QuorlinClient> client;
    QNetworkAccessManager raw;
    Fixture()
    {
        server.route("GET", "/api/tv/channels", Reply::json(channelsBody()));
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

void report(benchmark::State &state, std::vector<double> &latenciesUs, qint64 totalNs)
{
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    state.counters["req_per_s"] = double(latenciesUs.size()) / (double(totalNs) / 1e9);
}

void BM_RawNetworkManager(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    const QUrl url = f.server.url("/api/tv/channels");
    for (auto _ : state) {
        std::vector<double> latencies;
        latencies.reserve(requestsPerRun);
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < requestsPerRun; ++i) {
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
            latencies.push_back(one.nsecsElapsed() / 1000.0);
        }
        report(state, latencies, total.nsecsElapsed());
    }
}

void BM_QuorlinClient(benchmark::State &state)
{
    Fixture &f = Fixture::get();
    for (auto _ : state) {
        std::vector<double> latencies;
        latencies.reserve(requestsPerRun);
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < requestsPerRun; ++i) {
            QElapsedTimer one;
            one.start();
            Result<ChannelsData> result = QCoro::waitFor(f.client->getChannels());
            if (!result.ok()) {
                state.SkipWithError("request failed");
                return;
            }
            benchmark::DoNotOptimize(result);
            latencies.push_back(one.nsecsElapsed() / 1000.0);
        }
        report(state, latencies, total.nsecsElapsed());
    }
}

} // namespace

// Alternating runs so that both see the same machine state.
BENCHMARK(BM_RawNetworkManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_QuorlinClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Warm-up: the connection is open and the thread pool started before anything is timed.
    Fixture &f = Fixture::get();
    for (int i = 0; i < 50; ++i)
        QCoro::waitFor(f.client->getChannels());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
