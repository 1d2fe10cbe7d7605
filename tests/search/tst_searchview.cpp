#include "AppState.h"
#include "LocalStore.h"
#include "MacRouteKind.h"
#include "SearchFixtures.h"
#include "SearchView.h"
#include "TestHttpServer.h"
#include "TestStore.h"
#include "TextRules.h"

#include <QSettings>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <memory>

using quorlin::test::Reply;
using quorlin::test::Request;
using quorlin::test::TestHttpServer;
namespace fx = search_fixtures;

Q_DECLARE_METATYPE(MacSearchTab::Tab)

namespace {

// A search screen's model over a real client and state, aimed at a local server.
struct Rig {
    TestHttpServer server;
    quorlin::test::TestClient t;
    AppState state;
    std::unique_ptr<SearchView> view;

    explicit Rig(const QString &name)
        : t(server, name), state(t.client.get()), view(std::make_unique<SearchView>())
    {
        view->setAppState(&state);
    }

    LocalStore &store() { return *t.store; }
    int siteSearches() const { return int(server.requests("GET", "/api/tv/search").size()); }
    int siteLists() const { return int(server.requests("GET", "/api/tv/vod/sources").size()); }
    int vodSearches() const { return int(server.requests("POST", "/api/tv/vod/search").size()); }

    // Three sites, in this order: a (2 items), b (fails), c (3 items).
    void routeThreeSites()
    {
        server.route("GET", "/api/tv/vod/sources",
                     Reply::json(fx::sources({{"a", "甲站"}, {"b", "乙站"}, {"c", "丙站"}})));
        server.route("POST", "/api/tv/vod/search", [](const Request &r) {
            const QString key = fx::sourceKeyOf(r.body);
            if (key == QLatin1String("a"))
                return Reply::json(fx::vodList(2, 100));
            if (key == QLatin1String("c"))
                return Reply::json(fx::vodList(3, 300));
            return Reply::json(fx::failure("站点维护"), 500);
        });
    }
};

QStringList terms(int n, const QString &prefix)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

// The search screen's model: the field, the tabs and their last keywords, the recent searches
// in the settings store, and both searches against a local server.
class TestSearchView : public QObject
{
    Q_OBJECT
private slots:
    void freshStateReadsNothingUntilShown()
    {
        Rig rig("search_fresh");
        rig.store().setSearchHistory({"旧词"});
        SearchView view;
        view.setAppState(&rig.state);
        QVERIFY(view.history().isEmpty());
        QCOMPARE(view.activeTab(), MacSearchTab::Site);
        QCOMPARE(view.content(), SearchView::EmptyQuery);
        QVERIFY(!view.searchFocused());
        view.becameCurrent();
        QCOMPARE(view.history(), QStringList{"旧词"});
        QTRY_VERIFY(view.searchFocused());
        QCOMPARE(rig.server.requestCount(), 0);
    }

    void blankQuerySendsNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<MacSearchTab::Tab>("tab");
        QTest::newRow("empty, site") << "" << MacSearchTab::Site;
        QTest::newRow("spaces, site") << "   " << MacSearchTab::Site;
        QTest::newRow("blanks and line breaks, all") << "\u3000\t\n " << MacSearchTab::AllResources;
    }
    void blankQuerySendsNothing()
    {
        QFETCH(QString, query);
        QFETCH(MacSearchTab::Tab, tab);
        Rig rig("search_blank");
        rig.store().setSearchHistory({"x"});
        rig.view->becameCurrent();
        if (tab == MacSearchTab::AllResources)
            rig.view->selectAllTab();
        rig.view->setQuery(query);
        QCOMPARE(rig.view->showsClearButton(), !query.isEmpty());
        QCOMPARE(rig.view->content(), SearchView::EmptyQuery);
        rig.view->submitSearch();
        rig.view->selectSiteTab();
        rig.view->selectAllTab();
        QTest::qWait(100);
        QCOMPARE(rig.server.requestCount(), 0);
        QCOMPARE(rig.store().searchHistory(), QStringList{"x"});
        QCOMPARE(rig.view->lastSiteQuery(), QString());
        QCOMPARE(rig.view->lastAllQuery(), QString());
    }

    // A submit searches the trimmed word and puts it first among at most 16 recent searches,
    // dropping a stored term equal to it ignoring case.
    void submitSearchesAndRemembersTheTrimmedWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList sixteen = terms(16, "词");
        QTest::newRow("new word drops the oldest")
            << " 长夜 " << sixteen << (QStringList{"长夜"} + sixteen.mid(0, 15));
        QStringList withDune = terms(15, "词");
        withDune.insert(7, "dune");
        QStringList expectedDune = withDune;
        expectedDune.removeAt(7);
        expectedDune.prepend("DUNE");
        QTest::newRow("case-blind duplicate moves to the front") << "\tDUNE\n" << withDune << expectedDune;
        QTest::newRow("first search") << "长夜" << QStringList{} << QStringList{"长夜"};
    }
    void submitSearchesAndRemembersTheTrimmedWord()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        Rig rig("search_submit");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(1, 1)));
        rig.store().setSearchHistory(stored);
        rig.view->becameCurrent();
        rig.view->setQuery(typed);
        rig.view->submitSearch();
        QCOMPARE(rig.view->history(), expected);
        QCOMPARE(rig.store().searchHistory(), expected);
        QVERIFY(rig.server.waitForRequests(1));
        const Request r = rig.server.requests().first();
        QCOMPARE(r.path, QByteArray("/api/tv/search"));
        const QString word = quorlin::text::trimmed(typed);
        QCOMPARE(r.queryValue("q"), word);
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("limit"), QStringLiteral("36"));
        QCOMPARE(r.query().queryItems().size(), 3);
        QTRY_COMPARE(rig.view->siteState(), SearchView::SiteFound);
        QCOMPARE(rig.view->lastSiteQuery(), word);
        QCOMPARE(rig.view->query(), typed); // the field keeps what was typed
    }

    // The site chip counts the server's total; a failed search keeps the last good total and
    // results behind its error, and the next good search clears the error.
    void siteSearchOutcomes()
    {
        Rig rig("search_site");
        rig.server.enqueue("GET", "/api/tv/search", Reply::json(fx::filmPage(2, 120)));
        rig.server.enqueue("GET", "/api/tv/search", Reply::json(fx::failure("检索服务繁忙"), 503));
        rig.server.enqueue("GET", "/api/tv/search", Reply::json(fx::filmPage(0, 0)));
        rig.view->setQuery("长夜");
        QCOMPARE(rig.view->siteState(), SearchView::SiteNotFound); // typed, not yet submitted
        QCOMPARE(rig.view->siteNotFoundText(), QStringLiteral("站内未找到「长夜」相关影片"));

        rig.view->submitSearch();
        QCOMPARE(rig.view->siteState(), SearchView::SiteLoading);
        QTRY_VERIFY(!rig.view->siteLoading());
        QCOMPARE(rig.view->siteResults().size(), 2);
        QCOMPARE(rig.view->siteTotal(), 120);
        QCOMPARE(rig.view->siteChipLabel(), QStringLiteral("站内搜索 (120)"));
        QCOMPARE(rig.view->siteState(), SearchView::SiteFound);

        rig.view->submitSearch(); // the same word again searches again
        QTRY_VERIFY(!rig.view->siteLoading());
        QCOMPARE(rig.view->siteError(), std::optional<QString>("检索服务繁忙"));
        QCOMPARE(rig.view->siteState(), SearchView::SiteError);
        QCOMPARE(rig.view->siteChipLabel(), QStringLiteral("站内搜索 (120)"));
        QCOMPARE(rig.view->siteResults().size(), 2);

        rig.view->setQuery(" 长夜 ");
        rig.view->submitSearch();
        QVERIFY(!rig.view->hasSiteError()); // cleared when the search starts
        QTRY_VERIFY(!rig.view->siteLoading());
        QCOMPARE(rig.view->siteState(), SearchView::SiteNotFound);
        QCOMPARE(rig.view->siteChipLabel(), QStringLiteral("站内搜索"));
        QCOMPARE(rig.view->siteNotFoundText(), QStringLiteral("站内未找到「 长夜 」相关影片"));
        QCOMPARE(rig.siteSearches(), 3);
    }

    // Each tab searches a query once; a submit clears the other tab's mark; the not-found
    // button always searches and adds no recent search.
    void tabMarks()
    {
        Rig rig("search_marks");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(0, 0)));
        rig.routeThreeSites();
        rig.view->setQuery("长夜");
        rig.view->submitSearch();
        QCOMPARE(rig.view->lastSiteQuery(), QStringLiteral("长夜"));
        QCOMPARE(rig.view->lastAllQuery(), QString());
        QTRY_VERIFY(!rig.view->siteLoading());

        rig.view->selectAllTab();
        QCOMPARE(rig.view->activeTab(), MacSearchTab::AllResources);
        QCOMPARE(rig.view->lastAllQuery(), QStringLiteral("长夜"));
        QTRY_VERIFY(!rig.view->allLoading());
        rig.view->selectSiteTab();
        rig.view->selectAllTab();
        rig.view->selectSiteTab();
        QTest::qWait(50);
        QCOMPARE(rig.siteSearches(), 1);
        QCOMPARE(rig.siteLists(), 1);

        // A submit on the all tab clears the site tab's mark: the site chip searches again.
        rig.view->selectAllTab();
        rig.view->submitSearch();
        QCOMPARE(rig.view->lastSiteQuery(), QString());
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.siteLists(), 2);
        rig.view->selectSiteTab();
        QTRY_VERIFY(!rig.view->siteLoading());
        QCOMPARE(rig.siteSearches(), 2);
        QCOMPARE(rig.view->lastAllQuery(), QStringLiteral("长夜")); // a chip clears no mark

        // The not-found button searches the all tab even for its last keyword.
        const QStringList history = rig.store().searchHistory();
        rig.view->searchAllResources();
        QCOMPARE(rig.view->activeTab(), MacSearchTab::AllResources);
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.siteLists(), 3);
        QCOMPARE(rig.store().searchHistory(), history);

        // A changed word searches on the chip; case counts.
        rig.view->setQuery("长夜 ");
        rig.view->selectSiteTab();
        rig.view->selectAllTab();
        QTest::qWait(50);
        QCOMPARE(rig.siteSearches(), 2);
        QCOMPARE(rig.siteLists(), 3);
        rig.view->setQuery("Dune");
        rig.view->selectSiteTab();
        QTRY_VERIFY(!rig.view->siteLoading());
        rig.view->setQuery("dune");
        rig.view->selectSiteTab(); // already selected: the chip still searches a new word
        QTRY_COMPARE(rig.siteSearches(), 4);
    }

    void recentChipSearchesOnTheSelectedTab()
    {
        Rig rig("search_recent");
        rig.routeThreeSites();
        rig.store().setSearchHistory({"甲", "乙", "丙"});
        rig.view->becameCurrent();
        rig.view->selectAllTab();
        rig.view->searchRecent("丙");
        QCOMPARE(rig.view->query(), QStringLiteral("丙"));
        QCOMPARE(rig.view->history(), (QStringList{"丙", "甲", "乙"}));
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.siteLists(), 1);
        QCOMPARE(rig.siteSearches(), 0);
        QCOMPARE(rig.view->lastAllQuery(), QStringLiteral("丙"));
    }

    void clearingHistoryStoresAnEmptyList()
    {
        Rig rig("search_clear_history");
        rig.store().setSearchHistory({"甲", "乙"});
        rig.view->becameCurrent();
        QCOMPARE(rig.view->history().size(), 2);
        rig.view->clearHistory();
        QVERIFY(rig.view->history().isEmpty());
        QVERIFY(rig.store().searchHistory().isEmpty());
        QSettings raw(rig.store().settingsFile(), QSettings::IniFormat);
        QCOMPARE(raw.value(LocalStore::searchHistoryKey).toString(), QStringLiteral("[]"));
    }

    // All sites are asked with the keyword, page 1 and 20 items; rows keep the server's order
    // of sites; a failing site counts as finished and shows no row.
    void crossSiteSearchFillsGroupsInSiteOrder()
    {
        Rig rig("search_all");
        rig.routeThreeSites();
        rig.view->setQuery(" 长夜");
        rig.view->selectAllTab();
        QCOMPARE(rig.view->allLoading(), true);
        QCOMPARE(rig.view->allState(), SearchView::AllLoading);
        QVERIFY(!rig.view->showsProgress()); // no site listed yet
        QTRY_VERIFY(!rig.view->allLoading());

        QCOMPARE(rig.view->allTotalSources(), 3);
        QCOMPARE(rig.view->allCompleted(), 3);
        const auto &groups = rig.view->sourceGroups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].id(), QStringLiteral("a"));
        QCOMPARE(groups[1].id(), QStringLiteral("b"));
        QCOMPARE(groups[2].id(), QStringLiteral("c"));
        QCOMPARE(groups[0].items.size(), 2);
        QVERIFY(groups[1].items.isEmpty());
        QVERIFY(!groups[1].loading);
        QCOMPARE(groups[2].items.size(), 3);
        QCOMPARE(rig.view->allItemsCount(), 5);
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源 (5)"));
        QCOMPARE(rig.view->allState(), SearchView::AllGroups);
        QVERIFY(!rig.view->hasAllError());

        const auto asked = rig.server.requests("POST", "/api/tv/vod/search");
        QCOMPARE(asked.size(), 3);
        QStringList keys;
        for (const Request &r : asked) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            keys << body.value("source_key").toString();
            QCOMPARE(body.value("keyword").toString(), QStringLiteral("长夜"));
            QCOMPARE(body.value("page").toVariant(), QVariant(1));
            QCOMPARE(body.value("limit").toVariant(), QVariant(20));
        }
        keys.sort();
        QCOMPARE(keys, (QStringList{"a", "b", "c"}));
    }

    void crossSiteFailures_data()
    {
        QTest::addColumn<QByteArray>("sitesAnswer");
        QTest::addColumn<int>("sitesStatus");
        QTest::addColumn<QString>("error");
        QTest::newRow("no site listed") << fx::sources({}) << 200 << "当前站点暂未配置可用资源站";
        QTest::newRow("site list fails") << fx::failure("资源站列表不可用") << 502 << "资源站列表不可用";
        QTest::newRow("site list is no envelope") << QByteArray("<html>") << 502 << "HTTP 502";
    }
    // A failed or empty site list shows its error; the groups of the earlier search stay
    // (hidden behind the error) and the all chip still counts them.
    void crossSiteFailures()
    {
        QFETCH(QByteArray, sitesAnswer);
        QFETCH(int, sitesStatus);
        QFETCH(QString, error);
        Rig rig("search_all_fail");
        rig.routeThreeSites();
        rig.view->setQuery("长夜");
        rig.view->selectAllTab();
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.view->allItemsCount(), 5);

        rig.server.enqueue("GET", "/api/tv/vod/sources", Reply::json(sitesAnswer, sitesStatus));
        rig.view->searchAllResources();
        QCOMPARE(rig.view->allCompleted(), 0);
        QCOMPARE(rig.view->sourceGroups().size(), 3); // the old rows stay while the list loads
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.view->allError(), std::optional<QString>(error));
        QCOMPARE(rig.view->allState(), SearchView::AllError);
        QCOMPARE(rig.view->sourceGroups().size(), 3);
        QCOMPARE(rig.view->allTotalSources(), 3);
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源 (5)"));
        QCOMPARE(rig.vodSearches(), 3); // no site of the failed search was asked
    }

    // How a cross-site search ends when no site found anything: "no match" only when some
    // site answered; when every request failed, the search failed, with the text of the
    // failure that came first (the others are held until it has arrived).
    void crossSiteSearchFindingNothing_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // per site a, b, c: "" an empty list, else a failure's msg
        QTest::addColumn<QString>("error");             // "" for the no-match text
        QTest::newRow("every site failed")
            << QList<QByteArray>{"甲站维护", "乙站超时", "丙站关闭"} << QStringLiteral("全部资源站检索失败：乙站超时");
        QTest::newRow("every site answered with nothing") << QList<QByteArray>{"", "", ""} << QString();
        QTest::newRow("one site answered with nothing")
            << QList<QByteArray>{"甲站维护", "", "丙站关闭"} << QString();
    }
    void crossSiteSearchFindingNothing()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QString, error);
        Rig rig("search_all_none");
        rig.server.route("GET", "/api/tv/vod/sources",
                         Reply::json(fx::sources({{"a", "甲站"}, {"b", ""}, {"c", "丙站"}})));
        rig.server.route("POST", "/api/tv/vod/search", [answers](const Request &r) {
            const QString key = fx::sourceKeyOf(r.body);
            const int site = key == QLatin1String("a") ? 0 : key == QLatin1String("b") ? 1 : 2;
            Reply reply = answers[site].isEmpty() ? Reply::json(fx::vodList(0, 1))
                                                  : Reply::json(fx::failure(answers[site]), 500);
            return site == 1 ? reply : reply.held("late");
        });
        rig.view->setQuery("长夜 ");
        rig.view->selectAllTab();
        QTRY_COMPARE(rig.view->allCompleted(), 1); // site b first
        QVERIFY(rig.server.waitForHeld("late", 2));
        QVERIFY(rig.view->allLoading());
        QVERIFY(!rig.view->hasAllError());
        rig.server.release("late");
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.view->allCompleted(), 3);
        QCOMPARE(rig.view->allTotalSources(), 3);
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源"));
        if (error.isEmpty()) {
            QVERIFY(!rig.view->hasAllError());
            QCOMPARE(rig.view->allState(), SearchView::AllNoMatch);
            QCOMPARE(rig.view->allNoMatchText(), QStringLiteral("全部资源站均未匹配到「长夜 」"));
        } else {
            QCOMPARE(rig.view->allError(), std::optional<QString>(error));
            QCOMPARE(rig.view->allState(), SearchView::AllError);
        }
        // The next search starts clean: a site answering now ends it with its results.
        rig.server.clearRoutes();
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲站"}})));
        rig.server.route("POST", "/api/tv/vod/search", Reply::json(fx::vodList(2, 100)));
        rig.view->searchAllResources();
        QTRY_VERIFY(!rig.view->allLoading());
        QVERIFY(!rig.view->hasAllError());
        QCOMPARE(rig.view->allState(), SearchView::AllGroups);
    }

    // Two listed sites with one key: both are asked, both answers go to the first group (the
    // later replacing the earlier), the second stays loading and empty.
    void twoSitesWithOneKey()
    {
        Rig rig("search_all_dup");
        rig.server.route("GET", "/api/tv/vod/sources",
                         Reply::json(fx::sources({{"dup", "一号"}, {"dup", "二号"}})));
        auto served = std::make_shared<std::atomic<int>>(0);
        rig.server.route("POST", "/api/tv/vod/search", [served](const Request &) {
            // The first answer comes at once, the second later.
            return (*served)++ == 0 ? Reply::json(fx::vodList(2, 1)) : Reply::json(fx::vodList(1, 9)).delay(300);
        });
        rig.view->setQuery("长夜");
        rig.view->selectAllTab();
        QTRY_COMPARE(rig.view->allCompleted(), 1);
        QCOMPARE(rig.view->allItemsCount(), 2);
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.vodSearches(), 2);
        QCOMPARE(rig.view->allCompleted(), 2);
        const auto &groups = rig.view->sourceGroups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].items.size(), 1);
        QCOMPARE(groups[0].items[0].id, 9);
        QVERIFY(groups[1].loading);
        QVERIFY(groups[1].items.isEmpty());
        QCOMPARE(quorlin::search::shownGroupIndexes(groups), QList<int>{0});
    }

    // Results open their detail screens: a site result as a catalogue title, a group's item
    // with the group's site. Indexes out of range do nothing.
    void resultsOpenTheirDetail()
    {
        Rig rig("search_open");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(3, 3, 40)));
        rig.routeThreeSites();
        rig.state.openSearch();
        rig.view->setQuery("长夜");
        rig.view->submitSearch();
        QTRY_COMPARE(rig.view->siteResults().size(), 3);
        rig.view->openSiteResult(3);
        rig.view->openSiteResult(-1);
        QCOMPARE(rig.state.currentRouteKind(), int(MacRouteKind::Search));
        rig.view->openSiteResult(1);
        QCOMPARE(rig.state.currentRouteKind(), int(MacRouteKind::Detail));
        QVERIFY(rig.state.currentRoute().target().isFilm());
        QCOMPARE(rig.state.currentRoute().target().id, 41);
        rig.state.pop();

        rig.view->selectAllTab();
        QTRY_VERIFY(!rig.view->allLoading());
        rig.view->openGroupItem(1, 0); // the failed site has no items
        rig.view->openGroupItem(2, 3);
        rig.view->openGroupItem(3, 0);
        QCOMPARE(rig.state.currentRouteKind(), int(MacRouteKind::Search));
        rig.view->openGroupItem(2, 1);
        const DetailTarget target = rig.state.currentRoute().target();
        QVERIFY(target.isVod());
        QCOMPARE(target.source.key, QStringLiteral("c"));
        QCOMPARE(target.source.name, QStringLiteral("丙站"));
        QCOMPARE(target.item.id, 301);
    }

    // Clearing the field empties it and both tabs' results, keeps the tab and the recent
    // searches, and makes the chips search again.
    void clearButton()
    {
        Rig rig("search_reset");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(2, 2)));
        rig.routeThreeSites();
        rig.view->becameCurrent();
        rig.view->setQuery("长夜");
        rig.view->submitSearch();
        QTRY_VERIFY(!rig.view->siteLoading());
        rig.view->selectAllTab();
        QTRY_VERIFY(!rig.view->allLoading());
        rig.view->clearQuery();
        QCOMPARE(rig.view->query(), QString());
        QCOMPARE(rig.view->content(), SearchView::EmptyQuery);
        QCOMPARE(rig.view->activeTab(), MacSearchTab::AllResources);
        QCOMPARE(rig.view->history(), QStringList{"长夜"});
        QVERIFY(rig.view->siteResults().isEmpty());
        QVERIFY(rig.view->sourceGroups().isEmpty());
        QCOMPARE(rig.view->siteChipLabel(), QStringLiteral("站内搜索"));
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源"));
        QCOMPARE(rig.view->lastSiteQuery(), QString());
        QCOMPARE(rig.view->lastAllQuery(), QString());
        rig.view->setQuery("长夜");
        rig.view->selectAllTab();
        QTRY_VERIFY(!rig.view->allLoading());
        QCOMPARE(rig.siteLists(), 2);
    }

    // A fast site shows its row and the progress counts it while a slow site is held; the
    // held answer then fills its own row in the sites' order.
    void slowSiteHoldsBackOnlyItsOwnRow()
    {
        Rig rig("search_all_held");
        fx::routeFastSlowDown(rig.server);
        rig.view->setQuery("长夜");
        rig.view->selectAllTab();
        QVERIFY(rig.server.waitForHeld("slow"));
        QTRY_COMPARE(rig.view->allCompleted(), 2);
        QVERIFY(rig.view->allLoading());
        QVERIFY(rig.view->showsProgress());
        QCOMPARE(rig.view->progressText(), QStringLiteral("正在检索资源站 2/3…"));
        QCOMPARE(rig.view->allState(), SearchView::AllGroups);
        QCOMPARE(quorlin::search::shownGroupIndexes(rig.view->sourceGroups()), QList<int>{0});
        QCOMPARE(rig.view->groupRows().at(0).cards->count(), 2);
        QVERIFY(rig.view->sourceGroups().at(1).loading);
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源 (2)"));

        rig.server.release("slow");
        QTRY_VERIFY(!rig.view->allLoading());
        QVERIFY(!rig.view->showsProgress());
        QCOMPARE(rig.view->allCompleted(), 3);
        QCOMPARE(quorlin::search::shownGroupIndexes(rig.view->sourceGroups()), (QList<int>{0, 1}));
        const auto &rows = rig.view->groupRows();
        QCOMPARE(rows.records().size(), 3);
        QCOMPARE(rows.at(0).group.source.key, QStringLiteral("fast"));
        QCOMPARE(rows.at(1).group.source.key, QStringLiteral("slow"));
        QCOMPARE(rows.at(1).cards->count(), 3);
        QCOMPARE(rows.at(1).cards->recordAt(0).value<VodDramaItem>().id, 200);
        QCOMPARE(rig.view->allChipLabel(), QStringLiteral("全部资源 (5)"));
    }

    // A site that never answers keeps the progress line until the client's own time limit;
    // the other rows show at once, and the search then ends with that site counted.
    void silentSiteEndsAtTheClientsTimeLimit()
    {
        Rig rig("search_all_silent");
        rig.t.client->setTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500),
                                   std::chrono::milliseconds(1500)});
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"mute", "哑站"}, {"a", "甲站"}})));
        rig.server.route("POST", "/api/tv/vod/search", [](const Request &r) {
            return fx::sourceKeyOf(r.body) == QLatin1String("mute") ? Reply::neverAnswer()
                                                                     : Reply::json(fx::vodList(2, 1));
        });
        rig.view->setQuery("长夜");
        rig.view->selectAllTab();
        QTRY_COMPARE(rig.view->allCompleted(), 1);
        QCOMPARE(rig.view->allState(), SearchView::AllGroups);
        QVERIFY(rig.view->showsProgress());
        QCOMPARE(rig.view->progressText(), QStringLiteral("正在检索资源站 1/2…"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.view->allLoading(), 15000);
        QCOMPARE(rig.view->allCompleted(), 2);
        QVERIFY(!rig.view->showsProgress());
        QCOMPARE(quorlin::search::shownGroupIndexes(rig.view->sourceGroups()), QList<int>{1});
    }

    // The answer of a superseded query is dropped: query A is held, B answers, A arrives late
    // and B stays, with no loading state left behind.
    void lateAnswerOfAnEarlierQueryIsDropped_data()
    {
        QTest::addColumn<MacSearchTab::Tab>("tab");
        QTest::newRow("site search") << MacSearchTab::Site;
        QTest::newRow("cross-site search") << MacSearchTab::AllResources;
    }
    void lateAnswerOfAnEarlierQueryIsDropped()
    {
        QFETCH(MacSearchTab::Tab, tab);
        Rig rig("search_superseded");
        rig.server.route("GET", "/api/tv/search", [](const Request &r) {
            return r.queryValue("q") == QStringLiteral("甲") ? Reply::json(fx::filmPage(5, 50, 1)).held("A")
                                                              : Reply::json(fx::filmPage(2, 2, 90));
        });
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲站"}})));
        rig.server.route("POST", "/api/tv/vod/search", [](const Request &r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            return body.value("keyword").toString() == QStringLiteral("甲") ? Reply::json(fx::vodList(5, 1)).held("A")
                                                                             : Reply::json(fx::vodList(2, 90));
        });
        if (tab == MacSearchTab::AllResources)
            rig.view->selectAllTab();
        rig.view->setQuery("甲");
        rig.view->submitSearch();
        QVERIFY(rig.server.waitForHeld("A"));
        // The superseded query's call is ended: the server sees its connection close.
        const QByteArray heldPath = tab == MacSearchTab::Site ? "/api/tv/search" : "/api/tv/vod/search";
        QSet<int> superseded;
        for (const Request &r : rig.server.requests({}, heldPath))
            superseded.insert(r.connection);
        rig.view->setQuery("乙");
        rig.view->submitSearch();
        if (tab == MacSearchTab::Site)
            QTRY_COMPARE(rig.view->siteResults().size(), 2);
        else
            QTRY_VERIFY(!rig.view->allLoading());
        QVERIFY(rig.server.waitForClosed(superseded));
        rig.server.release("A");
        QTest::qWait(300);
        QVERIFY(rig.server.heldCount("A") == 0);
        if (tab == MacSearchTab::Site) {
            QCOMPARE(rig.view->siteResults().size(), 2);
            QCOMPARE(rig.view->siteResults().first().id, 90);
            QCOMPARE(rig.view->siteTotal(), 2);
            QVERIFY(!rig.view->siteLoading());
        } else {
            QCOMPARE(rig.view->allItemsCount(), 2);
            QCOMPARE(rig.view->sourceGroups().first().items.first().id, 90);
            QCOMPARE(rig.view->allCompleted(), 1);
            QVERIFY(!rig.view->allLoading());
        }
    }

    // Clearing the field while both searches are held leaves no loading state, progress or
    // late results once the answers arrive.
    void clearingTheFieldDropsHeldSearches()
    {
        Rig rig("search_cleared_held");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(3, 3)).held("q"));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲站"}, {"b", "乙站"}})));
        rig.server.route("POST", "/api/tv/vod/search", [](const Request &r) {
            return fx::sourceKeyOf(r.body) == QLatin1String("a") ? Reply::json(fx::vodList(1, 1))
                                                                  : Reply::json(fx::vodList(2, 5)).held("q");
        });
        rig.view->setQuery("长夜");
        rig.view->submitSearch();
        rig.view->selectAllTab();
        QVERIFY(rig.server.waitForHeld("q", 2));
        QTRY_COMPARE(rig.view->allCompleted(), 1);
        QVERIFY(rig.view->siteLoading());
        QVERIFY(rig.view->showsProgress());

        rig.view->clearQuery();
        QVERIFY(!rig.view->siteLoading());
        QVERIFY(!rig.view->allLoading());
        QVERIFY(!rig.view->showsProgress());
        QCOMPARE(rig.view->allCompleted(), 0);
        QCOMPARE(rig.view->allTotalSources(), 0);
        rig.server.release("q");
        QTest::qWait(300);
        QVERIFY(!rig.view->siteLoading());
        QVERIFY(!rig.view->allLoading());
        QCOMPARE(rig.view->allCompleted(), 0);
        QVERIFY(rig.view->siteResults().isEmpty());
        QVERIFY(rig.view->sourceGroups().isEmpty());
        // Typing again shows the tabs' idle views, not a loading text.
        rig.view->setQuery("长夜");
        QCOMPARE(rig.view->allState(), SearchView::AllNoMatch);
        rig.view->selectSiteTab();
        QCOMPARE(rig.view->siteState(), SearchView::SiteLoading); // the chip searches again
        QTRY_COMPARE(rig.view->siteState(), SearchView::SiteFound);
    }

    // A screen that goes away while its searches are under way is left alone by their answers.
    void leavingWhileSearching()
    {
        Rig rig("search_leave");
        rig.server.route("GET", "/api/tv/search", Reply::json(fx::filmPage(2, 2)).delay(150));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲"}})));
        rig.server.route("POST", "/api/tv/vod/search", Reply::json(fx::vodList(1, 1)).delay(150));
        rig.view->setQuery("长夜");
        rig.view->submitSearch();
        rig.view->selectAllTab();
        QVERIFY(rig.server.waitForRequests(3));
        rig.view.reset();
        QTest::qWait(400);
        QCOMPARE(rig.state.currentRouteKind(), int(MacRouteKind::Home));
    }
};

QTEST_GUILESS_MAIN(TestSearchView)
#include "tst_searchview.moc"
