// The channel screen end to end: the whole application in a real window against the local
// content server with a channel of 60 titles. Opens the channel from the top bar, chooses a
// year, scrolls to the second page and opens a card's title.
#include "AppState.h"
#include "CategoryMenus.h"
#include "CategoryView.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "MacRoute.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using quorlin::e2e::ContentServer;
using quorlin::e2e::testDir;
using quorlin::e2e::waitUntil;
using namespace quorlin::test;

namespace {

// An absent or malformed "data" member gives an empty object, so a bad answer shows up in the
// caller's own checks: with no channels the tab search leaves movieTab at -1.
QJsonObject fetchData(const QString &url)
{
    return quorlin::e2e::fetchJson(url).value("data").toObject();
}

} // namespace

class TestCategoryE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    // Declared after the server, so even without cleanup() the app would be destroyed first.
    std::unique_ptr<QuorlinMacApp> m_app;
    // Borrowed from m_app once it is open. item() reads through it, so no lookup can run before it
    // is set.
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    QQuickItem *categoryScreen() const { return item(QStringLiteral("categoryScreen")); }
    // Null until the channel screen is in the item tree, which is why conditions polled during
    // navigation test model() before reading from it.
    CategoryView *model() const
    {
        QQuickItem *screen = categoryScreen();
        return screen ? screen->property("model").value<CategoryView *>() : nullptr;
    }
    QList<QJsonObject> filmRequests() const { return m_server->requestsTo("/api/tv/films"); }
    // The recorded target is a path with its query, such as "/api/tv/films?channel=movie&page=2".
    // Decoding it fully lets Chinese text be compared as written; an absent key gives an empty
    // string.
    static QString query(const QJsonObject &request, const QString &key)
    {
        const QString target = request.value("target").toString();
        return QUrlQuery(QUrl(target).query()).queryItemValue(key, QUrl::FullyDecoded);
    }

private slots:
    // Runs after a failed check too. The app goes before the server it sends its requests to.
    void cleanup()
    {
        m_app.reset();
        m_server.reset();
    }

    void browseAChannel()
    {
        const QString dir = testDir("category-e2e");
        m_server = std::make_unique<ContentServer>(dir);
        // At 25 cards a page, 60 titles make pages of 25, 25 and 10, so there is a second page to
        // scroll to.
        QVERIFY2(m_server->start({"--no-media", "--channel-size", "movie=60"}),
                 qPrintable(m_server->errorString()));
        // Set before the store and the app are built, so that paths derived from these variables
        // lead into the test's own directory.
        qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (dir + "/cache").toUtf8());
        qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
        // Parenting the tokens to the store ties their lifetime to it. The server address is set
        // before the app is built, so its first requests already go to the local server.
        TokenStore *tokens = TokenStore::inMemory();
        auto *store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(m_server->baseUrl());
        m_app = std::make_unique<QuorlinMacApp>(store);
        QVERIFY(m_app->open());
        m_window = m_app->window();
        QVERIFY(m_window);
        m_window->resize(1360, 840);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        AppState *state = m_app->appState();
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 15000);

        // The movie channel's tab of the top bar.
        const QJsonArray channels = fetchData(m_server->baseUrl() + "/api/tv/home").value("channels").toArray();
        // Tabs are named by position in the server's channel list: with "movie" at index 2 the
        // test clicks channelTab2. -1 means the channel was not listed.
        int movieTab = -1;
        for (int i = 0; i < channels.size(); ++i)
            if (channels.at(i).toObject().value("path").toString() == "movie")
                movieTab = i;
        QVERIFY(movieTab >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item(QStringLiteral("channelTab%1").arg(movieTab))), 5000);
        click(m_window, item(QStringLiteral("channelTab%1").arg(movieTab)));
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRoute().kind(), MacRouteKind::Category, 5000);
        // The route can change before the screen exists, so model() is tested first in the polled
        // condition.
        QTRY_VERIFY_WITH_TIMEOUT(model() && model()->filmsModel()->rowCount() == 25, 10000);
        // The count is the channel's total, not the 25 cards loaded so far.
        QCOMPARE(findItem(categoryScreen(), "countText")->property("text").toString(), QStringLiteral("60 部"));
        QVERIFY(m_server->requestsTo("/api/tv/channels").size() >= 1);
        QCOMPARE(query(filmRequests().first(), "channel"), QStringLiteral("movie"));

        // The year of the channel's first title: the made-up titles share it, so it has pages.
        const QString year = fetchData(m_server->baseUrl() + "/api/tv/film/1").value("film").toObject()
                                 .value("year").toString();
        QVERIFY(!year.isEmpty());
        // Looked up inside yearMenu, because a bare "menuButton" does not say which menu it
        // belongs to.
        click(m_window, findItem(findItem(categoryScreen(), "yearMenu"), "menuButton"));
        QVERIFY(categorytest::openMenuEntry(m_window->contentItem(), 1));
        // Position 0 is the entry for no year and -1 means not found, so only a positive index is
        // a real year.
        const int entry = int(categorytest::openMenuEntries(m_window->contentItem()).indexOf(year));
        QVERIFY2(entry > 0, qPrintable(year));
        // Taken before the click, so the wait below can require exactly one new request for the
        // choice.
        const int before = int(filmRequests().size());
        click(m_window, categorytest::openMenuEntry(m_window->contentItem(), entry));
        QTRY_VERIFY_WITH_TIMEOUT(filmRequests().size() == before + 1 && !model()->loading(), 10000);
        QCOMPARE(query(filmRequests().last(), "year"), year);
        QVERIFY(model()->totalPages() >= 2);
        QCOMPARE(model()->filmsModel()->rowCount(), 25);

        // Scroll to the end: the second page of that year.
        QQuickItem *grid = findItem(categoryScreen(), "categoryGrid");
        // Stops once page 2 has arrived, so that the last request is still the one for page 2 when
        // it is checked below. The limit of 200 turns keeps a grid that never pages from hanging
        // the test.
        for (int i = 0; i < 200 && model()->page() < 2; ++i) {
            wheel(m_window, centreOf(grid), QPoint(0, -360));
            QTest::qWait(30);
        }
        QTRY_VERIFY_WITH_TIMEOUT(model()->page() == 2 && !model()->loadingMore(), 10000);
        QCOMPARE(query(filmRequests().last(), "page"), QStringLiteral("2"));
        QCOMPARE(query(filmRequests().last(), "year"), year);
        QVERIFY(model()->filmsModel()->rowCount() > 25);
        QTest::qWait(1200); // posters arrive
        const QString shots = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(shots);
        QVERIFY(m_window->grabWindow().save(shots + "/category-e2e.png"));

        // A card of the second page opens its title.
        int row = -1;
        // Rows 0 to 24 came with the first page, so the search starts at 25. A row with no card
        // item, or with a hidden one, is passed over.
        for (int i = 25; i < model()->films().count() && row < 0; ++i) {
            QQuickItem *card = findItem(grid, QStringLiteral("posterCard%1").arg(i));
            if (!card || !shown(card))
                continue;
            // The card must lie wholly inside the grid, or the click could miss it. In a grid 700
            // high, a card 300 high with its top at 450 would end at 750 and be skipped.
            const QPointF top = card->mapToItem(grid, QPointF(0, 0));
            if (top.y() >= 0 && top.y() + card->height() <= grid->height())
                row = i;
        }
        QVERIFY2(row >= 25, "a card of the second page is on screen");
        // Copied before the click, so the comparison with the route does not depend on the model
        // after the screen has changed.
        const FilmCard film = model()->films().records().at(row);
        click(m_window, findItem(grid, QStringLiteral("posterCard%1").arg(row)));
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRoute().kind(), MacRouteKind::Detail, 5000);
        QCOMPARE(state->currentRoute().target(), DetailTarget::film(film.id, film.doubanId, film.title));
    }
};

QUORLIN_GUI_TEST_MAIN(TestCategoryE2e)
#include "tst_category_e2e.moc"
