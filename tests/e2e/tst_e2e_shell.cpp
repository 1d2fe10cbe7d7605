/*
 * Runs the application inside the test process and compares what its window and AppState show with
 * what the content server records and serves. One server, window and AppState are shared by all
 * the tests, which run in the order they are declared. The server starts with a failing home feed;
 * the first test restarts it healthy and retries, and the later ones rely on the loaded home
 * screen this leaves. The search test returns to the single home route before the reload test
 * runs.
 */
#include "AppState.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "TokenStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace quorlin::e2e;
using quorlin::test::findItem;
using quorlin::test::shown;

// The application shell against the local content server, in a real window: a fresh profile
// whose home feed first fails (the home screen shows the error and its retry button), the
// retry recovering once the server answers, the splash clearing, the top bar showing the
// feed's channels, and the three window commands.
class TestE2eShell : public QObject
{
    Q_OBJECT

    QString dir;
    // Declared before app, so it is destroyed after it, as in cleanupTestCase.
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<ClientProfile> profile;
    std::unique_ptr<QuorlinMacApp> app;
    // This and state are obtained from app and end with it.
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;
    // The port of the first start, handed to every restart.
    quint16 port = 0;

    // Returns null while no item has the name, so it can be polled in a retrying check.
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    // Sends the key with Ctrl held. The event is handled before this returns, so a route change
    // can be checked on the next line.
    void key(int key) { QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier); }
    void click(QQuickItem *item) { quorlin::test::click(window, item); }
    // Compare this with an earlier reading, not with a fixed number: serverChannelTitles() asks
    // for the same path and may add to the count.
    int homeRequests() const { return int(server->requestsTo(QStringLiteral("/api/tv/home")).size()); }

    // Restarts the content server on the same port (so the client's stored address stays).
    bool restartServer(const QStringList &args)
    {
        // The old process must release the port before the new one can listen on it. The failure
        // rule of the first start is not carried over, so a restart with no extra arguments serves
        // the home feed normally.
        server->stop();
        return server->start(QStringList{QStringLiteral("--no-media"), QStringLiteral("--port"),
                                         QString::number(port)} + args);
    }

    // The channel titles of the server's own home feed.
    QStringList serverChannelTitles() const
    {
        // Fetches the feed without the client, as an independent list to hold the tabs against. A
        // timeout gives an empty list, which the caller rejects.
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(server->baseUrl() + "/api/tv/home")));
        if (!waitUntil([reply] { return reply->isFinished(); }, 10000))
            return {};
        const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
        reply->deleteLater();
        QStringList titles;
        for (const QJsonValue &c : data.value("channels").toArray())
            titles.append(c.toObject().value("title").toString());
        return titles;
    }

private slots:
    void initTestCase()
    {
        dir = testDir(QStringLiteral("e2e-shell"));
        server = std::make_unique<ContentServer>(dir + QStringLiteral("/server"));
        // The home feed answers with status 500 from the start, so the client's very first load
        // fails.
        QVERIFY2(server->start({QStringLiteral("--no-media"), QStringLiteral("--fail"),
                                QStringLiteral("api/tv/home=500")}),
                 qPrintable(server->errorString()));
        port = server->port();

        profile = std::make_unique<ClientProfile>(dir + QStringLiteral("/profile"), server->baseUrl());
        // Set before the store and the application are created, so their lookups of these
        // directories land in the test's own profile.
        qputenv("XDG_CONFIG_HOME", profile->configHome().toUtf8());
        qputenv("XDG_CACHE_HOME", profile->cacheHome().toUtf8());
        qputenv("XDG_DATA_HOME", profile->dataHome().toUtf8());
        // Nothing here logs in, so no token has to outlast the run, and the suite needs no secret
        // store.
        TokenStore *tokens = TokenStore::inMemory();
        auto *store = new LocalStore(profile->settingsPath(), tokens);
        tokens->setParent(store);
        // Makes sure the address was read from the profile's settings before any request is sent
        // to it.
        QCOMPARE(store->serverURL(), server->baseUrl());

        app = std::make_unique<QuorlinMacApp>(store);
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        window->requestActivate(); // no window manager: give the window the focus
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window commands are keyboard shortcuts, which need an active window.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
    }

    // The application goes first, while its server still answers. The server is null if
    // initTestCase failed before creating it.
    void cleanupTestCase()
    {
        app.reset();
        if (server)
            server->stop();
    }

    // The first feed fails: the splash still ends, and the home screen offers a retry, which
    // recovers once the server answers.
    void failedHomeShowsErrorAndRetryRecovers()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!state->homeLoading(), 15000);
        QVERIFY(state->hasHomeError());
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 10000);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Home));
        QQuickItem *retry = nullptr;
        // Looks the button up again on each try and keeps the pointer from the last one, for the
        // click below.
        QTRY_VERIFY_WITH_TIMEOUT((retry = find("retryButton")) && shown(retry), 5000);
        QVERIFY(shown(find("statusText")));
        QCOMPARE(find("statusText")->property("text").toString(), state->homeErrorText());
        QVERIFY(!state->homeErrorText().isEmpty());
        QTest::qWait(100);
        window->grabWindow().save(dir + QStringLiteral("/home-error.png"));

        QVERIFY2(restartServer({}), qPrintable(server->errorString()));
        // Read after the restart and before the click, so a higher count can only come from the
        // retry.
        const int before = homeRequests();
        click(retry);
        QTRY_VERIFY_WITH_TIMEOUT(homeRequests() > before, 10000);
        // Both are needed: the error must be gone and the feed must have brought shelves, not just
        // an empty answer.
        QTRY_VERIFY_WITH_TIMEOUT(!state->hasHomeError() && !state->homeData().shelves.isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("homeScroll")), 5000);
        QVERIFY(!shown(find("retryButton")));
    }

    void topBarShowsTheFeedsChannels()
    {
        const QStringList titles = serverChannelTitles();
        QVERIFY(!titles.isEmpty());
        // Waits for the last tab, since the tabs follow the feed. With three channels that is
        // channelTab2; the loop then compares tabs 0 to 2 in feed order, and channelTab3 must not
        // exist.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("channelTab%1").arg(titles.size() - 1)), 5000);
        for (int i = 0; i < titles.size(); ++i) {
            QQuickItem *tab = find(QStringLiteral("channelTab%1").arg(i));
            QVERIFY(tab);
            QCOMPARE(tab->property("title").toString(), titles.at(i));
        }
        QVERIFY(!find(QStringLiteral("channelTab%1").arg(titles.size())));
        QVERIFY(find("homeTab")->property("active").toBool());
        QTest::qWait(600); // let posters arrive for the screenshot
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        shot.save(dir + QStringLiteral("/home.png"));
    }

    void searchAndBackCommands()
    {
        // Relies on the tests before it having left only the home route.
        QCOMPARE(state->routeCount(), 1);
        key(Qt::Key_BracketLeft); // one route: the command is disabled
        QCOMPARE(state->routeCount(), 1);
        key(Qt::Key_K);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QTRY_VERIFY(find("searchButton"));
        // A second press must not stack another search screen: the count stays at 2, so one step
        // back reaches home.
        key(Qt::Key_K); // already there
        QCOMPARE(state->routeCount(), 2);
        key(Qt::Key_BracketLeft);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Home));
        QCOMPARE(state->routeCount(), 1);
    }

    void reloadCommandAsksTheServerAgain()
    {
        // The count must rise by one, from 4 to 5 for example. Only then is the end of loading
        // awaited, because homeLoading is also false before the reload begins.
        const int before = homeRequests();
        key(Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(homeRequests() == before + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->homeLoading(), 10000);
        QVERIFY(!state->hasHomeError());
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eShell)
#include "tst_e2e_shell.moc"
