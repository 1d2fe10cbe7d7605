// The channel screen in a real Qt Quick window over a real application state and client,
// against a local HTTP server: the sidebar, the menus, the count, the paging as the grid
// scrolls (and by itself in a window the first pages do not fill), the states and the card.
#include "AppState.h"
#include "CategoryFixtures.h"
#include "CategoryMenus.h"
#include "CategoryView.h"
#include "GuiTest.h"
#include "MacRoute.h"
#include "QuickTestSupport.h"
#include "QuorlinColors.h"
#include "StatusViewLook.h"
#include "TestStore.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace quorlin::test;
using namespace categorytest;

class TestCategoryScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Built on a reference to the server, which therefore has to exist first and go last.
    std::unique_ptr<TestClient> m_client;
    // Takes a plain pointer from the client, so the client must outlive it.
    std::unique_ptr<AppState> m_state;
    // Its root item holds a plain pointer to the state, so the view is the first of the four to be
    // destroyed.
    std::unique_ptr<QQuickView> m_view;

    // The tests pick menu entries by position in the cleaned lists: year 1 is 2025 and 2 is 2024,
    // region 2 is 日本, sort 1 is 最新. The space in " latest" is deliberate input, as a value has to
    // be sent just as the server gave it.
    const PresetSpec presets{{"动作"},
                             {"全部", "2025", "2024"},
                             {"全部地区", "美国", "日本"},
                             {{"默认", "hot"}, {"最新", " latest"}, {"评分", "rating"}}};

    // Routes must be set on the server before this call, because the screen's first requests
    // follow from it. False means that the screen did not load or its window was not exposed, and
    // the other helpers must not be used then.
    bool open(const QString &path = QStringLiteral("movie"), QSize size = {1360, 840})
    {
        m_client = std::make_unique<TestClient>(*m_server, QTest::currentTestFunction());
        m_state = std::make_unique<AppState>(m_client->client.get());
        // Home lies below the channel, so the stack has two routes; opening a title makes it
        // three.
        m_state->setRouteStack({MacRoute::home(), MacRoute::category(path, QStringLiteral("电影"))});
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setColor(QColor("#07090E"));
        m_view->resize(size);
        // Initial properties only reach the root item if they are set before setSource(), which
        // creates it.
        m_view->setInitialProperties({{"appState", QVariant::fromValue(m_state.get())},
                                      {"route", QVariant::fromValue(m_state->currentRoute())}});
        m_view->setSource(QUrl(QStringLiteral("qrc:/Quorlin/screens/CategoryView/CategoryScreen.qml")));
        // The QML errors are printed first, since the caller's check only reports that open() was
        // false.
        if (m_view->status() != QQuickView::Ready) {
            qWarning() << m_view->errors();
            return false;
        }
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            return false;
        // The view holds this screen alone, so the test itself tells the model that it has come to
        // the front.
        model()->becameCurrent();
        return true;
    }

    // Null until the source has loaded. model() reads through it without a check, so it is for use
    // after a successful open().
    QQuickItem *root() const { return m_view->rootObject(); }
    CategoryView *model() const { return root()->property("model").value<CategoryView *>(); }
    // The window's whole tree, the menus' popup layer included.
    QQuickItem *scene() const { return m_view->contentItem(); }
    QQuickItem *item(const QString &name) const { return findItem(scene(), name); }
    // A missing item gives an empty text, so a comparison fails with a message instead of reading
    // through a null pointer.
    QString textOf(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    // Counted from the start of the test or the last clearRequests(), which is what the expected
    // request numbers refer to.
    QList<Request> filmRequests() const { return m_server->requests("GET", "/api/tv/films"); }

    // The number of cards alone is not enough: during a filter change the old grid stays and may
    // have the same count. The loading flag and the visible grid rule that out.
    bool waitForGrid(int cards)
    {
        return QTest::qWaitFor([&] {
            return model()->filmsModel()->rowCount() == cards && !model()->loading()
                && shown(item(QStringLiteral("categoryGrid")));
        }, 10000);
    }

    // Entries count from 0, the entry for no choice. It returns right after the click, so the
    // caller has to wait for the request or the grid.
    void chooseFromMenu(const QString &menu, int entry)
    {
        click(m_view.get(), findItem(item(menu), QStringLiteral("menuButton")));
        click(m_view.get(), openMenuEntry(scene(), entry));
    }
    // The filter keys of the last films request.
    QStringList lastFilterKeys() const
    {
        // Other keys such as the page are left out. The order is that of the query string, so the
        // expected lists also fix the order genre, region, year, sort. There must be a recorded
        // request, as last() needs a list that is not empty.
        QStringList keys;
        for (const auto &kv : filmRequests().last().query().queryItems())
            if (QStringList{"genre", "region", "year", "sort"}.contains(kv.first))
                keys << kv.first + "=" + filmRequests().last().queryValue(kv.first);
        return keys;
    }

    // Wheels the grid down until it shows its end, or until `stop` holds.
    void wheelToEnd(const std::function<bool()> &stop = {})
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, yet the
        // caller's next line still runs.
        QQuickItem *grid = item(QStringLiteral("categoryGrid"));
        QVERIFY(grid);
        // A page that arrives moves the end further down, so without `stop` the loop may run on
        // through several pages. The 200 turns bound it.
        for (int i = 0; i < 200 && !grid->property("atYEnd").toBool(); ++i) {
            if (stop && stop())
                return;
            wheel(m_view.get(), centreOf(grid), QPoint(0, -360));
            QTest::qWait(20);
        }
        // Running out of turns is a failure, unless the end or the caller's condition was reached
        // with the last one. An empty std::function must not be called, hence the test of `stop`
        // itself.
        QVERIFY(grid->property("atYEnd").toBool() || (stop && stop()));
    }
    // Reads the live count whenever it is called. "At least" is used because more than one request
    // may arrive between two looks.
    std::function<bool()> filmRequestsReach(int n) const
    {
        return [this, n] { return filmRequests().size() >= n; };
    }

    // Pictures are for looking at and are not compared; one with the same name is overwritten.
    void saveShot(const QString &name)
    {
        const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(dir);
        m_view->grabWindow().save(dir + "/" + name);
    }

private slots:
    // A new server for each test, so that neither routes nor recorded requests carry over.
    void init() { m_server = std::make_unique<TestHttpServer>(); }
    void cleanup()
    {
        // The reverse of the order in which they were built: the view uses the state, the state
        // the client, and the client the server.
        m_view.reset();
        m_state.reset();
        m_client.reset();
        m_server.reset();
    }

    // The header's count and menus and the sidebar as the channel list gives them; every
    // choice sends one first-page request with its keys, "重置" one without any.
    void headerSidebarAndMenus()
    {
        // "全部类型" must vanish and " 科幻" must lose its space, which the sidebar checks below look
        // for.
        m_server->route("GET", "/api/tv/channels",
                        Reply::json(channelsAnswer({{"movie", {"全部类型", "悬疑", " 科幻"}}}, presets)));
        m_server->route("GET", "/api/tv/films", pagedFilms(120));
        QVERIFY(open());
        QVERIFY(waitForGrid(25));
        QCOMPARE(textOf("channelTitle"), QStringLiteral("电影"));
        QCOMPARE(textOf("countText"), QStringLiteral("120 部"));
        QVERIFY(shown(item("countText")));
        // With no filter chosen there is nothing to reset.
        QVERIFY(!shown(item("resetButton")));
        QCOMPARE(item("genreSidebar")->width(), 176.0);
        QVERIFY(item("genreAll")->property("active").toBool());
        QCOMPARE(shownItems(scene(), "genre:悬疑").size(), 1);
        QCOMPARE(shownItems(scene(), "genre:科幻").size(), 1);
        // The sidebar has its own entry for no genre, so the server's must not appear beside it.
        QVERIFY(!item("genre:全部类型"));
        QCOMPARE(findItem(item("yearMenu"), "label")->property("text").toString(), QStringLiteral("年份"));
        QCOMPARE(findItem(item("regionMenu"), "label")->property("text").toString(), QStringLiteral("地区"));
        QCOMPARE(findItem(item("sortMenu"), "label")->property("text").toString(), QStringLiteral("排序"));
        saveShot("category-grid.png");

        click(m_view.get(), findItem(item("yearMenu"), "menuButton"));
        // Only one "全部": the preset's own is dropped and the menu puts its entry first. Polled,
        // because the popup may take a moment to open.
        QTRY_COMPARE_WITH_TIMEOUT(openMenuEntries(scene()), (QStringList{"全部", "2025", "2024"}), 3000);
        saveShot("category-year-menu.png");
        // From here the request numbers match the choices: 1 for the year, 2 for the sort order, 3
        // for the region, 4 for the genre and 5 for the reset.
        m_server->clearRequests();
        click(m_view.get(), openMenuEntry(scene(), 1));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 1));
        QTRY_VERIFY_WITH_TIMEOUT(!model()->loading(), 5000);
        QCOMPARE(lastFilterKeys(), QStringList{"year=2025"});
        QCOMPARE(findItem(item("yearMenu"), "label")->property("text").toString(), QStringLiteral("2025"));
        QVERIFY(item("yearMenu")->property("active").toBool());
        QTRY_VERIFY(shown(item("resetButton")));
        QVERIFY(openMenuEntries(scene()).isEmpty());

        chooseFromMenu("sortMenu", 1);
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 2));
        // The sort value goes out with its leading space, and the year chosen before stays in the
        // request.
        QCOMPARE(lastFilterKeys(), (QStringList{"year=2025", "sort= latest"}));
        QTRY_COMPARE(findItem(item("sortMenu"), "label")->property("text").toString(), QStringLiteral("最新"));

        chooseFromMenu("regionMenu", 2);
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 3));
        QCOMPARE(lastFilterKeys(), (QStringList{"region=日本", "year=2025", "sort= latest"}));

        click(m_view.get(), item("genre:科幻"));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 4));
        QCOMPARE(lastFilterKeys(), (QStringList{"genre=科幻", "region=日本", "year=2025", "sort= latest"}));
        QTRY_VERIFY(item("genre:科幻")->property("active").toBool());
        QVERIFY(!item("genreAll")->property("active").toBool());

        // The genre's answer is awaited first, so the reset starts from a settled grid.
        QTRY_VERIFY_WITH_TIMEOUT(!model()->loading(), 5000);
        click(m_view.get(), item("resetButton"));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 5));
        // Time for surplus requests to show up. Four filters are cleared at once, and that must
        // cost one request, not four.
        QTest::qWait(200);
        QCOMPARE(filmRequests().size(), 5);
        QCOMPARE(lastFilterKeys(), QStringList{});
        QTRY_VERIFY(!shown(item("resetButton")));
        QCOMPARE(findItem(item("yearMenu"), "label")->property("text").toString(), QStringLiteral("年份"));
        QCOMPARE(findItem(item("sortMenu"), "label")->property("text").toString(), QStringLiteral("排序"));
        QVERIFY(item("genreAll")->property("active").toBool());
    }

    // Scrolling to the end asks for the next page, up to the last one and no further.
    void scrollingPages()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        // 60 titles make pages of 25, 25 and 10.
        m_server->route("GET", "/api/tv/films", pagedFilms(60));
        QVERIFY(open());
        QVERIFY(waitForGrid(25));
        // The first page fills this window, so nothing more may be asked for before the grid is
        // scrolled.
        QTest::qWait(200);
        QCOMPARE(filmRequests().size(), 1);
        // Stops as soon as page 2 is asked for. Wheeling on to the end could already call for page
        // 3 and spoil the wait for exactly 50 cards.
        wheelToEnd(filmRequestsReach(2));
        QVERIFY(waitForGrid(50));
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
        wheelToEnd(filmRequestsReach(3));
        QVERIFY(waitForGrid(60));
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("3"));
        // No stop condition this time: the grid has to reach its true end, where page 3 of 3
        // leaves nothing to ask for.
        wheelToEnd();
        QTest::qWait(300);
        QCOMPARE(filmRequests().size(), 3);
        QVERIFY(!shown(item("loadingMore")));
    }

    // A next page that fails stops the paging at once, with the grid scrolled to its end: the
    // footer shows the error and "重试" instead of a spinner, and the page is asked for again
    // only when the user asks: the button, or the end scrolled back into view.
    void failedNextPageWaitsForTheUser_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message"); // empty: any text
        QTest::newRow("HTTP 500") << "500" << "HTTP 500";
        QTest::newRow("server error envelope") << "envelope" << "分页服务繁忙";
        QTest::newRow("connection dropped") << "close" << "";
        QTest::newRow("answer cut short") << "midbody" << "";
        QTest::newRow("server stopped") << "stopped" << "";
    }
    void failedNextPageWaitsForTheUser()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const auto serve = [this](const QString &failure) {
            m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
            m_server->route("GET", "/api/tv/films", [failure](const Request &r) {
                if (r.queryValue("page") == "1" || failure.isEmpty())
                    return pagedFilms(60)(r);
                if (failure == "500")
                    return Reply::withStatus(500);
                if (failure == "envelope")
                    return Reply::json(errorAnswer(503, "分页服务繁忙"));
                if (failure == "midbody") {
                    Reply cut = Reply::json(pageAnswer(idRange(26, 50), 60, 2, 3));
                    cut.mode = Reply::Mode::CloseMidBody;
                    return cut;
                }
                return Reply::close();
            });
        };
        serve(failure);
        QVERIFY(open());
        QVERIFY(waitForGrid(25));
        int nextPageLoads = 0;
        connect(model(), &CategoryView::loadStateChanged, this,
                [this, &nextPageLoads, was = false]() mutable {
                    if (model()->loadingMore() && !was)
                        ++nextPageLoads;
                    was = model()->loadingMore();
                });
        const quint16 port = m_server->port();
        if (failure == "stopped")
            m_server.reset();

        wheelToEnd([&] { return nextPageLoads >= 1; });
        QTRY_VERIFY_WITH_TIMEOUT(model()->hasError() && !model()->loadingMore(), 10000);
        // Nothing more is asked for by itself, however long the end stays on screen.
        const qsizetype logged = m_server ? filmRequests().size() : 0;
        QTest::qWait(600);
        QCOMPARE(nextPageLoads, 1);
        if (m_server)
            QCOMPARE(filmRequests().size(), logged);
        QCOMPARE(model()->films().count(), 25);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("moreFailure")), 10000);
        const QString shownText = textOf("moreErrorText");
        if (message.isEmpty())
            QVERIFY(!shownText.isEmpty());
        else
            QCOMPARE(shownText, message);
        QVERIFY(shown(item("moreRetryButton")));
        QCOMPARE(item("moreRetryButton")->property("title").toString(), QStringLiteral("重试"));
        QVERIFY(!shown(item("loadingMore")));
        // At the end of the grid the footer is in view.
        wheelToEnd();
        QQuickItem *footer = item("moreFailure");
        const QRectF inGrid = footer->mapRectToItem(item("categoryGrid"), footer->boundingRect());
        QVERIFY2(inGrid.top() >= 0 && inGrid.bottom() <= item("categoryGrid")->height(),
                 qPrintable(QStringLiteral("footer at %1-%2").arg(inGrid.top()).arg(inGrid.bottom())));
        saveShot("category-next-page-failed.png");
        QTest::qWait(300);
        QCOMPARE(nextPageLoads, 1);

        // "重试" asks once more; failing again shows the footer again.
        click(m_view.get(), item("moreRetryButton"));
        QTRY_COMPARE_WITH_TIMEOUT(nextPageLoads, 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("moreFailure")), 10000);
        QTest::qWait(300);
        QCOMPARE(nextPageLoads, 2);

        // The end scrolled away and back asks again; the server answers now.
        if (!m_server)
            m_server = std::make_unique<TestHttpServer>(port);
        QVERIFY(m_server->isListening());
        serve(QString());
        QQuickItem *grid = item("categoryGrid");
        for (int i = 0; i < 100 && !grid->property("atYBeginning").toBool(); ++i) {
            wheel(m_view.get(), centreOf(grid), QPoint(0, 360));
            QTest::qWait(20);
        }
        QVERIFY(grid->property("atYBeginning").toBool());
        QTest::qWait(200);
        QCOMPARE(nextPageLoads, 2);
        wheelToEnd([&] { return nextPageLoads >= 3; });
        QVERIFY(waitForGrid(50));
        QTRY_VERIFY(!shown(item("moreFailure")));
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
    }

    // A next page that adds no title ends the paging: a server that answers every page with
    // its first page, or an empty page, is asked once, not in a loop.
    void pageWithNothingNewEndsPaging_data()
    {
        QTest::addColumn<bool>("emptyPage");
        QTest::newRow("every page is page 1") << false;
        QTest::newRow("an empty page before the last") << true;
    }
    void pageWithNothingNewEndsPaging()
    {
        QFETCH(bool, emptyPage);
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->route("GET", "/api/tv/films", [emptyPage](const Request &r) {
            const qint64 page = r.queryValue("page").toLongLong();
            if (page == 1 || !emptyPage)
                return Reply::json(pageAnswer(idRange(1, 25), 75, 1, 3));
            return Reply::json(pageAnswer({}, 75, page, 3));
        });
        QVERIFY(open());
        QVERIFY(waitForGrid(25));
        wheelToEnd(filmRequestsReach(2));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 2));
        QTRY_VERIFY_WITH_TIMEOUT(!model()->loadingMore(), 5000);
        QTest::qWait(600);
        QCOMPARE(filmRequests().size(), 2);
        QCOMPARE(model()->films().count(), 25);
        QVERIFY(!shown(item("loadingMore")));
        QVERIFY(!shown(item("moreFailure")));
        // A filter change starts paging afresh.
        m_server->route("GET", "/api/tv/films", pagedFilms(60));
        chooseFromMenu("yearMenu", 1);
        QVERIFY(waitForGrid(25));
        wheelToEnd(filmRequestsReach(4));
        QVERIFY(waitForGrid(50));
    }

    // First pages that leave the end of the grid on screen ask for the next page without any
    // scrolling, after each page, until the last.
    void shortPagesFillTheWindow()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            // Page 1 holds ids 10 to 12, page 2 holds 20 to 22 and page 3 holds 30 to 32. No id
            // repeats, so nothing is skipped and the grid ends at 9 cards.
            const qint64 page = r.queryValue("page").toLongLong();
            return Reply::json(pageAnswer(idRange(page * 10, page * 10 + 2), 9, page, 3));
        });
        QVERIFY(open());
        QVERIFY(waitForGrid(9));
        // Leaves time for a fourth request, which would be wrong after the last page.
        QTest::qWait(300);
        QCOMPARE(filmRequests().size(), 3);
        QCOMPARE(filmRequests().at(1).queryValue("page"), QStringLiteral("2"));
        QCOMPARE(filmRequests().at(2).queryValue("page"), QStringLiteral("3"));
    }

    // A page that does not fill the window, of two: the second is asked for at once.
    void threeCardsOfTwoPages()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        // Three cards and then 25 make the 28 that the answers announce.
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            if (r.queryValue("page") == "1")
                return Reply::json(pageAnswer(idRange(1, 3), 28, 1, 2));
            return Reply::json(pageAnswer(idRange(4, 28), 28, 2, 2));
        });
        QVERIFY(open(QStringLiteral("movie"), {1360, 1000}));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 2));
        QCOMPARE(filmRequests().at(1).queryValue("page"), QStringLiteral("2"));
        QVERIFY(waitForGrid(28));
        QTest::qWait(200);
        QCOMPARE(filmRequests().size(), 2);
    }

    // A first page held while the grid is scrolled to its end: no next page until it answers.
    void heldResetWhileAtTheEnd()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            // Only the first page of 2025 is held. The unfiltered channel has 75 titles, so the
            // old grid stands at page 1 of 3 with pages left, and only the pending reload can keep
            // it from asking for the next one.
            if (r.queryValue("year") == "2025" && r.queryValue("page") == "1")
                return Reply::json(pageAnswer(idRange(101, 125), 50, 1, 2)).held("reset");
            return pagedFilms(75)(r);
        });
        QVERIFY(open());
        QVERIFY(waitForGrid(25));
        chooseFromMenu("yearMenu", 1);
        // The request has arrived but is not answered, so the reload stays pending until
        // release().
        QVERIFY(m_server->waitForHeld("reset"));
        // The old grid stays while the new first page is on its way.
        QVERIFY(shown(item("categoryGrid")));
        QVERIFY(!shown(item("categoryLoading")));
        wheelToEnd();
        QTest::qWait(300);
        // The opening page and the held one. Reaching the end of the old grid added none.
        QCOMPARE(filmRequests().size(), 2);
        m_server->release("reset");
        // Both grids have 25 cards, so the count cannot tell them apart; the first id, 101, can.
        QTRY_COMPARE_WITH_TIMEOUT(model()->films().records().first().id, qint64(101), 5000);
        // The new grid pages from its own first page.
        wheelToEnd(filmRequestsReach(3));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 3));
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(filmRequests().last().queryValue("year"), QStringLiteral("2025"));
    }

    // Loading, error with "重试" (the first page again, not the channel list), empty, and a
    // card that opens its title.
    void statesAndCards()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->route("GET", "/api/tv/films",
                        Reply::json(errorAnswer(502, "上游超时"), 502).held("first"));
        QVERIFY(open());
        QVERIFY(m_server->waitForHeld("first"));
        QVERIFY(shown(item("categoryLoading")));
        QCOMPARE(findItem(item("categoryLoading"), "message")->property("text").toString(),
                 QStringLiteral("正在加载精彩内容…"));
        m_server->release("first");
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("categoryError")), 5000);
        QCOMPARE(findItem(item("categoryError"), "statusText")->property("text").toString(),
                 QStringLiteral("上游超时"));
        // No symbol; the text in textMuted, 12 above "重试", which has no symbol.
        QCOMPARE(statusLook(item("categoryError")),
                 (StatusLook{"", QColor(), QuorlinColors::textMuted(), 12, "重试", ""}));
        QVERIFY(!shown(item("categoryGrid")));
        QVERIFY(!shown(item("countText")));
        saveShot("category-error.png");

        m_server->clearRequests();
        m_server->route("GET", "/api/tv/films", Reply::json(pageAnswer({}, 0, 1, 1)));
        click(m_view.get(), findItem(item("categoryError"), "retryButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("categoryEmpty")), 5000);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().path, QByteArray("/api/tv/films"));
        QCOMPARE(findItem(item("categoryEmpty"), "statusText")->property("text").toString(),
                 QStringLiteral("当前筛选条件下暂无影片"));
        // "film.stack" and the text, both in textMuted, 10 apart, no button.
        QCOMPARE(statusLook(item("categoryEmpty")),
                 (StatusLook{"film.stack", QuorlinColors::textMuted(), QuorlinColors::textMuted(), 10, "", ""}));
        saveShot("category-empty.png");
        QVERIFY(!shown(item("countText")));

        m_server->route("GET", "/api/tv/films", pagedFilms(4, 70));
        chooseFromMenu("yearMenu", 2);
        QVERIFY(waitForGrid(4));
        QTRY_VERIFY(shown(item("posterCard2")));
        click(m_view.get(), item("posterCard2"));
        QTRY_COMPARE(m_state->currentRoute().kind(), MacRouteKind::Detail);
        QCOMPARE(m_state->currentRoute().target().id, qint64(72));
        QCOMPARE(m_state->routeCount(), 3);
    }
};

QUORLIN_GUI_TEST_MAIN(TestCategoryScreen)
#include "tst_category_screen.moc"
