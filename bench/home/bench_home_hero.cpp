// The home hero carousel with a short and a very long hero list, side by side in one run: the
// time from a new feed to its first drawn frame, and one carousel step to its drawn frame.
// The 5-title list is the baseline; the carousel's cost should not grow with the list.

#include "AppState.h"
#include "DrawingBench.h"
#include "HomeTestSupport.h"
#include "HomeView.h"
#include "MacRoute.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <memory>

using namespace quorlin::bench;

namespace {

HomeData heroFeed(int count)
{
    HomeData d;
    d.hero.reserve(count);
    for (int i = 0; i < count; ++i) {
        FilmCard f;
        f.id = i + 1;
        f.title = QStringLiteral("主打 %1").arg(i + 1);
        f.year = QStringLiteral("2024");
        f.rate = QStringLiteral("8.6");
        f.synopsis = QStringLiteral("一段关于坚持与重逢的故事。");
        d.hero << f;
    }
    return d;
}

// The home screen in its window, over a state whose feed the benchmark sets.
struct HeroScreen {
    FeedState state{nullptr};
    QQuickView view;

    HeroScreen()
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1360, 840);
        view.setInitialProperties({{"appState", QVariant::fromValue(static_cast<AppState *>(&state))},
                                   {"route", QVariant::fromValue(MacRoute::home())}});
        view.setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/HomeView/HomeScreen.qml")));
        view.show();
        state.setHomeLoading(false);
    }
    HomeView *model() const { return view.rootObject()->property("model").value<HomeView *>(); }
    // Spins the event loop until the next frame has been drawn.
    void nextFrame()
    {
        QSignalSpy frame(&view, &QQuickWindow::frameSwapped);
        view.update();
        frame.wait(5000);
    }
};

void BM_HeroFeedShown(benchmark::State &st)
{
    HeroScreen screen;
    const HomeData feed = heroFeed(int(st.range(0)));
    screen.nextFrame();
    int dots = 0;
    for (auto _ : st) {
        screen.state.setHomeData(feed);
        screen.nextFrame();
        st.PauseTiming();
        dots = screen.model()->heroDotCount();
        screen.state.setHomeData(HomeData{});
        screen.nextFrame();
        st.ResumeTiming();
    }
    st.counters["dots"] = dots;
}

void BM_HeroStep(benchmark::State &st)
{
    HeroScreen screen;
    screen.state.setHomeData(heroFeed(int(st.range(0))));
    screen.nextFrame();
    HomeView *model = screen.model();
    for (auto _ : st) {
        model->advanceHero();
        screen.nextFrame();
    }
    st.counters["dots"] = model->heroDotCount();
}

} // namespace

BENCHMARK(BM_HeroFeedShown)->Arg(5)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeroStep)->Arg(5)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (!hasDisplay("bench_home_hero"))
        return 0;
    DrawingApp app(argc, argv);
    runBenchmarks(argc, argv);
    return 0;
}
