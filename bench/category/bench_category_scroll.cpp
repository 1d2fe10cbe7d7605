// Scrolls the channel screen's grid from top to bottom over a channel of 500 titles, loaded as
// 20 appended pages of 25 from the local content server, and reports the frame times (median,
// 95th percentile, worst) beside a plain GridView of the same cards (the same MacPosterCard,
// the same cell size, the same records) scrolled the same way in the same run.
//
// Posters come from the content server (its artwork, loaded and decoded as the cards come into
// view). A warm-up scroll of the plain grid runs first, so both measured scrolls find the
// images in the same cache state.

#include "AppState.h"
#include "ApiModels.h"
#include "CatalogQuery.h"
#include "CategoryView.h"
#include "ContentServerProcess.h"
#include "DrawingBench.h"
#include "LocalStore.h"
#include "MacRoute.h"
#include "QuorlinClient.h"
#include "RecordListModel.h"
#include "ScrollFrames.h"
#include "TokenStore.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <clocale>
#include <cstdio>
#include <memory>

using namespace quorlin::bench;

namespace {

constexpr qreal stepPx = 16; // about 1000 px/s at 60 frames per second
constexpr int channelSize = 500;
constexpr int pageSize = 25;
const QString channelPath = QStringLiteral("movie");

AppState *g_state = nullptr;
RecordList<FilmCard> *g_cards = nullptr;

std::unique_ptr<QQuickView> makeView()
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QColor("#07090E"));
    view->resize(1360, 840);
    return view;
}

bool showView(QQuickView &view)
{
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    while (!view.isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return true;
}

// The plain grid: a GridView of MacPosterCard over the same records, with the cell size of
// the channel grid at the same width.
FrameStats scrollPlainGrid(qreal *height)
{
    auto view = makeView();
    QDir().mkpath(QStringLiteral(QUORLIN_BENCH_TMP));
    const QString path = QStringLiteral(QUORLIN_BENCH_TMP "/plain-grid.qml");
    QFile qml(path);
    qml.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qml.write("import QtQuick\n"
              "import Quorlin\n"
              "Item {\n"
              "  property var films\n"
              "  GridView {\n"
              "    objectName: 'grid'\n"
              "    x: 238.5; y: 130; width: parent.width - 253; height: parent.height - 130\n"
              "    FontMetrics { id: titleFont; font.family: 'Noto Sans CJK SC'; font.pixelSize: 14 }\n"
              "    readonly property real columnWidth: QuorlinMetrics.posterGridColumnWidth(width - 19)\n"
              "    cellWidth: columnWidth + 18\n"
              "    cellHeight: columnWidth * 1.5 + 7 + Math.ceil(titleFont.height) + 20\n"
              "    model: parent.films\n"
              "    delegate: MacPosterCard { required property var record; width: GridView.view.columnWidth; film: record }\n"
              "  }\n"
              "}\n");
    qml.close();
    view->setInitialProperties({{"films", QVariant::fromValue(static_cast<QObject *>(g_cards))}});
    view->setSource(QUrl::fromLocalFile(path));
    if (!showView(*view))
        return {};
    auto *grid = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("grid"));
    settle(1500);
    const FrameStats s = scrollToEnd(*view, grid, stepPx);
    *height = grid->property("contentHeight").toReal();
    return s;
}

void BM_PlainGridScroll(benchmark::State &state)
{
    for (auto _ : state) {
        qreal height = 0;
        const FrameStats s = scrollPlainGrid(&height);
        report(state, s, height);
    }
}

void BM_ChannelScroll(benchmark::State &state)
{
    for (auto _ : state) {
        auto view = makeView();
        view->setInitialProperties({{"appState", QVariant::fromValue(g_state)},
                                    {"route", QVariant::fromValue(MacRoute::category(channelPath, "电影"))}});
        view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/CategoryView/CategoryScreen.qml")));
        if (!showView(*view)) {
            state.SkipWithError("CategoryScreen.qml did not load");
            return;
        }
        auto *model = view->rootObject()->property("model").value<CategoryView *>();
        auto *grid = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("categoryGrid"));
        model->becameCurrent();
        // Scroll to the end until every page is in: the grid appends them one by one.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && (model->loading() || model->page() < model->totalPages()
                                       || model->loadingMore())) {
            grid->setProperty("contentY", scrollEnd(grid));
            settle(20);
        }
        if (model->films().count() != channelSize) {
            state.SkipWithError("the channel did not load all its pages");
            return;
        }
        grid->setProperty("contentY", grid->property("originY").toReal() - grid->property("topMargin").toReal());
        settle(1500);
        measureScroll(state, *view, grid, stepPx);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay("bench_category_scroll"))
        return 0;
    DrawingApp app(argc, argv);

    QProcess server;
    const QString base =
        startContentServer(server, {"--no-media", "--channel-size", channelPath + "=" + QString::number(channelSize)});
    if (base.isEmpty()) {
        std::fprintf(stderr, "bench_category_scroll needs the content server (build quorlin-content-server)\n");
        return 1;
    }
    const QString dir = QStringLiteral(QUORLIN_BENCH_TMP "/category");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    TokenStore *tokens = TokenStore::inMemory();
    auto *store = new LocalStore(dir + QStringLiteral("/Quorlin.conf"), tokens);
    tokens->setParent(store);
    store->setServerURL(base);
    QuorlinClient client(store);
    AppState appState(&client);
    g_state = &appState;

    // The plain grid's records: the same 20 pages the screen appends.
    RecordList<FilmCard> cards;
    g_cards = &cards;
    QList<FilmCard> all;
    for (int page = 1; page <= channelSize / pageSize; ++page) {
        FilmQuery query;
        query.channel = channelPath;
        const Result<FilmPageData> answer = QCoro::waitFor(client.getFilms(query, page, pageSize));
        if (!answer) {
            std::fprintf(stderr, "page %d failed: %s\n", page, qPrintable(answer.error().description()));
            return 1;
        }
        all += answer.value().items;
    }
    cards.setRecords(all);
    std::fprintf(stderr, "posters: %s, %lld cards\n", qPrintable(base), qlonglong(all.size()));

    qreal ignored = 0;
    scrollPlainGrid(&ignored); // warm-up: the images into the cache

    benchmark::RegisterBenchmark("PlainGridScroll/500", BM_PlainGridScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChannelScroll/500", BM_ChannelScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    runBenchmarks(argc, argv);
    stopContentServer(server);
    return 0;
}
