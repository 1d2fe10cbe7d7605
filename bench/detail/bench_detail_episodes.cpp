// Opens a candidate on the detail screen's site panel, in the whole application window, and
// measures the longest stall of the GUI thread from the click until its episode grid is on
// screen: once for a candidate with 2,000 episodes and, as the baseline, for one with 12, in
// the same run against the same local server (whose answers come at once). A third figure, a
// candidate with 200 episodes, fills the panel's visible part with buttons as 2,000 do: it
// tells the cost of a screenful of buttons from that of the episodes off screen. A stall is the
// gap between two turns of the event loop, seen by a zero-interval timer (BENCH_TRACE=1 prints
// every gap over 15 ms).

#include "BenchSmoke.h"
#include "AppState.h"
#include "DetailSitePanelModel.h"
#include "DetailView.h"
#include "DrawingBench.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TestHttpServer.h"
#include "TokenStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using quorlin::test::Reply;
using quorlin::test::Request;
using quorlin::test::TestHttpServer;

namespace {

QByteArray envelope(const QByteArray &data) { return "{\"code\":0,\"data\":" + data + "}"; }

QByteArray detailWith(qint64 id, int count)
{
    QByteArray episodes;
    for (int i = 0; i < count; ++i) {
        if (i)
            episodes += ',';
        episodes += "{\"name\":\"第" + QByteArray::number(i + 1) + "集\",\"url\":\"http://v.invalid/" +
                    QByteArray::number(id) + "/" + QByteArray::number(i + 1) + ".m3u8\"}";
    }
    return envelope("{\"id\":" + QByteArray::number(id) + ",\"name\":\"候选" + QByteArray::number(id) +
                    "\",\"blurb\":\"<p>简介</p>\",\"episodes\":[" + episodes + "]}");
}

struct Rig {
    TestHttpServer server;
    std::unique_ptr<QuorlinMacApp> app;
    DetailView *view = nullptr;
    QQuickItem *screen = nullptr;
    bool ok = false;
};
Rig *g_rig = nullptr;

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QQuickItem *find(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *c : root->childItems())
        if (QQuickItem *f = find(c, name))
            return f;
    return nullptr;
}

bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return item != nullptr;
}

// Every cell the episode grid holds has its button (they are built in the background).
bool everyButtonBuilt(QQuickItem *grid)
{
    if (!grid)
        return false;
    QList<QQuickItem *> loaders;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("episodeLoader") && item->isVisible())
            loaders << item;
        for (QQuickItem *c : item->childItems())
            collect(c);
    };
    collect(grid);
    for (QQuickItem *l : loaders)
        if (!l->property("item").value<QObject *>())
            return false;
    return !loaders.isEmpty();
}

bool setUp(Rig &rig)
{
    const QString dir = QStringLiteral(QUORLIN_BENCH_TMP "/detail-episodes");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("/cache")).toUtf8());
    rig.server.route("GET", "/api/tv/home", Reply::json(envelope("{}")));
    rig.server.route("GET", "/api/tv/film/40",
                     Reply::json(envelope(R"({"film":{"id":40,"title":"雾港"},"vod_matches":[],"related":[]})")));
    rig.server.route("GET", "/api/tv/vod/sources",
                     Reply::json(envelope(R"({"sources":[{"key":"s1","name":"站一"}]})")));
    rig.server.route("POST", "/api/tv/vod/search",
                     Reply::json(envelope(R"({"list":[{"id":12,"name":"十二集"},{"id":2000,"name":"两千集"},{"id":200,"name":"两百集"}]})")));
    const QByteArray small = detailWith(12, 12), screenful = detailWith(200, 200), large = detailWith(2000, 2000);
    rig.server.route("POST", "/api/tv/vod/detail", [small, screenful, large](const Request &r) {
        return Reply::json(r.body.contains("\"2000\"") ? large : r.body.contains("\"200\"") ? screenful : small);
    });

    TokenStore *tokens = TokenStore::inMemory();
    auto *store = new LocalStore(dir + QStringLiteral("/Quorlin.conf"), tokens);
    tokens->setParent(store);
    store->setServerURL(rig.server.baseUrl());
    rig.app = std::make_unique<QuorlinMacApp>(store);
    if (!rig.app->open())
        return false;
    QQuickWindow *window = rig.app->window();
    window->resize(1360, 840);
    window->show();
    if (!spinUntil([&] { return window->isExposed(); }, 10000))
        return false;
    AppState *state = rig.app->appState();
    state->setShowSplash(false);
    FilmCard film;
    film.id = 40;
    film.title = QStringLiteral("雾港");
    state->openDetail(film);
    if (!spinUntil([&] { return (rig.screen = find(window->contentItem(), "detailScreen")) != nullptr; }, 10000))
        return false;
    rig.view = rig.screen->property("view").value<DetailView *>();
    if (!rig.view || !spinUntil([&] { return rig.view->bodyState() == DetailView::Content; }, 10000))
        return false;
    rig.view->selectSite(QStringLiteral("s1"));
    return spinUntil([&] { return rig.view->sitePanel()->state() == DetailSitePanelModel::Candidates; }, 10000);
}

// Opens candidate `index` from its site's list and returns the longest gap (ms) between two
// turns of the event loop until its last episode's label is on the grid and two frames more
// have been drawn; -1 when it never shows.
double openOnce(Rig &rig, int index, int episodes)
{
    QQuickWindow *window = rig.app->window();
    rig.view->sitePanel()->backToList();
    spinUntil([&] { return false; }, 150); // the grid settles

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (qEnvironmentVariableIsSet("BENCH_TRACE") && now - last > 15000000)
            std::fprintf(stderr, "gap %.1f ms at %.1f ms (episodes %d, loading %d)\n", (now - last) / 1e6, now / 1e6,
                         int(rig.view->sitePanel()->episodes()->count()), int(rig.view->loadingEpisodes()));
        longest = std::max(longest, now - last);
        last = now;
    });
    int framesAfter = -1;
    QMetaObject::Connection swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (framesAfter >= 0)
            ++framesAfter;
    }, Qt::QueuedConnection);
    tick.start();
    rig.view->sitePanel()->pickCandidate(index);
    const bool done = spinUntil([&] {
        if (framesAfter < 0 && rig.view->sitePanel()->episodes()->count() == episodes
            && shown(find(rig.screen, QStringLiteral("episodeButton0")))
            && everyButtonBuilt(find(rig.screen, QStringLiteral("siteEpisodeGrid"))))
            framesAfter = 0;
        // A scene with nothing left to build draws no more frames of its own: ask for them.
        if (framesAfter >= 0)
            window->update();
        return framesAfter >= 2;
    }, 20000);
    tick.stop();
    QObject::disconnect(swapped);
    return done ? longest / 1e6 : -1;
}

void BM_OpenCandidate(benchmark::State &state)
{
    const int episodes = int(state.range(0));
    const int index = episodes == 2000 ? 1 : episodes == 200 ? 2 : 0;
    std::vector<double> stalls;
    for (auto _ : state) {
        const double ms = openOnce(*g_rig, index, episodes);
        if (ms < 0) {
            state.SkipWithError("the episode grid did not show");
            return;
        }
        stalls.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(stalls.begin(), stalls.end());
    state.counters["longest_stall_ms"] = stalls.back();
    state.counters["median_stall_ms"] = stalls[stalls.size() / 2];
    state.counters["episodes"] = episodes;
}

} // namespace

int main(int argc, char **argv)
{
    if (!quorlin::bench::hasDisplay("bench_detail_episodes"))
        return 0;
    quorlin::bench::DrawingApp app(argc, argv);
    Rig rig;
    if (!setUp(rig)) {
        std::fprintf(stderr, "the detail screen did not come up\n");
        return 1;
    }
    g_rig = &rig;
    // Warm both once (QML components, the grid's first delegates), then measure in turns.
    openOnce(rig, 0, 12);
    openOnce(rig, 1, 2000);
    openOnce(rig, 2, 200);
    benchmark::RegisterBenchmark("OpenCandidate/episodes", BM_OpenCandidate)
        ->Arg(12)->Arg(200)->Arg(2000)->Iterations(quorlin::bench::runs(15))->UseManualTime()->Unit(benchmark::kMillisecond);
    quorlin::bench::runBenchmarks(argc, argv);
    g_rig = nullptr;
    return 0;
}
