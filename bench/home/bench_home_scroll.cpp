// Scrolls the home screen from top to bottom over a feed of 30 shelves × 40 titles and
// reports the frame times (median and worst) and the peak resident memory, beside the same
// scroll of a plain ListView of the same height in the same run.
//
// Posters come from the local content server when its executable is built (120 distinct
// images, loaded and decoded as the rows come into view); without it the cards show their
// placeholders.

#include "AppState.h"
#include "ContentServerProcess.h"
#include "DrawingBench.h"
#include "HomeTestSupport.h"
#include "MacRoute.h"
#include "ScrollFrames.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace quorlin::bench;

namespace {

QString g_imageBase; // "http://127.0.0.1:PORT" when the content server runs

HomeData bigFeed(int shelves, int perShelf)
{
    HomeData d;
    auto card = [](int n) {
        FilmCard f;
        f.id = n;
        f.title = QStringLiteral("影片 %1").arg(n);
        f.year = QString::number(2000 + n % 26);
        f.rate = QString::number(5 + (n % 50) / 10.0, 'f', 1);
        f.episodeInfo = n % 3 ? QStringLiteral("更新至%1集").arg(n % 40 + 1) : QString();
        f.genres = {QStringLiteral("剧情"), QStringLiteral("悬疑")};
        f.synopsis = QStringLiteral("一段关于坚持与重逢的故事。");
        if (!g_imageBase.isEmpty()) {
            const int id = n % 60 + 1;
            const QString ext = (n / 60) % 2 ? QStringLiteral("jpg") : QStringLiteral("png");
            f.poster = g_imageBase + QStringLiteral("/images/poster/%1.%2").arg(id).arg(ext);
            f.backdrop = g_imageBase + QStringLiteral("/images/backdrop/%1.jpg").arg(id);
        }
        return f;
    };
    for (int i = 0; i < 5; ++i)
        d.hero << card(i + 1);
    for (int i = 0; i < 12; ++i) {
        WatchHistoryItem h;
        h.id = QStringLiteral("h%1").arg(i);
        h.title = QStringLiteral("继续 %1").arg(i);
        h.episode = i;
        h.percent = 10 + i * 7;
        if (!g_imageBase.isEmpty())
            h.cover = g_imageBase + QStringLiteral("/images/backdrop/%1.jpg").arg(i + 10);
        d.continueWatching << h;
    }
    for (int s = 0; s < shelves; ++s) {
        TvShelf shelf;
        shelf.id = QStringLiteral("s%1").arg(s);
        shelf.title = QStringLiteral("片单 %1").arg(s + 1);
        shelf.channel = s % 2 ? QStringLiteral("tv") : QString();
        for (int i = 0; i < perShelf; ++i)
            shelf.items << card(1000 + s * perShelf + i);
        d.shelves << shelf;
    }
    return d;
}

constexpr qreal stepPx = 16; // about 1000 px/s at 60 frames per second
constexpr int shelfCount = 30;
constexpr int titlesPerShelf = 40;
// The home scroll's height for this feed, worked out from its row sizes (hero 490; the
// continue-watching row about 241; a shelf about 352; 30 between rows; 44 below): the
// baseline list gets the same height without loading the home screen first, so each
// benchmark's peak memory is its own. Both report the height they scrolled.
constexpr qreal homeHeightEstimate = 490 + 30 + 241 + shelfCount * (30 + 352) + 44;

std::unique_ptr<QQuickView> makeView()
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QColor("#07090E"));
    view->resize(1360, 840);
    return view;
}

// Baseline: a plain ListView of rectangles of the same total height, scrolled the same way.
void BM_PlainListScroll(benchmark::State &state)
{
    for (auto _ : state) {
        auto view = makeView();
        const int rows = std::max(1, int((homeHeightEstimate + 30) / 320));
        view->setInitialProperties({{"rows", rows}});
        QFile::remove(QStringLiteral(QUORLIN_BENCH_TMP "/plain.qml"));
        QDir().mkpath(QStringLiteral(QUORLIN_BENCH_TMP));
        QFile qml(QStringLiteral(QUORLIN_BENCH_TMP "/plain.qml"));
        qml.open(QIODevice::WriteOnly);
        qml.write("import QtQuick\n"
                  "ListView { objectName: 'list'; property int rows: 1; model: rows; spacing: 30\n"
                  "  delegate: Rectangle { width: ListView.view.width; height: 290; color: '#0D1119' } }\n");
        qml.close();
        view->setSource(QUrl::fromLocalFile(qml.fileName()));
        view->show();
        while (!view->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto *list = view->rootObject();
        measureScroll(state, *view, list, stepPx);
    }
}

void BM_HomeScroll(benchmark::State &state)
{
    const QString dir = QStringLiteral(QUORLIN_BENCH_TMP "/home");
    QDir().mkpath(dir);
    // No client: the feed is set directly and nothing reaches the server.
    FeedState appState(nullptr);
    appState.setHomeData(bigFeed(shelfCount, titlesPerShelf));
    appState.setHomeLoading(false);
    for (auto _ : state) {
        auto view = makeView();
        view->setInitialProperties({{"appState", QVariant::fromValue(static_cast<AppState *>(&appState))},
                                    {"route", QVariant::fromValue(MacRoute::home())}});
        view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/HomeView/HomeScreen.qml")));
        if (view->status() != QQuickView::Ready) {
            state.SkipWithError("HomeScreen.qml did not load");
            return;
        }
        view->show();
        while (!view->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto *scroll = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("homeScroll"));
        // Let the first rows and the hero settle before measuring.
        settle(1500);
        measureScroll(state, *view, scroll, stepPx);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("bench_home_scroll"))
        return 0;
    DrawingApp app(argc, argv);

    QProcess server;
    g_imageBase = startContentServer(server, {"--no-media"});
    std::fprintf(stderr, "posters: %s\n", g_imageBase.isEmpty() ? "placeholders only" : qPrintable(g_imageBase));

    // The baseline runs first, so the process's peak memory after it is the baseline's own.
    benchmark::RegisterBenchmark("PlainListScroll/sameHeight", BM_PlainListScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HomeScroll/30x40", BM_HomeScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    runBenchmarks(argc, argv);
    stopContentServer(server);
    return 0;
}
