// The detail screen's resource-site panel in the whole application under Xvfb: against the
// local content server, a site chosen in the rail lists its candidates, a candidate opens its
// episode grid and its episode 3 plays in the player; against a test server, a candidate with
// 2,000 episodes builds buttons only for the rows on screen.

#include "../app/ShellTestApp.h"
#include "AppState.h"
#include "CinemaVideoSurface.h"
#include "DetailSitePanelModel.h"
#include "DetailView.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "PlayerView.h"
#include "QuickTestSupport.h"
#include "SourcesFixtures.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <optional>

using quorlin::e2e::ContentServer;
using quorlin::e2e::testDir;
using quorlin::e2e::waitUntil;
using namespace quorlin::test;
namespace fx = sources_fixtures;

namespace {

QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

// The one item of that name that is on screen inside the window (nothing while none is).
QQuickItem *onScreen(QQuickWindow *window, QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : shownItems(root, name)) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (centre.y() > 0 && centre.y() < window->height() && centre.x() > 0 && centre.x() < window->width())
            return item;
    }
    return nullptr;
}

void saveShot(QQuickWindow *window, const QString &name)
{
    const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
    QDir().mkpath(artifacts);
    QVERIFY(window->grabWindow().save(artifacts + QLatin1Char('/') + name));
}

// The whole application in a window of the usual size, on the given server, showing the
// detail screen of `film` (nothing when it does not come up).
struct AppWindow : shell_test::ShownApp {
    QQuickItem *screen = nullptr;
    DetailView *view = nullptr;
};
std::optional<AppWindow> openDetailWindow(const QString &name, const QString &serverUrl, qint64 id,
                                          const QString &doubanId, const QString &title)
{
    AppWindow w;
    static_cast<shell_test::ShownApp &>(w) = shell_test::showApp(name, serverUrl);
    if (!w.window)
        return std::nullopt;
    FilmCard film;
    film.id = id;
    film.doubanId = doubanId;
    film.title = title;
    w.state->openDetail(film);
    w.screen = waitForItem(w.root, "detailScreen");
    w.view = w.screen ? w.screen->property("view").value<DetailView *>() : nullptr;
    if (!w.view)
        return std::nullopt;
    return w;
}

} // namespace

class TestDetailSourcesApp : public QObject
{
    Q_OBJECT
private slots:
    void siteCandidateEpisodePlays()
    {
        ContentServer server(testDir("detail-sources-app"));
        QVERIFY2(server.start({"--sequels"}), qPrintable(server.errorString()));
        QVERIFY(server.waitForMedia(120000));
        std::optional<AppWindow> w = openDetailWindow("detail-sources-app-client", server.baseUrl(), 16,
                                                      QStringLiteral("35000272"), QStringLiteral("长夜行舟"));
        QVERIFY(w);
        QQuickWindow *window = w->window;
        AppState *state = w->state;
        QQuickItem *root = w->root;
        QQuickItem *screen = w->screen;

        // The rail's 星河资源: its title search finds the title and its sequel.
        QQuickItem *site = nullptr;
        QVERIFY(waitUntil([&] { return (site = onScreen(window, screen, "railSite_xinghe")); }, 15000));
        QTest::qWait(200);
        click(window, site);
        QQuickItem *header = nullptr;
        QVERIFY(waitUntil([&] {
            header = onScreen(window, screen, "sitePanelHeader");
            return header && header->property("title").toString() == QStringLiteral("星河资源 · 共 2 项匹配结果");
        }, 15000));
        const QList<QJsonObject> searches = server.requestsTo("/api/tv/vod/search");
        QCOMPARE(searches.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(searches.first().value("body").toString().toUtf8()).object();
        QCOMPARE(body.value("source_key").toString(), QStringLiteral("xinghe"));
        QCOMPARE(body.value("keyword").toString(), QStringLiteral("长夜行舟"));
        QQuickItem *candidate = nullptr;
        QVERIFY(waitUntil([&] { return (candidate = onScreen(window, screen, "posterCard1")); }, 10000));
        QTest::qWait(800); // posters in
        saveShot(window, "detail-site-candidates.png");

        // The sequel (the second tile): its 12 episodes.
        QCOMPARE(candidate->property("film").value<FilmCard>().title, QStringLiteral("长夜行舟 续篇"));
        click(window, candidate);
        QQuickItem *episode = nullptr;
        QVERIFY(waitUntil([&] { return (episode = onScreen(window, screen, "episodeButton2")); }, 15000));
        QCOMPARE(textOf(findItem(screen, "siteTitle")), QStringLiteral("长夜行舟 续篇"));
        QCOMPARE(findItem(screen, "siteEpisodesHeader")->property("title").toString(), QStringLiteral("选集 (12)"));
        QVERIFY(shown(findItem(screen, "siteBackButton")));
        QCOMPARE(episode->property("title").toString(), QStringLiteral("第3集"));
        QTest::qWait(800);
        saveShot(window, "detail-site-episodes.png");

        // Episode 3: the player plays that episode of the sequel on this site.
        click(window, episode);
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRouteKind(), int(MacRouteKind::Player), 5000);
        const PlaybackRequest request = state->routeStack().last().request();
        QCOMPARE(request.episodeIndex, 2);
        QCOMPARE(request.startPositionSeconds, 0.0);
        QCOMPARE(request.matches.first().id(), QStringLiteral("xinghe:1516"));
        QCOMPARE(request.matches.first().vodName, QStringLiteral("长夜行舟 续篇"));
        QQuickItem *playerScreen = waitForItem(root, "playerScreen");
        QVERIFY(playerScreen);
        auto *player = playerScreen->property("model").value<PlayerView *>();
        QVERIFY(player);
        QCOMPARE(player->currentEpisodeIndex(), 2);
        QVERIFY(server.waitForRequest("/media/ep03/", 20000));
        auto *surface = playerScreen->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 5, 30000);
        QVERIFY(player->titleLine().endsWith(QStringLiteral("第3集")));
    }

    // 2,000 episodes: the grid holds buttons for the rows on screen only; scrolling the panel
    // to its end brings the last episode, labelled by its position.
    void longEpisodeListIsBuiltLazily()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/home", Reply::json(fx::envelope("{}")));
        server.route("GET", "/api/tv/film/40", Reply::json(fx::film40()));
        server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        server.route("POST", "/api/tv/vod/search", Reply::json(fx::twoCandidates()));
        server.route("POST", "/api/tv/vod/detail", Reply::json(fx::itemDetail(11, 2000)));
        std::optional<AppWindow> w = openDetailWindow("detail-sources-lazy", server.baseUrl(), 40,
                                                      QStringLiteral("d40"), QStringLiteral("雾港"));
        QVERIFY(w);
        QQuickWindow *window = w->window;
        AppState *state = w->state;
        QQuickItem *screen = w->screen;
        DetailView *view = w->view;
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        view->selectSite(QStringLiteral("s2"));
        QTRY_COMPARE_WITH_TIMEOUT(view->sitePanel()->state(), DetailSitePanelModel::Candidates, 10000);
        view->sitePanel()->pickCandidate(0);
        QQuickItem *first = nullptr;
        QVERIFY(waitUntil([&] { return (first = onScreen(window, screen, "episodeButton0")); }, 15000));

        QQuickItem *grid = findItem(screen, "siteEpisodeGrid");
        QVERIFY(grid);
        const int columns = grid->property("columns").toInt();
        QVERIFY2(columns >= 2, qPrintable(QString::number(columns)));
        // Each button is 98 to 140 wide, 10 apart.
        QVERIFY(first->width() >= 98 && first->width() <= 140);
        QQuickItem *second = findItem(screen, "episodeButton1");
        QVERIFY(second);
        QCOMPARE(second->mapToScene({0, 0}).x() - first->mapToScene({0, 0}).x(), first->width() + 10);
        auto built = [&] {
            QList<QQuickItem *> all;
            for (int i = 0; i < 2000; i += 1) {
                if (QQuickItem *b = findItem(grid, QStringLiteral("episodeButton%1").arg(i)); b && b->isVisible())
                    all << b;
            }
            return all.size();
        };
        const int rowsOnScreen = int(window->height() / grid->property("cellHeight").toReal()) + 3;
        QVERIFY(rowsOnScreen * columns < 400);
        QVERIFY2(built() <= rowsOnScreen * columns, qPrintable(QString::number(built())));

        // To the end of the panel: the last row is built, the first is not.
        QQuickItem *scroll = findItem(screen, "detailPanelScroll");
        QVERIFY(scroll);
        const qreal cellHeight = grid->property("cellHeight").toReal();
        const qreal rows = std::ceil(2000.0 / columns);
        // The panel's height follows the grid's once the layout has settled.
        qreal end = 0;
        const bool tall = waitUntil([&] {
            end = scroll->property("contentHeight").toReal() - scroll->height();
            return end > (rows - 10) * cellHeight;
        }, 5000);
        QVERIFY2(tall, qPrintable(QString::number(end)));
        scroll->setProperty("contentY", end);
        QQuickItem *last = nullptr;
        QVERIFY(waitUntil([&] { return (last = onScreen(window, screen, "episodeButton1999")); }, 5000));
        QCOMPARE(last->property("title").toString(), QStringLiteral("E2000"));
        // Buttons are built in the background: the rest of the last rows follow.
        QQuickItem *third = nullptr;
        QVERIFY(waitUntil([&] { return (third = onScreen(window, screen, "episodeButton1997")); }, 5000));
        QCOMPARE(third->property("title").toString(), QStringLiteral("第1998集"));
        QVERIFY(!onScreen(window, screen, "episodeButton0"));
        QVERIFY2(built() <= rowsOnScreen * columns, qPrintable(QString::number(built())));

        // A click there plays that episode.
        click(window, last);
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRouteKind(), int(MacRouteKind::Player), 5000);
        QCOMPARE(state->routeStack().last().request().episodeIndex, 1999);
    }
};

QUORLIN_GUI_TEST_MAIN(TestDetailSourcesApp)
#include "tst_detail_sources_app.moc"
