// The channel screen's model over a real application state and client, against a local HTTP
// server: the order of its requests, the filters it sends, its paging and its states.
#include "AppState.h"
#include "CategoryFixtures.h"
#include "CategoryView.h"
#include "TestStore.h"

#include <QtTest>

#include <memory>

using namespace quorlin::test;
using namespace categorytest;

namespace {

// The query keys that stand for a selection. The filter test uses this list only to pick them out
// of a request and skip channel, page and limit, so its order has no effect.
const QStringList filterKeys{"genre", "region", "year", "sort"};

// Keeps the keys in the order they stand in the query, repeats included, so comparing the list
// checks order and surplus keys as well as presence.
QStringList sentKeys(const Request &r)
{
    QStringList keys;
    for (const auto &item : r.query().queryItems())
        keys << item.first;
    return keys;
}

// Ids in grid order and with repeats kept, so a comparison with idRange() also catches a wrong
// order or a film shown twice.
QList<qint64> gridIds(const CategoryView &view)
{
    QList<qint64> ids;
    for (const FilmCard &f : view.films().records())
        ids << f.id;
    return ids;
}

} // namespace

class TestCategoryView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<CategoryView> m_view;

    void makeView(const QString &path = QStringLiteral("movie"))
    {
        // The test function's name is handed over as the client's name. It differs between tests,
        // but the data rows of one test share it.
        m_client = std::make_unique<TestClient>(*m_server, QTest::currentTestFunction());
        // The state gets a plain pointer to a client that m_client owns, and the view gets one to
        // the state below, so each owner has to outlive its user.
        m_state = std::make_unique<AppState>(m_client->client.get());
        m_view = std::make_unique<CategoryView>();
        m_view->setAppState(m_state.get());
        m_view->setChannelPath(path);
        m_view->setChannelTitle(QStringLiteral("电影"));
    }

    QList<Request> filmRequests() const { return m_server->requests("GET", "/api/tv/films"); }

    // Shows the screen and waits until the first page is applied.
    bool showAndSettle()
    {
        // The wait ends as soon as loading() is false, so it relies on becameCurrent() switching
        // it on before returning. True means settled, not successful: failures() gets true for a
        // first page that ended in an error. False means nothing settled within 5 seconds.
        m_view->becameCurrent();
        return QTest::qWaitFor([this] { return !m_view->loading(); }, 5000);
    }

    // Genres, years, regions and sorts, the last as title and value. Years, regions and sorts open
    // with the entry for no choice, so index 1 is the first real one: chooseYear(1) is 2025. The
    // blank in " latest" is there to show that a sort value is sent untrimmed.
    const PresetSpec presets{{"动作", "喜剧"},
                             {"全部", "2025", "2024"},
                             {"全部地区", "美国", "日本"},
                             {{"默认", "hot"}, {"最新", " latest"}, {"评分", "rating"}}};

private slots:
    void init() { m_server = std::make_unique<TestHttpServer>(); }
    // Runs after each test and data row, also when a check has ended the test early. The order is
    // the reverse of makeView(), so no object is destroyed while one that points to it is alive.
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
        m_client.reset();
        m_server.reset();
    }

    // The channel list first, and the first page only once it has answered, with the channel,
    // page 1 and 25 and no filter key at all.
    void firstRequests()
    {
        // The channel answer is held back until release(), which opens a window in which a film
        // request sent too early would show up.
        m_server->route("GET", "/api/tv/channels",
                        Reply::json(channelsAnswer({{"movie", {}}}, presets)).held("channels"));
        m_server->route("GET", "/api/tv/films", pagedFilms(7));
        makeView();
        m_view->becameCurrent();
        QVERIFY(m_server->waitForHeld("channels"));
        // Gives a film request sent too early the time to reach the server; without the pause the
        // count of 1 could be read before it arrived.
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_view->contentState(), CategoryView::Loading);
        m_server->release("channels");
        QVERIFY(QTest::qWaitFor([this] { return !m_view->loading(); }, 5000));
        const QList<Request> log = m_server->requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].target, QByteArray("/api/tv/channels"));
        QCOMPARE(log[1].path, QByteArray("/api/tv/films"));
        // The whole key list is compared, so this also proves that no genre, region, year or sort
        // went out while nothing is selected.
        QCOMPARE(sentKeys(log[1]), (QStringList{"channel", "page", "limit"}));
        QCOMPARE(log[1].queryValue("channel"), QStringLiteral("movie"));
        QCOMPARE(log[1].queryValue("page"), QStringLiteral("1"));
        QCOMPARE(log[1].queryValue("limit"), QStringLiteral("25"));
        // Seven films fit in one page of 25, so the grid holds them all and the total equals the
        // grid's size.
        QCOMPARE(gridIds(*m_view), idRange(1, 7));
        QCOMPARE(m_view->total(), qint64(7));
        QCOMPARE(m_view->countText(), QStringLiteral("7 部"));
        QCOMPARE(m_view->contentState(), CategoryView::Grid);
        // Shown again for the same channel: nothing is asked for again.
        m_view->becameCurrent();
        // A repeated request would need a moment to reach the server, so the count is read after a
        // pause. It stays at 2: one channel list and one film page.
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 2);
    }

    // The sidebar and the menus from the channel list; a failed or unreadable list leaves them
    // empty and the first page is still asked for.
    void optionsFromChannelList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<QStringList>("years");
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QStringList>("sorts");
        const QStringList allYears{"全部", "2025", "2024"};
        const QStringList allRegions{"全部", "美国", "日本"};
        const QStringList allSorts{"默认排序", "最新", "评分"};
        QTest::newRow("sub-categories of this channel only")
            << channelsAnswer({{"tv", {"古装"}}, {"movie", {"全部类型", "悬疑", " 科幻 "}}}, presets) << 200
            << QStringList{"悬疑", "科幻"} << allYears << allRegions << allSorts;
        QTest::newRow("empty sub-category titles: the presets' genres")
            << channelsAnswer({{"movie", {"", ""}}}, presets) << 200 << QStringList{"动作", "喜剧"}
            << allYears << allRegions << allSorts;
        QTest::newRow("blank sub-category titles: no genre at all")
            << channelsAnswer({{"movie", {" ", "\t"}}}, presets) << 200 << QStringList{} << allYears
            << allRegions << allSorts;
        QTest::newRow("path not listed: the presets' genres")
            << channelsAnswer({{"Movie", {"悬疑"}}}, presets) << 200 << QStringList{"动作", "喜剧"}
            << allYears << allRegions << allSorts;
        QTest::newRow("first channel of the path wins")
            << channelsAnswer({{"movie", {"甲"}}, {"movie", {"乙"}}}, presets) << 200
            << QStringList{"甲"} << allYears << allRegions << allSorts;
        QTest::newRow("list fails") << envelope(QJsonValue()) << 500 << QStringList{}
                                    << QStringList{"全部"} << QStringList{"全部"}
                                    << QStringList{"默认排序"};
        QTest::newRow("list unreadable") << QByteArray("{\"code\":0,\"data\":{\"chan") << 200
                                         << QStringList{} << QStringList{"全部"}
                                         << QStringList{"全部"} << QStringList{"默认排序"};
    }
    void optionsFromChannelList()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        m_server->route("GET", "/api/tv/channels", Reply::json(answer, status));
        m_server->route("GET", "/api/tv/films", pagedFilms(3));
        makeView();
        QVERIFY(showAndSettle());
        QTEST(m_view->genreList(), "genres");
        QTEST(m_view->filter(CategoryView::Year).entries(), "years");
        QTEST(m_view->filter(CategoryView::Region).entries(), "regions");
        QTEST(m_view->filter(CategoryView::Sort).entries(), "sorts");
        QCOMPARE(filmRequests().size(), 1);
        QCOMPARE(gridIds(*m_view), idRange(1, 3));
    }

    // Each filter change and "重置" sends exactly one first-page request with the keys of the
    // selections; sort values go out as the server gave them.
    void filterChangesSendOneRequestEach()
    {
        m_server->route("GET", "/api/tv/channels",
                        Reply::json(channelsAnswer({{"movie", {"悬疑", "科幻"}}}, presets)));
        m_server->route("GET", "/api/tv/films", pagedFilms(30));
        makeView();
        QVERIFY(showAndSettle());

        struct Step {
            std::function<void()> act;
            QList<QPair<QString, QString>> keys; // filter keys expected, in the client's order
            QString sortTitle;
        };
        const QList<Step> steps{
            {[this] { m_view->chooseFilter(CategoryView::Year, 1); }, {{"year", "2025"}}, "排序"},
            {[this] { m_view->chooseGenre("科幻"); }, {{"genre", "科幻"}, {"year", "2025"}}, "排序"},
            {[this] { m_view->chooseFilter(CategoryView::Sort, 1); },
             {{"genre", "科幻"}, {"year", "2025"}, {"sort", " latest"}}, "最新"},
            {[this] { m_view->chooseFilter(CategoryView::Region, 2); },
             {{"genre", "科幻"}, {"region", "日本"}, {"year", "2025"}, {"sort", " latest"}}, "最新"},
            {[this] { m_view->chooseFilter(CategoryView::Year, 0); },
             {{"genre", "科幻"}, {"region", "日本"}, {"sort", " latest"}}, "最新"},
            {[this] { m_view->resetFilters(); }, {}, "排序"},
            {[this] { m_view->chooseFilter(CategoryView::Sort, 2); }, {{"sort", "rating"}}, "评分"},
            {[this] { m_view->chooseFilter(CategoryView::Sort, 0); }, {}, "排序"},
        };
        for (int i = 0; i < steps.size(); ++i) {
            m_server->clearRequests();
            steps[i].act();
            QVERIFY(QTest::qWaitFor([this] { return !m_view->loading(); }, 5000));
            QTest::qWait(20);
            const QList<Request> log = m_server->requests();
            QCOMPARE(log.size(), 1);
            const Request &r = log.first();
            QCOMPARE(r.path, QByteArray("/api/tv/films"));
            QList<QPair<QString, QString>> keys;
            for (const QString &k : sentKeys(r))
                if (filterKeys.contains(k))
                    keys << qMakePair(k, r.queryValue(k));
            QCOMPARE(keys, steps[i].keys);
            QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
            QCOMPARE(m_view->filter(CategoryView::Sort).title(), steps[i].sortTitle);
            QCOMPARE(m_view->hasSelection(), !steps[i].keys.isEmpty());
        }
    }

    // The next page is asked for by the last card only, and not past the last page (as the
    // server reports it); a page's titles already in the grid are dropped.
    void paging()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({{"movie", {}}}, presets)));
        // Page 2 repeats two titles of page 1 and one of its own.
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            // The arguments after the ids are the total, the page and the number of pages. Page 2
            // sends 24, 26, 25, 27, 26: 24 and 25 are already in the grid and the second 26
            // repeats the first, so just 26 and 27 are added and the grid runs from 1 to 27.
            const QString page = r.queryValue("page");
            if (page == "1")
                return Reply::json(pageAnswer(idRange(1, 25), 60, 1, 3));
            if (page == "2")
                return Reply::json(pageAnswer(QList<qint64>{24, 26, 25, 27, 26}, 60, 2, 3));
            return Reply::json(pageAnswer(idRange(28, 30), 60, 3, 3));
        });
        makeView();
        QVERIFY(showAndSettle());
        QCOMPARE(m_view->films().count(), 25);
        // Card 24 is the last but one of 25, so being near the end is not enough to ask for more.
        m_view->cardShown(QStringLiteral("id:24"));
        QTest::qWait(100);
        QCOMPARE(filmRequests().size(), 1);

        m_view->cardShown(QStringLiteral("id:25"));
        // Checked without waiting: the flag has to be up when cardShown() returns, as it marks the
        // page as under way when the same card is reported again.
        QVERIFY(m_view->loadingMore());
        // The same card again while the page is on its way asks for nothing more.
        m_view->cardShown(QStringLiteral("id:25"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->loadingMore(), 5000);
        // Two requests in all, the first page and page 2; a second request from the repeated card
        // would make it three.
        QCOMPARE(filmRequests().size(), 2);
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(gridIds(*m_view), idRange(1, 27));
        QCOMPARE(m_view->page(), qint64(2));

        // The last card is judged by the grid after repeats were dropped, so it is 27, although
        // page 2 ended with 26.
        m_view->cardShown(QStringLiteral("id:27"));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->page(), qint64(3), 5000);
        QCOMPARE(gridIds(*m_view), idRange(1, 30));
        m_view->cardShown(QStringLiteral("id:30"));
        // The grid holds 30 films and the server claims a total of 60, so it is the page count, 3
        // of 3, that ends the paging and not the total.
        QTest::qWait(150);
        QCOMPARE(filmRequests().size(), 3);
        QVERIFY(!m_view->loadingMore());
    }

    // A server that reports its last page early stops the paging there.
    void reportedLastPageStopsPaging()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, {})));
        // Page 1 promises 20 pages, but the next answer calls itself page 5 of 5. Whatever page is
        // asked for after the first gets that same answer.
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            if (r.queryValue("page") == "1")
                return Reply::json(pageAnswer(idRange(1, 25), 500, 1, 20));
            return Reply::json(pageAnswer(idRange(26, 50), 500, 5, 5));
        });
        makeView();
        QVERIFY(showAndSettle());
        m_view->cardShown(QStringLiteral("id:25"));
        // The view takes its page number from the answer: it asked for page 2 and now stands at 5.
        // With 5 of 5 reached, card 50 asks for nothing, although 50 of 500 films are loaded.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->page(), qint64(5), 5000);
        m_view->cardShown(QStringLiteral("id:50"));
        QTest::qWait(150);
        QCOMPARE(filmRequests().size(), 2);
    }

    // A failed first page shows the error; "重试" asks for the first page only. A failed next
    // page keeps the grid, holds the paging (the last card asks for nothing) and gives the
    // footer its text; the footer's "重试", or the end coming back into view, asks again. The
    // next first page clears both texts.
    void failures()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->enqueue("GET", "/api/tv/films",
                          Reply::json(errorAnswer(503, "频道维护中"), 503));
        m_server->route("GET", "/api/tv/films", pagedFilms(80));
        makeView();
        QVERIFY(showAndSettle());
        QCOMPARE(m_view->contentState(), CategoryView::Error);
        QCOMPARE(m_view->errorMsg(), QStringLiteral("频道维护中"));
        QCOMPARE(m_view->moreError(), QString());

        m_server->clearRequests();
        m_view->retry();
        QTRY_COMPARE_WITH_TIMEOUT(m_view->contentState(), CategoryView::Grid, 5000);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().path, QByteArray("/api/tv/films"));
        QVERIFY(!m_view->hasError());

        m_server->enqueue("GET", "/api/tv/films", Reply::withStatus(500));
        m_view->cardShown(QStringLiteral("id:25"));
        QTRY_VERIFY_WITH_TIMEOUT(m_view->hasError(), 5000);
        QVERIFY(!m_view->loadingMore());
        QCOMPARE(m_view->contentState(), CategoryView::Grid);
        QCOMPARE(m_view->films().count(), 25);
        QCOMPARE(m_view->page(), qint64(1));
        QCOMPARE(m_view->errorMsg(), QStringLiteral("HTTP 500"));
        QCOMPARE(m_view->moreError(), QStringLiteral("HTTP 500"));
        QVERIFY(m_view->pagingStopped());
        // The last card still on screen asks for nothing.
        m_view->cardShown(QStringLiteral("id:25"));
        m_view->cardShown(QStringLiteral("id:25"));
        QVERIFY(!m_view->loadingMore());
        QCOMPARE(filmRequests().size(), 2);

        // The footer's "重试": the same page; it answers, the footer's text goes, the message
        // of the view stays until the next first page.
        m_view->retryMore();
        QVERIFY(m_view->loadingMore());
        QCOMPARE(m_view->moreError(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->page(), qint64(2), 5000);
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
        QVERIFY(m_view->hasError());
        QVERIFY(!m_view->pagingStopped());

        // Failing again, then the end leaving the screen and coming back: page 3 once more.
        m_server->enqueue("GET", "/api/tv/films", Reply::json(errorAnswer(502, "上游超时"), 502));
        m_view->cardShown(QStringLiteral("id:50"));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->moreError(), QStringLiteral("上游超时"), 5000);
        m_view->cardShown(QStringLiteral("id:50"));
        QVERIFY(!m_view->loadingMore());
        m_view->gridEndHidden();
        m_view->cardShown(QStringLiteral("id:50"));
        QVERIFY(m_view->loadingMore());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->page(), qint64(3), 5000);
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("3"));

        m_view->chooseFilter(CategoryView::Year, 1);
        QVERIFY(!m_view->hasError());
        QCOMPARE(m_view->moreError(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->loading(), 5000);
        QVERIFY(!m_view->hasError());
    }

    // A next page that adds no title (the first page again, an empty page, only repeats) ends
    // the paging until the next first page.
    void pageWithNothingNewEndsPaging_data()
    {
        QTest::addColumn<QList<qint64>>("secondPage");
        QTest::addColumn<qint64>("reportedPage");
        QTest::newRow("page 1 again") << idRange(1, 25) << qint64(1);
        QTest::newRow("empty page") << QList<qint64>{} << qint64(2);
        QTest::newRow("repeats only, page moved on") << QList<qint64>{3, 7, 25} << qint64(2);
    }
    void pageWithNothingNewEndsPaging()
    {
        QFETCH(QList<qint64>, secondPage);
        QFETCH(qint64, reportedPage);
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, presets)));
        m_server->route("GET", "/api/tv/films", [=](const Request &r) {
            if (r.queryValue("page") == "1")
                return Reply::json(pageAnswer(idRange(1, 25), 100, 1, 4));
            return Reply::json(pageAnswer(secondPage, 100, reportedPage, 4));
        });
        makeView();
        QVERIFY(showAndSettle());
        m_view->cardShown(QStringLiteral("id:25"));
        QVERIFY(m_view->loadingMore());
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->loadingMore(), 5000);
        QVERIFY(m_view->pagingStopped());
        QCOMPARE(m_view->moreError(), QString());
        m_view->cardShown(QStringLiteral("id:25"));
        m_view->gridEndHidden();
        m_view->cardShown(QStringLiteral("id:25"));
        QVERIFY(!m_view->loadingMore());
        QCOMPARE(filmRequests().size(), 2);
        QCOMPARE(m_view->films().count(), 25);

        m_view->chooseFilter(CategoryView::Year, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->loading(), 5000);
        QVERIFY(!m_view->pagingStopped());
        m_view->cardShown(QStringLiteral("id:25"));
        QVERIFY(m_view->loadingMore());
    }

    // Filter A's answer is held; B is chosen and answered; A's late answer changes nothing.
    void staleFilterAnswerIsDropped()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({{"movie", {}}}, presets)));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            const QString year = r.queryValue("year");
            if (year == "2025")
                return Reply::json(pageAnswer(idRange(100, 110), 11, 1, 1)).held("year-a");
            if (year == "2024")
                return Reply::json(pageAnswer(idRange(200, 204), 5, 1, 1));
            return Reply::json(pageAnswer(idRange(1, 25), 50, 1, 2));
        });
        makeView();
        QVERIFY(showAndSettle());
        m_view->chooseFilter(CategoryView::Year, 1);
        QVERIFY(m_server->waitForHeld("year-a"));
        m_view->chooseFilter(CategoryView::Year, 2);
        QTRY_COMPARE_WITH_TIMEOUT(gridIds(*m_view), idRange(200, 204), 5000);
        QVERIFY(!m_view->loading());
        m_server->release("year-a");
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 3));
        QTest::qWait(300);
        QCOMPARE(gridIds(*m_view), idRange(200, 204));
        QCOMPARE(m_view->total(), qint64(5));
        QCOMPARE(m_view->filter(CategoryView::Year).selected, QStringLiteral("2024"));
        QVERIFY(!m_view->loading());
    }

    // While a first page is on its way no next page is asked for, even from the last card;
    // once it has answered the new grid pages as usual.
    void noNextPageDuringReset()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({{"movie", {}}}, presets)));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            if (r.queryValue("year") == "2025" && r.queryValue("page") == "1")
                return Reply::json(pageAnswer(idRange(301, 325), 75, 1, 3)).held("reset");
            return pagedFilms(75)(r);
        });
        makeView();
        QVERIFY(showAndSettle());
        m_view->chooseFilter(CategoryView::Year, 1);
        QVERIFY(m_server->waitForHeld("reset"));
        m_view->cardShown(QStringLiteral("id:25"));
        QTest::qWait(150);
        QCOMPARE(filmRequests().size(), 2);
        QVERIFY(!m_view->loadingMore());
        m_server->release("reset");
        QTRY_COMPARE_WITH_TIMEOUT(gridIds(*m_view), idRange(301, 325), 5000);
        m_view->cardShown(QStringLiteral("id:325"));
        QVERIFY(m_server->waitForRequests("GET", "/api/tv/films", 3));
        QCOMPARE(filmRequests().last().queryValue("page"), QStringLiteral("2"));
        QCOMPARE(filmRequests().last().queryValue("year"), QStringLiteral("2025"));
    }

    // A next page still on its way when the filters change is dropped when it arrives.
    void resetSupersedesNextPage()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({{"movie", {}}}, presets)));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            if (r.queryValue("page") == "2")
                return Reply::json(pageAnswer(idRange(26, 50), 50, 2, 2)).held("next");
            if (r.queryValue("year") == "2024")
                return Reply::json(pageAnswer(idRange(500, 502), 3, 1, 1));
            return Reply::json(pageAnswer(idRange(1, 25), 50, 1, 2));
        });
        makeView();
        QVERIFY(showAndSettle());
        m_view->cardShown(QStringLiteral("id:25"));
        QVERIFY(m_server->waitForHeld("next"));
        m_view->chooseFilter(CategoryView::Year, 2);
        QVERIFY(!m_view->loadingMore());
        QTRY_COMPARE_WITH_TIMEOUT(gridIds(*m_view), idRange(500, 502), 5000);
        m_server->release("next");
        QTest::qWait(300);
        QCOMPARE(gridIds(*m_view), idRange(500, 502));
        QCOMPARE(m_view->page(), qint64(1));
        QCOMPARE(m_view->totalPages(), qint64(1));
        QVERIFY(!m_view->loadingMore());
    }

    // Another channel clears the grid, the sidebar, the paging and the selections at once;
    // the old channel's answers that arrive later are dropped, and the new channel's sidebar
    // never shows the old genres, even when its channel list fails.
    void anotherChannelStartsOver()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer(
            {{"movie", {"悬疑"}}, {"tv", {"古装"}}}, {{}, {"2025"}, {}, {}})));
        m_server->route("GET", "/api/tv/films", [](const Request &r) {
            if (r.queryValue("channel") == "movie" && r.queryValue("year") == "2025")
                return Reply::json(pageAnswer(idRange(900, 905), 6, 1, 1)).held("old");
            if (r.queryValue("channel") == "tv")
                return Reply::json(pageAnswer(idRange(40, 44), 5, 1, 1)).held("tv");
            return Reply::json(pageAnswer(idRange(1, 25), 60, 1, 3));
        });
        makeView();
        QVERIFY(showAndSettle());
        QCOMPARE(m_view->genreList(), QStringList{"悬疑"});
        m_view->chooseFilter(CategoryView::Year, 1);
        QVERIFY(m_server->waitForHeld("old"));

        m_server->enqueue("GET", "/api/tv/channels", Reply::withStatus(500));
        m_view->setChannelPath(QStringLiteral("tv"));
        m_view->becameCurrent();
        QCOMPARE(m_view->films().count(), 0);
        QCOMPARE(m_view->genreList(), QStringList{});
        QCOMPARE(m_view->filter(CategoryView::Year).selected, QString());
        QCOMPARE(m_view->filter(CategoryView::Year).entries(), QStringList{"全部"});
        QCOMPARE(m_view->total(), qint64(0));
        QCOMPARE(m_view->page(), qint64(1));
        QCOMPARE(m_view->contentState(), CategoryView::Loading);

        QVERIFY(m_server->waitForHeld("tv"));
        m_server->release("old");
        QTest::qWait(300);
        QCOMPARE(m_view->films().count(), 0);
        QCOMPARE(m_view->contentState(), CategoryView::Loading);
        m_server->release("tv");
        QTRY_COMPARE_WITH_TIMEOUT(gridIds(*m_view), idRange(40, 44), 5000);
        QCOMPARE(m_view->genreList(), QStringList{});
        QCOMPARE(filmRequests().last().queryValue("channel"), QStringLiteral("tv"));
        QVERIFY(!filmRequests().last().hasQueryItem("year"));
    }

    // A new view reports Loading before it is shown, so it doesn't claim to be empty before it has
    // asked. Empty comes once a page without films has been applied, and the count text is then
    // blank and not "0 部".
    void emptyChannel()
    {
        m_server->route("GET", "/api/tv/channels", Reply::json(channelsAnswer({}, {})));
        m_server->route("GET", "/api/tv/films", Reply::json(pageAnswer({}, 0, 1, 1)));
        makeView();
        QCOMPARE(m_view->contentState(), CategoryView::Loading);
        QVERIFY(showAndSettle());
        QCOMPARE(m_view->contentState(), CategoryView::Empty);
        QCOMPARE(m_view->countText(), QString());
    }
};

// Runs on a core application without a window system; its event loop is enough for the network and
// the timed waits.
QTEST_GUILESS_MAIN(TestCategoryView)
#include "tst_categoryview.moc"
