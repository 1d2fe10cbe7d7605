/*
 * Drives the complete client with key presses and mouse clicks and checks what its window shows
 * and what the content server was asked. One server process and one app are set up for the whole
 * class, so routes, recent searches and field contents carry over from one test to the next. Qt
 * Test runs the slots in their declared order, and the second test starts on the search screen
 * with the empty field that the first one leaves behind. Items are looked up by object name in the
 * window's item tree, with polling wherever they depend on an answer or a layout pass.
 */
#include "AppState.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "../app/ShellTestApp.h"
#include "SearchView.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace quorlin::e2e;
using quorlin::test::findItem;
using quorlin::test::shown;

// The whole client against the local content server: Ctrl+K opens the search, a typed title
// with Return fills the site's grid, the all tab lists the title on every resource site in
// the server's order, a site's card opens that site's item, and back shows the search again
// with the title among the recent searches.
class TestSearchE2e : public QObject
{
    Q_OBJECT

    QString dir;
    // Declared before app, so that by default destruction too the app goes before the server it
    // talks to.
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<QuorlinMacApp> app;
    // Taken from app in initTestCase, like state below; neither may be used once app has been
    // reset.
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;

    // Searches the whole window. Names such as "groupCard0" occur once per site row, so those are
    // looked up with findItem inside their row instead.
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    QQuickItem *screen() const { return find("searchScreen"); }
    // Sends the key together with Ctrl; plain keys such as Return go through QTest::keyClick
    // directly.
    void key(int key) { QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier); }
    void click(QQuickItem *item) { quorlin::test::click(window, item); }
    void screenshot(const QString &name)
    {
        QTest::qWait(400); // let posters arrive
        window->grabWindow().save(QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts/") + name);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts"));
        dir = testDir(QStringLiteral("e2e-search"));
        server = std::make_unique<ContentServer>(dir + QStringLiteral("/server"));
        // The server has to be up before the app is made, because the app is given its base URL.
        // On failure the server's own error text becomes the test message.
        QVERIFY2(server->start({QStringLiteral("--no-media")}), qPrintable(server->errorString()));
        app = shell_test::makeApp(QStringLiteral("e2e-search-app"), server->baseUrl());
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        window->requestActivate(); // no window manager: give the window the focus
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Typed keys reach the field only through the window's focus, so the tests wait here for
        // the window to be active.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 15000);
    }

    void cleanupTestCase()
    {
        app.reset();
        if (server)
            server->stop();
    }

    void searchBothTabsOpenASitesItemAndComeBack()
    {
        key(Qt::Key_K);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QQuickItem *field = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // screen has created its field.
        QTRY_VERIFY_WITH_TIMEOUT((field = find("searchField")), 5000);
        auto *input = field->property("input").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(input->hasActiveFocus(), 3000);
        QVERIFY(shown(find("searchHint"))); // a fresh profile has no recent searches

        quorlin::test::typeText(window, QStringLiteral("长夜行舟"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("siteGrid")) && shown(find("posterCard0")), 10000);
        // Exactly one request: typing the four characters sends nothing by itself, only Return
        // does.
        QCOMPARE(server->requestsTo(QStringLiteral("/api/tv/search")).size(), 1);
        // Only the text up to the bracket is compared, as the count depends on the server's
        // catalogue.
        QVERIFY(find("siteChip")->property("label").toString().startsWith(QStringLiteral("站内搜索 (")));
        screenshot(QStringLiteral("search-e2e-site.png"));

        click(find("allChip"));
        QQuickItem *rows[3] = {};
        QTRY_VERIFY_WITH_TIMEOUT((rows[0] = find("groupEntry0")) && (rows[1] = find("groupEntry1"))
                                     && (rows[2] = find("groupEntry2")) && shown(rows[0]) && shown(rows[1])
                                     && shown(rows[2]),
                                 10000);
        // The progress line goes away when the last site has finished, so the titles and the
        // request count below are read from a completed search.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(find("progressLine")), 10000);
        const QStringList sites{QStringLiteral("星河资源"), QStringLiteral("青柠资源"), QStringLiteral("云帆资源")};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(findItem(rows[i], "groupHeader")->property("title").toString().startsWith(sites[i] + " ("),
                     qPrintable(findItem(rows[i], "groupHeader")->property("title").toString()));
        // The rows take their heights as their answers arrive; the list lays them out a frame later.
        QTRY_VERIFY(rows[0]->mapToScene({0, 0}).y() < rows[1]->mapToScene({0, 0}).y());
        // Comparing scene positions checks the order on screen, which the entry numbers alone
        // would not prove.
        QTRY_VERIFY(rows[1]->mapToScene({0, 0}).y() < rows[2]->mapToScene({0, 0}).y());
        QCOMPARE(server->requestsTo(QStringLiteral("/api/tv/vod/search")).size(), 3);
        screenshot(QStringLiteral("search-e2e-all.png"));

        // Row 1 is the second site, so opening its card shows that the row's own site is passed on
        // and not simply the first one.
        QQuickItem *card = findItem(rows[1], "groupCard0");
        QTRY_VERIFY(shown(card));
        // Read before the click, which leaves the search screen and may take the card with it.
        const QString cardTitle = card->property("film").value<FilmCard>().title;
        click(card);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Detail));
        const DetailTarget target = state->currentRoute().target();
        QVERIFY(target.isVod());
        QCOMPARE(target.source.key, QStringLiteral("qingning"));
        QCOMPARE(target.source.name, QStringLiteral("青柠资源"));
        QCOMPARE(target.item.name, cardTitle);
        QVERIFY(cardTitle.contains(QStringLiteral("长夜行舟")));
        // The detail screen shows that item with its site selected.
        QQuickItem *detail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detail = find("detailScreen")) && shown(detail), 5000);
        QObject *detailModel = detail->property("model").value<QObject *>();
        QVERIFY(detailModel);
        // The route already names the site; this waits for the detail model to have picked it up
        // as its active one.
        QTRY_COMPARE_WITH_TIMEOUT(detailModel->property("activeSourceKey").toString(), QStringLiteral("qingning"), 10000);
        QCOMPARE(detailModel->property("activeSourceName").toString(), QStringLiteral("青柠资源"));
        screenshot(QStringLiteral("search-e2e-detail.png"));

        // Ctrl+[ goes back. The search screen then has an empty field, which is why the recent
        // searches show in place of the earlier results.
        key(Qt::Key_BracketLeft);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QQuickItem *chip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chip = find("recentChip0")) && shown(chip), 5000);
        QCOMPARE(chip->property("label").toString(), QStringLiteral("长夜行舟"));
        QCOMPARE(find("searchField")->property("text").toString(), QString());
        screenshot(QStringLiteral("search-e2e-back.png"));
    }

    // With a slow and a failing site, the fast site's row and the progress show while the slow
    // one is still asked; its row then joins in its place; the failing site shows no row.
    void slowAndFailingSites()
    {
        // The running app keeps the base URL it was made with, so the restarted server must listen
        // on the same port. The port is read before the server stops.
        const quint16 port = server->port();
        server->stop();
        // The options make the second site slow and let another one fail with 503, while the first
        // answers as before.
        QVERIFY2(server->start({QStringLiteral("--no-media"), QStringLiteral("--port"), QString::number(port),
                                QStringLiteral("--site-latency"), QStringLiteral("qingning=4000"),
                                QStringLiteral("--fail-site"), QStringLiteral("yunfan=503")}),
                 qPrintable(server->errorString()));
        // Relies on the previous test having come back to the search; run alone, this function
        // would start on another route.
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        auto *input = find("searchField")->property("input").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(input->hasActiveFocus(), 3000);
        quorlin::test::typeText(window, QStringLiteral("长夜行舟"));
        // No Return is pressed: selecting the tab with a word it has not searched yet starts the
        // cross-site search.
        click(find("allChip"));
        // 2/3 means the first site has answered and the failing one is counted as finished too;
        // only the delayed site is missing.
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("progressText"))
                                     && find("progressText")->property("text").toString()
                                         == QStringLiteral("正在检索资源站 2/3…"),
                                 10000);
        QTRY_VERIFY(shown(find("groupEntry0")));
        QVERIFY(!shown(find("groupEntry1")));
        QVERIFY(!shown(find("groupEntry2")));
        screenshot(QStringLiteral("search-e2e-slow-site.png"));

        // The limit is well above the delay given to the site, so a slow machine does not fail the
        // test.
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("groupEntry1")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(find("progressLine")), 5000);
        // Checked again after the search has ended, since a failing site must not gain a row at
        // the end either.
        QVERIFY(!shown(find("groupEntry2")));
        QTRY_VERIFY(find("groupEntry0")->mapToScene({0, 0}).y() < find("groupEntry1")->mapToScene({0, 0}).y());
        QVERIFY(findItem(find("groupEntry1"), "groupHeader")->property("title").toString().startsWith(
            QStringLiteral("青柠资源 (")));
    }
};

QUORLIN_GUI_TEST_MAIN(TestSearchE2e)
#include "tst_search_e2e.moc"
