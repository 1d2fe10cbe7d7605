/*
 * Drives an AppState through its public calls while local HTTP servers play the back end, then
 * checks the state, its signals and the requests that arrived. A test builds the server, then a
 * TestClient bound to it, then the state over that client, so destruction in reverse order takes
 * the state away first. Replies are scripted before the call that needs them, delayed or held
 * where the state has to be looked at in mid-flight. QCoro::waitFor runs a coroutine to its end by
 * spinning the event loop, while the playback shortcuts give no task to wait for and are polled
 * through playShortcutRunning().
 */
#include "AppState.h"
#include "AppStateFixtures.h"
#include "LocalStore.h"
#include "SettingsFaults.h"
#include "TestHttpServer.h"
#include "TestStore.h"
#include "UrlRules.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using quorlin::test::Reply;
using quorlin::test::TestClient;
using quorlin::test::TestHttpServer;
using namespace appstate_fixtures;

// The shared state against a real server on 127.0.0.1: the home feed loads (and which of two
// overlapping loads decides), the server switch and the member session, the start-up work,
// and the two playback shortcuts with their fallbacks to the detail screen.
class TestAppStateServer : public QObject
{
    Q_OBJECT

    static FilmCard film()
    {
        // quickPlay() compares the whole card with the one in the route and in the playback
        // request, so repeated calls have to give equal values.
        FilmCard f;
        f.id = 77;
        f.doubanId = QStringLiteral("3001");
        f.title = QStringLiteral("测试影片");
        f.year = QStringLiteral("2024");
        return f;
    }
    static WatchHistoryItem history()
    {
        // An entry that resumeHistory() can act on, because it has both a site key and an item id
        // made of digits. resume() varies the episode, site name and id; resumeWithoutItem()
        // spoils the key or the id, one at a time.
        WatchHistoryItem h;
        h.contentId = 77;
        h.title = QStringLiteral("看过的片");
        h.cover = QStringLiteral("https://img.example/c.jpg");
        h.sourceKey = QStringLiteral("siteA");
        h.sourceName = QStringLiteral("站A");
        h.vodId = QStringLiteral("555");
        // Episodes count from 0, so 1 is the second one and lies inside the three that detail(3)
        // lists.
        h.episode = 1;
        // Has a fraction on purpose: resume() expects exactly 2.5 as the start position, so
        // rounding to whole seconds on the way would show.
        h.progress = 2.5;
        return h;
    }

    // A member session in the store: the token "secret-token" and the member "会员".
    static void startSession(TestClient &t)
    {
        // The start-up read of the token must be over first, so that it cannot still be pending
        // when the test's own token is set.
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken(QStringLiteral("secret-token"));
        // The token alone shows no member: hasMember() needs the token and this stored record
        // together.
        MemberProfile m;
        m.nickname = QStringLiteral("会员");
        t.store->setMember(m);
    }

    // Waits until the shortcut has ended (it runs on its own).
    static bool shortcutEnds(AppState &s)
    {
        // Gives false when the time runs out, so callers wrap it in QVERIFY. The 10 s leave room
        // for the slowest script, a single reply delayed by toastDurationMs + 700.
        return QTest::qWaitFor([&] { return !s.playShortcutRunning(); }, 10000);
    }

private slots:
    void stateTakesTheStoredAddressAndMember()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_initial");
        MemberProfile m;
        m.email = QStringLiteral("a@b.c");
        t.store->setMember(m);
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken(QStringLiteral("tok"));
        // Built after the member and the token are stored, so no change signal can have told the
        // state about them; it has to take them from the store itself.
        AppState s(t.client.get());
        QCOMPARE(s.serverURL(), server.baseUrl());
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->email, QStringLiteral("a@b.c"));
        QCOMPARE(s.client(), t.client.get());
        QCOMPARE(server.requestCount(), 0); // building the state sends nothing
    }

    // Follows one cached member through four moments: before the token read, after a read that
    // found nothing, once a token appears, and after the session is cleared. The record in the
    // store and what the state shows are separate things, and only the token joins them.
    void memberShowsOnlyWithASession()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_session");
        MemberProfile m;
        m.email = QStringLiteral("cached@b.c");
        t.store->setMember(m);
        AppState s(t.client.get());
        QSignalSpy changes(&s, &AppState::memberChanged);
        QVERIFY(!s.hasMember()); // the token is not known yet
        QCoro::waitFor(t.store->tokenReady());
        QVERIFY(!s.hasMember()); // none this run: no member, the record stays stored
        QVERIFY(t.store->member());
        // The answer was "no member" before and after the read, so there was no change to
        // announce.
        QCOMPARE(changes.count(), 0);

        t.store->setAuthToken(QStringLiteral("later")); // a token appears later in the run
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->email, QStringLiteral("cached@b.c"));
        t.store->clearSession();
        QVERIFY(!s.hasMember());
        QCOMPARE(server.requestCount(), 0);
    }

    void memberShowsOnceTheStoredTokenIsRead()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_session_read");
        // A token left by the previous run, as the start-up read finds it.
        auto *tokens = t.store->tokenStore();
        // Goes past LocalStore on purpose. setAuthToken() would open the session at once, as
        // memberShowsOnlyWithASession() shows, and leave nothing for the start-up read to reveal.
        tokens->store(QStringLiteral("stored"));
        MemberProfile m;
        m.email = QStringLiteral("kept@b.c");
        t.store->setMember(m);
        AppState s(t.client.get());
        // The token is already in the token store, but the member stays hidden until the read has
        // delivered it.
        QVERIFY(!s.hasMember());
        QCoro::waitFor(t.store->tokenReady());
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->email, QStringLiteral("kept@b.c"));
    }

    void loadSuccessThenFailureKeepsTheFeed()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_load");
        AppState s(t.client.get());
        // Queued replies serve one request each in this order, so the three loads below get a
        // success, a failure and a success.
        server.enqueue("GET", "/api/tv/home", Reply::json(feed("站点甲")));
        server.enqueue("GET", "/api/tv/home", Reply::json("{\"code\":500,\"msg\":\"服务器维护中\"}", 500));
        server.enqueue("GET", "/api/tv/home", Reply::json(feed("站点乙")));

        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        QCOMPARE(s.homeData().siteName, QStringLiteral("站点甲"));
        QCOMPARE(s.homeData().channels.size(), 1);
        QVERIFY(!s.homeLoading());
        QVERIFY(!s.hasHomeError());

        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        // A failed load changes only the error: the feed of the last success stays for the screen
        // to show.
        QCOMPARE(s.homeData().siteName, QStringLiteral("站点甲"));
        QVERIFY(!s.homeLoading());
        // The text is the `msg` of the error body. A reply with only a status gives the status
        // instead, such as "HTTP 502" in overlappingLoads().
        QCOMPARE(s.homeErrorText(), QStringLiteral("服务器维护中"));

        // The next load clears the error as soon as it starts.
        QSignalSpy errorChanged(&s, &AppState::homeErrorChanged);
        // The coroutine runs inside the call up to its first wait, so what it does at the start
        // can be checked before the task is awaited.
        auto task = s.loadHome(LoadMode::Shown);
        QVERIFY(!s.hasHomeError());
        QVERIFY(!s.homeLoading()); // the feed has shelves: no loading view
        QCoro::waitFor(std::move(task));
        QCOMPARE(s.homeData().siteName, QStringLiteral("站点乙"));
    }

    void loadingFlag_data()
    {
        QTest::addColumn<LoadMode::Mode>("mode");
        QTest::addColumn<bool>("feedHasShelves");
        QTest::addColumn<bool>("raised");
        // The flag needs two things at once, a shown load and a feed without shelves. This row has
        // both; each of the next two lacks one of them.
        QTest::newRow("shown over an empty feed") << LoadMode::Shown << false << true;
        QTest::newRow("silent over an empty feed") << LoadMode::Silent << false << false;
        QTest::newRow("shown over a feed with shelves") << LoadMode::Shown << true << false;
    }
    void loadingFlag()
    {
        QFETCH(LoadMode::Mode, mode);
        QFETCH(bool, feedHasShelves);
        QFETCH(bool, raised);
        TestHttpServer server;
        TestClient t(server, "appstate_loading");
        AppState s(t.client.get());
        server.enqueue("GET", "/api/tv/home", Reply::json(feed("甲", feedHasShelves)));
        // Puts the row's feed in place before the load under test. It is silent so that this
        // preparation never raises the flag itself.
        QCoro::waitFor(s.loadHome(LoadMode::Silent));
        QVERIFY(!s.homeLoading());
        server.route("GET", "/api/tv/home", Reply::json(feed("乙", feedHasShelves)).delay(300));
        auto task = s.loadHome(mode);
        // Read straight after the call, before the event loop has run again, so the delayed reply
        // cannot have ended the load yet.
        QCOMPARE(s.homeLoading(), raised);
        QCoro::waitFor(std::move(task));
        QVERIFY(!s.homeLoading());
    }

    // The load started last decides; an older load that ends later is dropped.
    void overlappingLoads_data()
    {
        QTest::addColumn<bool>("newerFails");
        QTest::newRow("newer succeeds") << false;
        QTest::newRow("newer fails") << true;
    }
    void overlappingLoads()
    {
        QFETCH(bool, newerFails);
        TestHttpServer server;
        TestClient t(server, "appstate_overlap");
        AppState s(t.client.get());
        // The reply to the first request takes 800 ms, so the load started first ends last.
        server.enqueue("GET", "/api/tv/home", Reply::json(feed("旧")).delay(800));
        server.enqueue("GET", "/api/tv/home",
                       newerFails ? Reply::withStatus(502) : Reply::json(feed("新")));
        auto older = s.loadHome(LoadMode::Shown);
        // The second load may start only when the first request has arrived. Otherwise the newer
        // request could take the slow reply from the queue and the two loads would swap roles.
        QVERIFY(server.waitForRequests(1, 5000));
        auto newer = s.loadHome(LoadMode::Shown);
        QCoro::waitFor(std::move(newer));
        QCOMPARE(s.hasHomeError(), newerFails);
        // Awaiting the older load after the newer one lets its late answer come in; the checks
        // below show that it changed nothing.
        QCoro::waitFor(std::move(older));
        QCOMPARE(server.requestCount(), 2);
        if (newerFails) {
            // The newer load failed and the older one does not count, so the feed is still the one
            // the state began with and the error is the newer load's.
            QCOMPARE(s.homeErrorText(), QStringLiteral("HTTP 502"));
            QCOMPARE(s.homeData().siteName, QStringLiteral("澜映")); // the old answer is dropped
        } else {
            QCOMPARE(s.homeData().siteName, QStringLiteral("新"));
            QVERIFY(!s.hasHomeError());
        }
        QVERIFY(!s.homeLoading());
    }

    void leavingThePlayerReloadsSilently()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_pop");
        AppState s(t.client.get());
        server.route("GET", "/api/tv/home", Reply::json(feed("甲", false)).delay(200));
        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        // Forgets the request of the first load, so the counts below start from zero.
        server.clearRequests();

        s.openDetail(film());
        s.pop(); // not the player: nothing
        // A request that must not come has no event to wait for, so the test gives it 100 ms to
        // show up.
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);

        s.openDetail(film());
        s.openPlayer(PlaybackRequest{});
        s.pop();
        QVERIFY(!s.homeLoading()); // silent, although the feed has no shelves or hero titles
        QVERIFY(server.waitForRequests(1, 5000));
        QCOMPARE(server.requests().constFirst().path, QByteArray("/api/tv/home"));
        // One route for home, plus the detail screen that the player was opened from. The first
        // detail screen was popped earlier: 1, 2, 1, then 2, 3 and back to 2.
        QCOMPARE(s.routeCount(), 2);
    }

    void selectHomeReloadsSilently()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_selecthome");
        AppState s(t.client.get());
        // The feed has no shelves on purpose: a shown load would raise homeLoading() over it, so
        // the flag staying down below tells that the reload was silent.
        server.route("GET", "/api/tv/home", Reply::json(feed("甲", false)));
        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        server.clearRequests();
        s.openSearch();
        s.selectHome();
        QVERIFY(!s.homeLoading());
        QVERIFY(server.waitForRequests(1, 5000));
    }

    // Another origin ends the session: the old server is first sent its logout with its own
    // token (however it answers, or not at all), then the session ends on this machine and the
    // toast says to log in again. The same origin keeps the session and tells the server
    // nothing.
    void serverSwitch_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("oldServerLogout"); // "answers", "fails", "never", "gone"
        QTest::newRow("same origin, trailing slash") << true << "/" << "answers";
        QTest::newRow("same origin, other path") << true << "/api-root" << "answers";
        QTest::newRow("other port") << false << "" << "answers";
        QTest::newRow("other port, logout refused") << false << "" << "fails";
        QTest::newRow("other port, old server never answers") << false << "" << "never";
        QTest::newRow("other port, old server gone") << false << "" << "gone";
    }
    void serverSwitch()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(QString, suffix);
        QFETCH(QString, oldServerLogout);
        // Held by pointer so that the "gone" row can destroy it in the middle of the test; the
        // checks after the switch reach it only behind `if (first)`.
        auto first = std::make_unique<TestHttpServer>();
        TestHttpServer second;
        // "never" and "gone" both fall through to the last branch. They differ later, when "gone"
        // also takes the server itself away.
        if (oldServerLogout == "answers")
            first->route("POST", "/api/tv/auth/logout", Reply::json(envelope("{}")));
        else if (oldServerLogout == "fails")
            first->route("POST", "/api/tv/auth/logout", Reply::json("{\"code\":401,\"msg\":\"未登录\"}", 401));
        else
            first->route("POST", "/api/tv/auth/logout", Reply::neverAnswer());
        second.route("POST", "/api/tv/auth/logout", Reply::json(envelope("{}")));
        TestClient t(*first, "appstate_switch");
        startSession(t);
        AppState s(t.client.get());
        QVERIFY(s.hasMember());
        QSignalSpy ended(&s, &AppState::loginEndedByServerChange);

        // This reference outlives `first.reset()` below, because "gone" is a row with another
        // origin and so refers to `second`.
        TestHttpServer &target = sameOrigin ? *first : second;
        target.route("GET", "/api/tv/home", Reply::json(feed("新站")));
        // The typed path goes in front of the API path: with the suffix "/api-root" the feed is
        // asked for at /api-root/api/tv/home. Both routes are set so that one script serves every
        // row.
        target.route("GET", "/api-root/api/tv/home", Reply::json(feed("新站")));
        // Has to be put together before the "gone" row destroys the first server.
        const QString typed = (sameOrigin ? first->baseUrl() : second.baseUrl()) + suffix;
        if (oldServerLogout == "gone")
            first.reset();
        QCoro::waitFor(s.updateServerURL(typed));

        // The state and the store keep the normalized address, not the typed one: in the first row
        // the trailing slash is dropped, which leaves the base address.
        const QString stored = quorlin::url::normalizeServerURL(typed);
        QCOMPARE(s.serverURL(), stored);
        QCOMPARE(t.store->serverURL(), stored);
        QCOMPARE(s.toastText(), QStringLiteral("已切换服务器至 ") + stored
                                    + (sameOrigin ? QString() : QStringLiteral("，请重新登录")));
        QCOMPARE(ended.size(), sameOrigin ? 0 : 1);
        QCOMPARE(s.homeData().siteName, QStringLiteral("新站"));
        // The session has three traces, the member shown, the stored record and the token, and
        // they have to stay or go together.
        QCOMPARE(s.hasMember(), sameOrigin);
        QCOMPARE(t.store->member().has_value(), sameOrigin);
        QCOMPARE(t.store->authToken().isEmpty(), !sameOrigin);
        // The token reaches only the server that issued it: the old one hears the logout.
        const auto requests = target.requests();
        QVERIFY(!requests.isEmpty());
        // The last request to the target is the feed load that follows the switch. It carries the
        // token on the same origin and must go without it on another.
        QCOMPARE(requests.constLast().hasHeader("Authorization"), sameOrigin);
        if (first) {
            // The switch does not wait for the logout, so that request may arrive only after
            // updateServerURL() has ended. Counting without this wait could be too early.
            if (!sameOrigin)
                QVERIFY(first->waitForRequests("POST", "/api/tv/auth/logout", 1));
            const auto logouts = first->requests("POST", "/api/tv/auth/logout");
            QCOMPARE(logouts.size(), sameOrigin ? 0 : 1);
            if (!sameOrigin)
                QCOMPARE(logouts.first().header("Authorization"), QByteArray("Bearer secret-token"));
        }
        QVERIFY(second.requests("POST", "/api/tv/auth/logout").isEmpty());
        for (const auto &r : second.requests())
            QVERIFY(!r.hasHeader("Authorization"));
    }

    // Two switches in a row, the old server slow to answer its logout: the switch does not
    // wait for it, the address asked for last stays, and only the server that issued the
    // token hears a logout, with that token.
    void switchesInARowKeepTheLastAddress()
    {
        TestHttpServer first;
        TestHttpServer second;
        TestHttpServer third;
        // The server takes the request but keeps the answer back until `release("slow")`, so the
        // logout stays open through both switches.
        first.route("POST", "/api/tv/auth/logout", Reply::json(envelope("{}")).held("slow"));
        second.route("GET", "/api/tv/home", Reply::json(feed("二站")));
        third.route("GET", "/api/tv/home", Reply::json(feed("三站")));
        TestClient t(first, "appstate_switch_overlap");
        startSession(t);
        AppState s(t.client.get());
        QSignalSpy ended(&s, &AppState::loginEndedByServerChange);

        auto toSecond = s.updateServerURL(second.baseUrl());
        // The address changes inside the call itself, before the task is awaited, so a second
        // switch already starts from the second server.
        QCOMPARE(s.serverURL(), second.baseUrl());
        QVERIFY(first.waitForHeld("slow"));
        QCoro::waitFor(s.updateServerURL(third.baseUrl()));
        // Awaited last on purpose: whatever the first switch still has to do runs after the second
        // has ended, and must overwrite neither the address nor the feed.
        QCoro::waitFor(std::move(toSecond));
        QCOMPARE(s.serverURL(), third.baseUrl());
        QCOMPARE(s.homeData().siteName, QStringLiteral("三站"));
        // The first switch ended the session, so the second finds none to end: one signal, one
        // logout and one mention of logging in again.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(first.requests("POST", "/api/tv/auth/logout").size(), 1);
        QCOMPARE(first.requests("POST", "/api/tv/auth/logout").first().header("Authorization"),
                 QByteArray("Bearer secret-token"));
        QVERIFY(second.requests("POST", "/api/tv/auth/logout").isEmpty());
        for (const auto &r : second.requests() + third.requests())
            QVERIFY(!r.hasHeader("Authorization"));
        // Let go only after the checks, so they held while the old server had still not answered.
        first.release("slow");
    }

    // A server address that cannot work, or one the settings file cannot take, switches
    // nothing: the address, the session and the feed stay, and no request goes out. A write
    // the store could not make shows its reason in the toast line.
    void switchThatDoesNotHappen_data()
    {
        QTest::addColumn<QString>("typed");     // "%1": the second server's address
        QTest::addColumn<bool>("folderGone");
        QTest::addColumn<QString>("toast");
        // Refused addresses leave the toast empty; the toast in the third row comes from the
        // failed write, not from the address.
        QTest::newRow("another scheme") << "ftp://127.0.0.1" << false << "";
        QTest::newRow("no host") << "http://" << false << "";
        QTest::newRow("settings folder gone") << "%1" << true << "无法保存到本机：设置文件无法写入";
    }
    void switchThatDoesNotHappen()
    {
        QFETCH(QString, typed);
        QFETCH(bool, folderGone);
        QFETCH(QString, toast);
        TestHttpServer first;
        TestHttpServer second;
        first.route("GET", "/api/tv/home", Reply::json(feed("旧站")));
        second.route("GET", "/api/tv/home", Reply::json(feed("新站")));
        TestClient t(first, "appstate_no_switch");
        startSession(t);
        AppState s(t.client.get());
        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        QCOMPARE(s.homeData().siteName, QStringLiteral("旧站"));
        // Counted after the feed load, so an equal count at the end means that the attempt sent
        // the first server neither a logout nor a reload.
        const int requestsBefore = first.requestCount();

        // Comes after the session is stored, because the settings can no longer be written once
        // apply() has put a file where the folder was.
        quorlin::test::FolderReplacedByFile gone(t.dir);
        if (folderGone)
            QVERIFY(gone.apply());
        QSignalSpy addressChanges(&s, &AppState::serverURLChanged);
        // Only the third row has a "%1" to fill. For the others QString::arg() returns the text
        // unchanged and logs a warning about the missing marker.
        QCoro::waitFor(s.updateServerURL(typed.arg(second.baseUrl())));
        QCOMPARE(s.serverURL(), first.baseUrl());
        QCOMPARE(t.store->serverURL(), first.baseUrl());
        // No signal at all, so the address was not changed and then put back either.
        QCOMPARE(addressChanges.count(), 0);
        QCOMPARE(s.toastText(), toast);
        QVERIFY(s.hasMember());
        QCOMPARE(t.store->authToken(), QStringLiteral("secret-token"));
        QCOMPARE(s.homeData().siteName, QStringLiteral("旧站"));
        QCOMPARE(first.requestCount(), requestsBefore);
        QCOMPARE(second.requestCount(), 0);

        if (folderGone) {
            // Any other write that fails says so the same way.
            s.clearToast();
            // The word must not linger in memory when it cannot be saved: the history reads as
            // empty afterwards.
            t.store->addSearchHistory(QStringLiteral("词"));
            QCOMPARE(s.toastText(), toast);
            QVERIFY(t.store->searchHistory().isEmpty());
        }
    }

    // A switch to another origin drops the old server's feed: the loading view shows, then the
    // new feed or, when the new server fails, the error (not the old titles). The same origin
    // keeps the feed on screen while it reloads.
    void switchReplacesOrDropsTheFeed_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<bool>("newServerFails");
        QTest::addColumn<QString>("siteAfter");
        QTest::addColumn<bool>("loadingShown");
        QTest::newRow("other origin, answers") << false << false << "新站" << true;
        // The old feed is gone and nothing has replaced it, so the site name is again the one the
        // state starts with.
        QTest::newRow("other origin, fails") << false << true << "澜映" << true;
        QTest::newRow("same origin, answers") << true << false << "新站" << false;
        // The failed reload leaves the old feed in place, with the error beside it and no loading
        // view.
        QTest::newRow("same origin, fails") << true << true << "旧站" << false;
    }
    void switchReplacesOrDropsTheFeed()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(bool, newServerFails);
        QFETCH(QString, siteAfter);
        QFETCH(bool, loadingShown);
        TestHttpServer first;
        TestHttpServer second;
        first.route("GET", "/api/tv/home", Reply::json(feed("旧站")));
        TestClient t(first, "appstate_switch_feed");
        AppState s(t.client.get());
        QCoro::waitFor(s.loadHome(LoadMode::Shown));
        QCOMPARE(s.homeData().siteName, QStringLiteral("旧站"));

        TestHttpServer &target = sameOrigin ? first : second;
        // On the same origin the switch only adds the path "/other", so the reload asks for
        // /other/api/tv/home. That route of its own lets one server answer the reload differently
        // from the first load.
        const QString path = sameOrigin ? QStringLiteral("/other/api/tv/home") : QStringLiteral("/api/tv/home");
        target.route("GET", path.toUtf8(), newServerFails ? Reply::json("{}", 500) : Reply::json(feed("新站")));
        QList<bool> loading;
        // The flag rises and falls while the switch is awaited and is down again at the end, so
        // its values are collected at each change.
        connect(&s, &AppState::homeLoadingChanged, this, [&] { loading << s.homeLoading(); });
        QCoro::waitFor(s.updateServerURL((sameOrigin ? first.baseUrl() + QStringLiteral("/other") : second.baseUrl())));
        QCOMPARE(s.homeData().siteName, siteAfter);
        QCOMPARE(loading.contains(true), loadingShown);
        QVERIFY(!s.homeLoading());
        QCOMPARE(s.hasHomeError(), newServerFails);
        // Checked for another origin only: after a failure on the same origin the old shelves are
        // still there.
        if (!sameOrigin)
            QCOMPARE(s.homeData().shelves.isEmpty(), newServerFails);
    }

    // The member and the server address follow the store, whoever writes it: a login and a
    // logout through the client, a direct write; a write through the state lands in the store.
    void memberAndAddressFollowTheStore()
    {
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(R"({"token":"T","member":{"id":3,"nickname":"登录者"}})")));
        server.route("POST", "/api/tv/auth/logout", Reply::json(envelope("{}")));
        TestClient t(server, "appstate_follow_store");
        QCoro::waitFor(t.store->tokenReady());
        AppState s(t.client.get());
        QSignalSpy memberSpy(&s, &AppState::memberChanged);
        QSignalSpy addressSpy(&s, &AppState::serverURLChanged);

        QVERIFY(QCoro::waitFor(t.client->loginWithPassword("a@b.c", "pw")).ok());
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->nickname, QStringLiteral("登录者"));
        QCOMPARE(s.memberValue().value<MemberProfile>().id, qint64(3));
        const qsizetype afterLogin = memberSpy.count();
        // Only a lower bound, since a login brings both a token and a member; the later checks
        // count on from this value.
        QVERIFY(afterLogin >= 1);
        t.store->setMember(*s.member()); // the same value again: nothing to tell
        QCOMPARE(memberSpy.count(), afterLogin);

        QCoro::waitFor(t.client->logout());
        QVERIFY(!s.hasMember());
        // The token and the member both go at logout, yet the change is announced just once.
        QCOMPARE(memberSpy.count(), afterLogin + 1);

        const QString before = s.serverURL();
        t.store->setServerURL(QStringLiteral(" media.example:8080/// "));
        QCOMPARE(s.serverURL(), QStringLiteral("https://media.example:8080"));
        QCOMPARE(addressSpy.count(), 1);
        t.store->setServerURL(QStringLiteral("https://media.example:8080/"));
        QCOMPARE(addressSpy.count(), 1); // stores the same address
        t.store->setServerURL(before);
        QCOMPARE(s.serverURL(), before);

        // A member written through the state shows only while a session exists.
        MemberProfile m;
        m.nickname = QStringLiteral("本机");
        // The logout above left no token, so the record reaches the store but stays hidden until
        // setAuthToken() below.
        s.setMember(m);
        QCOMPARE(t.store->member().value_or(MemberProfile()).nickname, QStringLiteral("本机"));
        QVERIFY(!s.hasMember());
        t.store->setAuthToken(QStringLiteral("T2"));
        QCOMPARE(t.store->member().value_or(MemberProfile()).nickname, QStringLiteral("本机"));
        QCOMPARE(s.member()->nickname, QStringLiteral("本机"));
        // Removes the stored record while the token "T2" is still there, so a token without a
        // record shows no member either.
        s.setMember(std::nullopt);
        QVERIFY(!t.store->member());
        QVERIFY(!s.hasMember());
    }

    void startUpLoadsTheFeedThenRefreshesTheMember()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_startup");
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken(QStringLiteral("tok"));
        server.route("GET", "/api/tv/home", Reply::json(feed("甲")));
        // No member was stored in this test, so the nickname checked below can only come from this
        // answer.
        server.route("GET", "/api/tv/auth/me",
                     Reply::json(envelope("{\"id\":5,\"email\":\"m@x.y\",\"nickname\":\"新昵称\"}")));
        AppState s(t.client.get());
        QCoro::waitFor(s.runStartUp());
        QCOMPARE(s.homeData().siteName, QStringLiteral("甲"));
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->nickname, QStringLiteral("新昵称"));
        const auto requests = server.requests();
        // Further requests are allowed; what is fixed is that the feed is asked for first and the
        // member second.
        QVERIFY(requests.size() >= 2);
        QCOMPARE(requests.at(0).path, QByteArray("/api/tv/home"));
        QCOMPARE(requests.at(1).path, QByteArray("/api/tv/auth/me"));
    }

    void startUpWithoutServerKeepsTheCachedMember()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_startup_down");
        MemberProfile m;
        m.nickname = QStringLiteral("缓存");
        t.store->setMember(m);
        QCoro::waitFor(t.store->tokenReady());
        t.store->setAuthToken(QStringLiteral("tok"));
        // There is no route here, so every request ends with a closed connection: the load and the
        // member refresh fail without an HTTP status.
        server.setFallback([](const quorlin::test::Request &) { return Reply::close(); });
        AppState s(t.client.get());
        QCoro::waitFor(s.runStartUp());
        QVERIFY(s.hasHomeError());
        QVERIFY(!s.homeLoading());
        // A refresh that cannot reach the server is no logout, so the session and the cached
        // nickname stay.
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->nickname, QStringLiteral("缓存"));
    }

    // Quick play: the first match plays when its episode list loads; anything else opens the
    // title's detail screen. The toast is gone either way.
    void quickPlay_data()
    {
        QTest::addColumn<QByteArray>("matchAnswer");
        QTest::addColumn<int>("matchStatus");
        QTest::addColumn<QByteArray>("detailAnswer");
        QTest::addColumn<int>("detailStatus");
        QTest::addColumn<bool>("plays");
        QTest::newRow("match with episodes") << matches(2) << 200 << detail(3) << 200 << true;
        QTest::newRow("no match") << matches(0) << 200 << detail(3) << 200 << false;
        QTest::newRow("match call fails") << QByteArray() << 500 << detail(3) << 200 << false;
        // The status is 200 but the body cannot be parsed, which has to count as a failure just
        // like an error status.
        QTest::newRow("detail fails") << matches(2) << 200 << QByteArray("not json") << 200 << false;
        QTest::newRow("first match has no episodes") << matches(2) << 200 << detail(0) << 200 << false;
    }
    void quickPlay()
    {
        QFETCH(QByteArray, matchAnswer);
        QFETCH(int, matchStatus);
        QFETCH(QByteArray, detailAnswer);
        QFETCH(int, detailStatus);
        QFETCH(bool, plays);
        TestHttpServer server;
        TestClient t(server, "appstate_quickplay");
        server.route("POST", "/api/tv/vod/match", Reply::json(matchAnswer, matchStatus).delay(100));
        server.route("POST", "/api/tv/vod/detail", Reply::json(detailAnswer, detailStatus));
        AppState s(t.client.get());
        s.quickPlayFilm(film());
        // The toast and the running flag are set before quickPlayFilm() returns, so they can be
        // read without waiting.
        QCOMPARE(s.toastText(), QStringLiteral("正在匹配可用播放源…"));
        QVERIFY(s.playShortcutRunning());
        QVERIFY(shortcutEnds(s));
        QVERIFY(!s.hasToast());
        // Home plus exactly one screen, whether the shortcut ended in the player or fell back to
        // the detail screen.
        QCOMPARE(s.routeCount(), 2);
        if (!plays) {
            QCOMPARE(s.currentRoute(), MacRoute::detail(DetailTarget::film(film())));
            return;
        }
        QCOMPARE(s.currentRouteKind(), int(MacRouteKind::Player));
        const PlaybackRequest r = s.currentRoute().request();
        QCOMPARE(r.film, film());
        // The whole match list in the server's order, the played (first) match first.
        QCOMPARE(r.matches.size(), 2);
        QCOMPARE(r.matches.at(0).sourceKey, QStringLiteral("site0"));
        QCOMPARE(r.matches.at(1).sourceKey, QStringLiteral("site1"));
        QCOMPARE(r.activeSourceIndex, 0);
        QCOMPARE(r.episodes.size(), 3);
        QCOMPARE(r.episodeIndex, 0);
        // Quick play begins with the first episode at its start; only resuming brings a stored
        // position.
        QCOMPARE(r.startPositionSeconds, 0.0);
        QVERIFY(r.related.isEmpty());
        // Only the first match is asked for its episodes, by its decimal id.
        const auto details = server.requests("POST", "/api/tv/vod/detail");
        QCOMPARE(details.size(), 1);
        QVERIFY(details.at(0).body.contains("\"site0\""));
        // The quotes belong to the check: the id goes out as a JSON string, not as a number.
        QVERIFY(details.at(0).body.contains("\"100\""));
    }

    void resume_data()
    {
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("vodId");
        QTest::addColumn<qint64>("expectedEpisode");
        QTest::addColumn<QString>("expectedSourceName");
        QTest::addColumn<qint64>("expectedVodId");
        QTest::newRow("in range") << qint64(1) << "站A" << "555" << qint64(1) << "站A" << qint64(555);
        // The stored index is limited to the episodes that exist. detail(3) gives indexes 0 to 2,
        // so 7 becomes 2 and, in the next row, -1 becomes 0.
        QTest::newRow("past the end: last") << qint64(7) << "站A" << "555" << qint64(2) << "站A" << qint64(555);
        QTest::newRow("negative: first") << qint64(-1) << "站A" << "555" << qint64(0) << "站A" << qint64(555);
        // The site's name only labels the source, so an empty one is replaced by the site key
        // "siteA".
        QTest::newRow("no site name: the key") << qint64(0) << "" << "555" << qint64(0) << "siteA" << qint64(555);
        // A leading sign is accepted: the match holds the number 42, while the request still sends
        // the text "+42".
        QTest::newRow("signed id") << qint64(0) << "站A" << "+42" << qint64(0) << "站A" << qint64(42);
    }
    void resume()
    {
        QFETCH(qint64, episode);
        QFETCH(QString, sourceName);
        QFETCH(QString, vodId);
        QFETCH(qint64, expectedEpisode);
        QFETCH(QString, expectedSourceName);
        QFETCH(qint64, expectedVodId);
        TestHttpServer server;
        TestClient t(server, "appstate_resume");
        server.route("POST", "/api/tv/vod/detail", Reply::json(detail(3)).delay(100));
        AppState s(t.client.get());
        WatchHistoryItem h = history();
        h.episode = episode;
        h.sourceName = sourceName;
        h.vodId = vodId;
        s.resumeHistory(h);
        QCOMPARE(s.toastText(), QStringLiteral("正在恢复「看过的片」播放进度…"));
        QVERIFY(shortcutEnds(s));
        QVERIFY(!s.hasToast());
        QCOMPARE(s.currentRouteKind(), int(MacRouteKind::Player));
        const PlaybackRequest r = s.currentRoute().request();
        QCOMPARE(r.film.id, qint64(77));
        QCOMPARE(r.film.title, QStringLiteral("看过的片"));
        // A history entry has a single picture, which serves as both poster and backdrop.
        QCOMPARE(r.film.poster, h.cover);
        QCOMPARE(r.film.backdrop, h.cover);
        // Made from the entry itself: no match call is scripted here, and the only source is the
        // one that was watched before.
        QCOMPARE(r.matches.size(), 1);
        QCOMPARE(r.matches.at(0).sourceKey, QStringLiteral("siteA"));
        QCOMPARE(r.matches.at(0).sourceName, expectedSourceName);
        QCOMPARE(r.matches.at(0).vodId, expectedVodId);
        QCOMPARE(r.matches.at(0).vodName, QStringLiteral("看过的片"));
        QCOMPARE(r.episodeIndex, expectedEpisode);
        QCOMPARE(r.startPositionSeconds, 2.5);
        // The detail request sends the id as stored.
        const auto details = server.requests("POST", "/api/tv/vod/detail");
        QCOMPARE(details.size(), 1);
        QVERIFY(details.at(0).body.contains("\"" + vodId.toUtf8() + "\""));
    }

    // Entries without a usable site item go straight to the detail screen: no toast, no request.
    void resumeWithoutItem_data()
    {
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("vodId");
        QTest::newRow("no source key") << "" << "555";
        QTest::newRow("no item id") << "siteA" << "";
        QTest::newRow("letters") << "siteA" << "abc";
        QTest::newRow("blank around digits") << "siteA" << " 555";
        // One more than 9223372036854775807, the largest signed 64-bit value, so the digits are
        // fine but the number cannot be held.
        QTest::newRow("does not fit 64 bits") << "siteA" << "9223372036854775808";
    }
    void resumeWithoutItem()
    {
        QFETCH(QString, sourceKey);
        QFETCH(QString, vodId);
        TestHttpServer server;
        TestClient t(server, "appstate_resume_noitem");
        AppState s(t.client.get());
        WatchHistoryItem h = history();
        h.sourceKey = sourceKey;
        h.vodId = vodId;
        s.resumeHistory(h);
        QVERIFY(!s.hasToast());
        QVERIFY(!s.playShortcutRunning());
        // Checked without waiting, because the detail screen opens inside the resumeHistory()
        // call.
        QCOMPARE(s.currentRoute(),
                 MacRoute::detail(DetailTarget::film(77, QString(), QStringLiteral("看过的片"))));
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), 0);
    }

    void resumeFallsBackToDetail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("detail fails") << QByteArray("{\"code\":404,\"msg\":\"没有\"}") << 404;
        QTest::newRow("no episodes") << detail(0) << 200;
    }
    void resumeFallsBackToDetail()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        TestHttpServer server;
        TestClient t(server, "appstate_resume_fail");
        server.route("POST", "/api/tv/vod/detail", Reply::json(answer, status));
        AppState s(t.client.get());
        // The entry itself is usable here, so the shortcut does start and ask the server; it gives
        // up only on the answer and then opens the same screen as an entry without an item.
        s.resumeHistory(history());
        QVERIFY(shortcutEnds(s));
        QVERIFY(!s.hasToast());
        QCOMPARE(s.currentRoute(),
                 MacRoute::detail(DetailTarget::film(77, QString(), QStringLiteral("看过的片"))));
    }

    // A slow shortcut keeps its toast for as long as it runs (past the 2.6 s of a plain toast),
    // and the toast is gone by the time the next screen opens.
    void shortcutToastLastsTheRun_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::newRow("quick play") << false;
        QTest::newRow("resume") << true;
    }
    void shortcutToastLastsTheRun()
    {
        QFETCH(bool, resume);
        TestHttpServer server;
        TestClient t(server, "appstate_shortcut_toast");
        // With a plain toast of 2600 ms this makes 3300 ms, long enough for an ordinary toast
        // timer to fire in the middle of the run.
        const int slow = AppState::toastDurationMs + 700;
        // Exactly one reply is slow in each row. Quick play waits for the match, while resuming
        // never asks for one and waits for the detail.
        server.route("POST", "/api/tv/vod/match", Reply::json(matches(1)).delay(resume ? 0 : slow));
        server.route("POST", "/api/tv/vod/detail", Reply::json(detail(2)).delay(resume ? slow : 0));
        AppState s(t.client.get());
        int clearedWhileRunning = 0;
        int toastAtNextScreen = 0;
        connect(&s, &AppState::toastMessageChanged, this, [&] {
            if (!s.hasToast() && s.playShortcutRunning())
                ++clearedWhileRunning;
        });
        // Adds 1 for each route change that still finds a toast, so the sum must end at 0.
        connect(&s, &AppState::routeStackChanged, this, [&] { toastAtNextScreen += s.hasToast(); });
        QElapsedTimer clock;
        clock.start();
        if (resume)
            s.resumeHistory(history());
        else
            s.quickPlayFilm(film());
        QVERIFY(s.hasToast());
        QVERIFY(shortcutEnds(s));
        QVERIFY(clock.elapsed() > AppState::toastDurationMs); // the run outlasted a plain toast
        // Together these two counts fix the order at the end of a run: the running flag drops
        // first, then the toast is cleared, and only then does the next screen open.
        QCOMPARE(clearedWhileRunning, 0);
        QCOMPARE(toastAtNextScreen, 0);
        QVERIFY(!s.hasToast());
        QCOMPARE(s.currentRouteKind(), int(MacRouteKind::Player));
    }

    void secondShortcutWhileOneRunsIsIgnored()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_shortcut_busy");
        server.route("POST", "/api/tv/vod/match", Reply::json(matches(1)).delay(300));
        server.route("POST", "/api/tv/vod/detail", Reply::json(detail(2)));
        AppState s(t.client.get());
        s.quickPlayFilm(film());
        // The two shortcuts share one running flag, so the second quick play and the resume both
        // return without doing anything while the first is on its way.
        s.quickPlayFilm(film());
        s.resumeHistory(history());
        QVERIFY(shortcutEnds(s));
        QCOMPARE(s.routeCount(), 2);
        QCOMPARE(server.requests("POST", "/api/tv/vod/match").size(), 1);
        // The one detail request belongs to the first quick play; a resume that got through would
        // have made it two.
        QCOMPARE(server.requests("POST", "/api/tv/vod/detail").size(), 1);
    }

    void noPlayerOverAPlayer()
    {
        TestHttpServer server;
        TestClient t(server, "appstate_player_over_player");
        server.route("POST", "/api/tv/vod/detail", Reply::json(detail(2)).delay(300));
        AppState s(t.client.get());
        s.resumeHistory(history());
        // An empty request differs from the one resuming would build, so the route comparison
        // below can tell which player is on top.
        const PlaybackRequest watching;
        s.openPlayer(watching); // a player opened meanwhile
        QVERIFY(shortcutEnds(s));
        // Home and the player opened by hand. The resumed one would have made it 3.
        QCOMPARE(s.routeCount(), 2);
        QCOMPARE(s.currentRoute(), MacRoute::player(watching));
        // The shortcut opens nothing here, yet it still has to clear its own toast.
        QVERIFY(!s.hasToast());
    }
};

// Runs the tests on a QCoreApplication, which gives the event loop that timers and sockets need
// but no windows. The include after it brings in the moc output, needed because the Q_OBJECT class
// is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestAppStateServer)
#include "tst_appstate_server.moc"
