/*
 * Loads the search screen's QML in a window and operates it with the mouse, wheel and keyboard,
 * while a local HTTP server supplies scripted answers. Each test scripts the server first and then
 * calls show(), which builds client, state and view on top of it; after that it compares visible
 * items and texts with the model, the route and the requests received. Holding an answer under a
 * tag freezes the screen in the middle of a search, so that partial states can be checked without
 * depending on timing. Every test function gets its own server and tears down its whole stack
 * afterwards.
 */
#include "GuiTest.h"
#include "QuickTestSupport.h"
#include "ScreenWindow.h"

#include "AppState.h"
#include "LocalStore.h"
#include "MacRouteKind.h"
#include "SearchFixtures.h"
#include "SearchView.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using quorlin::test::Reply;
using quorlin::test::Request;
using quorlin::test::TestHttpServer;
using namespace quorlin::test;
namespace fx = search_fixtures;

// The search screen in a real window over a real state and client, against a local server
// whose answers the tests hold and release.
class TestSearchScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Each of these is built on the one before it: the client on the server, the state on the
    // client, the view on the state. They must therefore go in reverse, which cleanup() does
    // explicitly.
    std::unique_ptr<TestClient> m_t;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QQuickView> m_view;

    // Builds the stack for one test and returns false when the screen could not be loaded. Root,
    // model and item lookups work only after it has succeeded.
    bool show(const QString &name, const QStringList &history = {})
    {
        m_t = std::make_unique<TestClient>(*m_server, name);
        // Stored before the model exists, because the model reads the recent searches when it
        // becomes current.
        m_t->store->setSearchHistory(history);
        m_state = std::make_unique<AppState>(m_t->client.get());
        // Puts the search on the route, so that pop() after opening a title leads back to it.
        m_state->openSearch();
        m_view = showScreen(QStringLiteral("qrc:/Quorlin/screens/SearchView/SearchScreen.qml"), m_state.get(),
                            MacRoute::search());
        if (!m_view)
            return false;
        // Nothing else announces the screen as current in this bare window. Without the call the
        // recent searches would stay unread and the field would not be given the focus.
        model()->becameCurrent();
        return true;
    }

    QQuickItem *root() const { return m_view->rootObject(); }
    SearchView *model() const { return root()->property("model").value<SearchView *>(); }
    QQuickItem *find(const QString &name) const { return findItem(root(), name); }
    bool isShown(const QString &name) const { return shown(find(name)); }
    QString textOf(const QString &name) const { return find(name)->property("text").toString(); }
    // Clicks an item once it is shown and laid out (a button that just appeared may still
    // wait for its layout's next pass).
    void clickOn(QQuickItem *item)
    {
        // A failed check in this helper returns from the helper only; the calling test is marked
        // as failed but goes on with its next line.
        QVERIFY(item);
        QTRY_VERIFY(shown(item) && item->width() > 0);
        // The spy is set up before the update is requested, so the frame cannot slip by between
        // the two. The result of the wait is ignored: after at most 500 ms the click is sent
        // anyway.
        QSignalSpy frame(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        frame.wait(500);
        quorlin::test::click(m_view.get(), item);
    }
    // The name is looked up once, without polling, so the item must already exist, though it may
    // still be hidden.
    void clickOn(const QString &name) { clickOn(find(name)); }
    QQuickItem *input() const { return find("searchField")->property("input").value<QQuickItem *>(); }
    void pressReturn() { QTest::keyClick(m_view.get(), Qt::Key_Return); }
    void screenshot(const QString &name)
    {
        const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(dir);
        QTest::qWait(200); // let posters arrive
        m_view->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Types at the cursor without clearing the field first, so successive calls add up to one
    // text.
    void typeIntoField(const QString &text)
    {
        QTRY_VERIFY(input()->hasActiveFocus());
        typeText(m_view.get(), text);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
    }
    // Qt Test calls this after each test function, also after a failed one, so no window or server
    // leaks into the next test.
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
        m_t.reset();
        m_server.reset();
    }

    // The field takes the focus on its own; a blank query changes nothing; a typed word with
    // Return shows the site's grid; the clear button brings the recent searches back with
    // the word first.
    void typeSearchAndClear()
    {
        // 12 titles on the page but a total of 40, which lets the chip's label show that it counts
        // the total and not the cards.
        m_server->route("GET", "/api/tv/search", Reply::json(fx::filmPage(12, 40)));
        QVERIFY(show("search_screen_type", {"Dune", "白昼"}));
        QTRY_VERIFY(input()->hasActiveFocus());
        QTRY_VERIFY(find("searchField")->findChild<QQuickItem *>("fieldPanel")->property("goldRim").toBool());
        QVERIFY(isShown("recentChip0"));
        QCOMPARE(find("recentChip1")->property("label").toString(), QStringLiteral("白昼"));
        QVERIFY(!isShown("searchHint"));
        screenshot("search-recent");

        typeIntoField("   ");
        // Three blanks count as text for the clear button but not as a query, so the recent
        // searches stay in view.
        QVERIFY(isShown("clearButton"));
        QVERIFY(isShown("emptyQueryView"));
        pressReturn();
        clickOn("searchButton");
        // An absent request cannot be waited for; the pause gives a wrongly sent one time to
        // arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), 0);

        typeIntoField(QStringLiteral("长夜 "));
        // The three blanks typed earlier are still there. The query and the not-found text keep
        // them, while the request further down carries only the trimmed word.
        QCOMPARE(model()->query(), QStringLiteral("   长夜 "));
        QVERIFY(isShown("siteNotFound")); // typed, not yet searched
        QCOMPARE(textOf("siteNotFoundText"), QStringLiteral("站内未找到「   长夜 」相关影片"));
        pressReturn();
        QTRY_VERIFY(isShown("siteGrid"));
        QTRY_VERIFY(isShown("posterCard0"));
        QCOMPARE(m_server->requests().first().queryValue("q"), QStringLiteral("长夜"));
        QCOMPARE(find("siteChip")->property("label").toString(), QStringLiteral("站内搜索 (40)"));
        screenshot("search-site-grid");

        clickOn("posterCard1");
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        // The page's ids start at 1, so the card with index 1 is the title with id 2.
        QCOMPARE(m_state->currentRoute().target().id, 2);
        m_state->pop();

        clickOn("clearButton");
        QCOMPARE(model()->query(), QString());
        QTRY_VERIFY(isShown("recentChip0"));
        // The stored list was Dune, 白昼; the search put 长夜 in front of it. Dune has thereby moved
        // to index 1, which is the chip clicked next.
        QCOMPARE(find("recentChip0")->property("label").toString(), QStringLiteral("长夜"));
        QVERIFY(!isShown("siteGrid"));
        QCOMPARE(find("siteChip")->property("label").toString(), QStringLiteral("站内搜索"));

        // A recent chip puts its term into the field and searches it again.
        clickOn("recentChip1");
        QCOMPARE(model()->query(), QStringLiteral("Dune"));
        QCOMPARE(find("searchField")->property("text").toString(), QStringLiteral("Dune"));
        // One request for 长夜 and one for Dune: neither opening a title nor clearing the field has
        // searched again.
        QTRY_COMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().last().queryValue("q"), QStringLiteral("Dune"));
        QCOMPARE(find("recentChip0")->property("label").toString(), QStringLiteral("Dune"));
        clickOn("clearButton");
        QTRY_VERIFY(isShown("recentChip0"));

        clickOn("clearHistoryButton");
        QVERIFY(isShown("searchHint"));
        QVERIFY(!isShown("recentChip0"));
        // The store is checked as well as the screen, so that the cleared list does not come back
        // with the next start.
        QVERIFY(m_t->store->searchHistory().isEmpty());
    }

    // Rows appear site by site: the fast site's row and the progress line while the slow one is
    // held, then every row with items in the sites' order; a card opens its site's item.
    void crossSiteRowsArriveInSiteOrder()
    {
        fx::routeFastSlowDown(*m_server);
        QVERIFY(show("search_screen_all"));
        typeIntoField(QStringLiteral("长夜"));
        clickOn("allChip");
        // From here on the slow site's request is known to have reached the server and its answer
        // is kept back, so the checks up to release() see a stable partial state.
        QVERIFY(m_server->waitForHeld("slow"));
        QTRY_VERIFY(isShown("progressLine"));
        // The fast site has answered and the failing one counts as finished, which makes 2 of 3.
        QTRY_COMPARE(textOf("progressText"), QStringLiteral("正在检索资源站 2/3…"));
        QQuickItem *fast = find("groupEntry0");
        QTRY_VERIFY(shown(fast) && shown(findItem(fast, "groupCard1")));
        QVERIFY(!shown(find("groupEntry1")));
        QVERIFY(!shown(find("groupEntry2")));
        QCOMPARE(findItem(fast, "groupHeader")->property("title").toString(), QStringLiteral("快站 (2)"));
        screenshot("search-all-partial");

        m_server->release("slow");
        QQuickItem *slow = nullptr;
        // The entry number follows the server's list of sites and not the order of arrival, so the
        // slow site is entry 1 although it answered last.
        QTRY_VERIFY((slow = find("groupEntry1")) && shown(slow));
        QTRY_VERIFY(!isShown("progressLine"));
        QVERIFY(!shown(find("groupEntry2")));
        QVERIFY(fast->mapToScene({0, 0}).y() < slow->mapToScene({0, 0}).y());
        QCOMPARE(findItem(slow, "groupHeader")->property("title").toString(), QStringLiteral("慢站 (3)"));
        // 2 items from the fast site and 3 from the slow one; the failed site adds none.
        QCOMPARE(find("allChip")->property("label").toString(), QStringLiteral("全部资源 (5)"));
        QTRY_VERIFY(shown(findItem(slow, "groupCard2")));
        screenshot("search-all");

        clickOn(findItem(slow, "groupCard1"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Detail));
        const DetailTarget target = m_state->currentRoute().target();
        QVERIFY(target.isVod());
        QCOMPARE(target.source.key, QStringLiteral("slow"));
        // The slow site's ids start at 200, so its card with index 1 carries 201.
        QCOMPARE(target.item.id, 201);
    }

    // The texts in place of results: an empty site list, every site failing, no site finding
    // anything, the not-found view's switch to the cross-site search.
    void textsInPlaceOfResults()
    {
        m_server->route("GET", "/api/tv/search", Reply::json(fx::filmPage(0, 0)));
        // Enqueued answers are used up one by one before the standing route applies: the first
        // cross-site search gets an empty site list, the later ones get two sites.
        m_server->enqueue("GET", "/api/tv/vod/sources", Reply::json(fx::sources({})));
        m_server->route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲站"}, {"b", "乙站"}})));
        // The second cross-site search finds every site failing, the third finds nothing.
        m_server->enqueue("POST", "/api/tv/vod/search", Reply::json(fx::failure("维护"), 500));
        // One failure for each of the two sites. The first cross-site search has no site to ask
        // and leaves both in the queue, so they serve the second one, and the third falls through
        // to the empty lists.
        m_server->enqueue("POST", "/api/tv/vod/search", Reply::json(fx::failure("维护"), 500));
        m_server->route("POST", "/api/tv/vod/search", Reply::json(fx::vodList(0, 1)));
        QVERIFY(show("search_screen_texts"));
        typeIntoField(QStringLiteral("无此片"));
        pressReturn();
        // The loading state is set as soon as Return is handled, so this cannot pass before the
        // search has begun.
        QTRY_VERIFY(!model()->siteLoading());
        QVERIFY(isShown("siteNotFound"));
        QCOMPARE(textOf("siteNotFoundText"), QStringLiteral("站内未找到「无此片」相关影片"));

        clickOn("switchToAllButton");
        QCOMPARE(model()->activeTab(), MacSearchTab::AllResources);
        QTRY_VERIFY(isShown("allError"));
        QCOMPARE(textOf("allError"), QStringLiteral("当前站点暂未配置可用资源站"));

        // Sent with the plain click helper, since clickOn would wait for the hidden button to be
        // shown and fail.
        quorlin::test::click(m_view.get(), find("switchToAllButton")); // hidden now: nothing happens
        clickOn("siteChip");
        QVERIFY(isShown("siteNotFound"));
        clickOn("switchToAllButton");
        // The failure's own message follows the fixed text. Polling is needed because the error of
        // the previous search stood here before.
        QTRY_COMPARE(textOf("allError"), QStringLiteral("全部资源站检索失败：维护"));
        QVERIFY(isShown("allError"));
        QVERIFY(!isShown("allNoMatch"));

        clickOn("siteChip");
        clickOn("switchToAllButton");
        QTRY_VERIFY(isShown("allNoMatch"));
        QCOMPARE(textOf("allNoMatch"), QStringLiteral("全部资源站均未匹配到「无此片」"));
        QVERIFY(!isShown("allError"));
        QVERIFY(!isShown("allLoading"));
    }

    // Scrolled results stay below the tab chips: the chips' row looks the same after the site
    // grid and the cross-site list have scrolled under it.
    void scrolledResultsStayBelowTheChips()
    {
        // Enough content to scroll in both tabs: 40 posters in the site grid, and four rows of 8
        // items in the cross-site list.
        m_server->route("GET", "/api/tv/search", Reply::json(fx::filmPage(40, 40)));
        m_server->route("GET", "/api/tv/vod/sources",
                        Reply::json(fx::sources({{"a", "甲站"}, {"b", "乙站"}, {"c", "丙站"}, {"d", "丁站"}})));
        m_server->route("POST", "/api/tv/vod/search", Reply::json(fx::vodList(8, 100)));
        QVERIFY(show("search_screen_clip"));
        typeIntoField(QStringLiteral("长夜"));
        pressReturn();
        QTRY_VERIFY(isShown("posterCard0"));
        QQuickItem *chips = find("siteChip")->parentItem();
        // The row that holds both chips, in scene coordinates and rounded outwards to whole
        // pixels, so that its edges are compared too.
        const QRect band = chips->mapRectToScene(QRectF(0, 0, chips->width(), chips->height())).toAlignedRect();
        // Asks for a new frame and waits up to 500 ms for it before grabbing, so the image
        // reflects the latest scroll position.
        const auto bandImage = [&] {
            QSignalSpy frame(m_view.get(), &QQuickWindow::frameSwapped);
            m_view->update();
            frame.wait(500);
            return m_view->grabWindow().copy(band);
        };
        // Turns the wheel in small steps until the list's end, at most 30 times. The final check
        // demands more than 200 pixels of travel from the list's origin; otherwise an unmoved list
        // would let the comparison of the chips pass without proving anything.
        const auto scrollDown = [&](const QString &view) {
            QQuickItem *list = find(view);
            for (int i = 0; i < 30 && !list->property("atYEnd").toBool(); ++i) {
                wheel(m_view.get(), centreOf(list), QPoint(0, -120));
                QTest::qWait(20);
            }
            QTRY_VERIFY(list->property("contentY").toReal() > list->property("originY").toReal() + 200);
        };
        // The band once it is still: the pointer away from the chips and their hover faded.
        const auto settledBand = [&](const QString &view) -> QImage {
            QTest::mouseMove(m_view.get(), centreOf(find(view)));
            if (!QTest::qWaitFor([&] {
                    return !find("siteChip")->property("isHovered").toBool()
                        && !find("allChip")->property("isHovered").toBool();
                }))
                return {};
            QImage last = bandImage();
            QImage now;
            // Grabs until two images in a row are equal. If that does not happen in time, the last
            // grab is returned, and the later comparison decides.
            QTest::qWaitFor([&] {
                now = bandImage();
                const bool still = now == last;
                last = now;
                return still;
            });
            return now;
        };
        const QImage before = settledBand("siteGrid");
        QVERIFY(!before.isNull());
        scrollDown("siteGrid");
        screenshot("search-site-scrolled");
        // Compared pixel by pixel, so a single poster pixel showing through the row would count as
        // a difference.
        QTRY_VERIFY(bandImage() == before);

        clickOn("allChip");
        // 4 sites with 8 items each give 32.
        QTRY_COMPARE(find("allChip")->property("label").toString(), QStringLiteral("全部资源 (32)"));
        QTRY_VERIFY(shown(findItem(find("groupEntry0"), "groupCard0")));
        // A new reference is needed, because the selected chip and the labels differ from those of
        // the site tab.
        const QImage allBefore = settledBand("groupList");
        QVERIFY(!allBefore.isNull());
        scrollDown("groupList");
        screenshot("search-all-scrolled");
        QTRY_VERIFY(bandImage() == allBefore);
    }

    // A long query (200 characters, no spaces): the texts that quote it wrap inside the
    // screen, and its recent-search chip is elided at the screen's width.
    void longQueryStaysInsideTheScreen()
    {
        const QString query = QString(QStringLiteral("长夜行舟")).repeated(50);
        m_server->route("GET", "/api/tv/search", Reply::json(fx::filmPage(0, 0)));
        m_server->route("GET", "/api/tv/vod/sources", Reply::json(fx::sources({{"a", "甲站"}})));
        m_server->route("POST", "/api/tv/vod/search", Reply::json(fx::vodList(0, 100)));
        QVERIFY(show("search_screen_long", {query, QStringLiteral("白昼")}));
        const qreal screenWidth = root()->width();
        // Checks the horizontal extent only: a wrapped text may grow downwards, but not past the
        // left or right edge.
        const auto inside = [&](QQuickItem *item) {
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return at.left() >= 0 && at.right() <= screenWidth;
        };
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = find("recentChip0")) && shown(chip));
        QVERIFY(chip->width() <= screenWidth - 72);
        QVERIFY(inside(chip));
        // The label itself must report the elision; a chip of the right width could also just cut
        // its text off.
        QVERIFY(findItem(chip, "label")->property("truncated").toBool());
        // The next chip still follows it in the row.
        QVERIFY(find("recentChip1"));
        screenshot("search-long-recent");

        clickOn(chip);
        // The chip shows a shortened text but searches the full term of 200 characters.
        QCOMPARE(model()->query(), query);
        QTRY_VERIFY(!model()->siteLoading() && isShown("siteNotFound"));
        QQuickItem *notFound = find("siteNotFoundText");
        QCOMPARE(notFound->property("text").toString(), QStringLiteral("站内未找到「") + query + QStringLiteral("」相关影片"));
        // More than one line shows that the text wraps; the width check alone would also pass for
        // an elided single line.
        QTRY_VERIFY(notFound->property("lineCount").toInt() > 1);
        QVERIFY(inside(notFound));
        QVERIFY(inside(find("switchToAllButton")));
        screenshot("search-long-not-found");

        clickOn("switchToAllButton");
        QTRY_VERIFY(isShown("allNoMatch"));
        QQuickItem *noMatch = find("allNoMatch");
        QTRY_VERIFY(noMatch->property("lineCount").toInt() > 1);
        QVERIFY(inside(noMatch));
    }

    // The field cleared while a search is held: once the answer arrives, no tab shows a
    // loading text.
    void clearedWhileHeld()
    {
        // The answer carries a tag, so the search stays under way until the test releases it.
        m_server->route("GET", "/api/tv/search", Reply::json(fx::filmPage(2, 2)).held("site"));
        QVERIFY(show("search_screen_cleared"));
        typeIntoField(QStringLiteral("长夜"));
        pressReturn();
        QVERIFY(m_server->waitForHeld("site"));
        QVERIFY(isShown("siteLoading"));
        clickOn("clearButton");
        m_server->release("site");
        // Gives the late answer time to reach the client, so that any trace it leaves would be
        // visible below.
        QTest::qWait(300);
        // Holds the tag again: should typing start a search, it would stay unanswered and show as
        // loading in the checks that follow.
        m_server->hold("site");
        typeIntoField(QStringLiteral("长"));
        QVERIFY(!isShown("siteLoading"));
        // Typing alone does not search, so the tab shows its idle not-found view, without the two
        // titles of the late answer.
        QVERIFY(isShown("siteNotFound"));
        QVERIFY(!isShown("siteGrid"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
QUORLIN_GUI_TEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
