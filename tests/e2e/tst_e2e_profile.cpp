// The account screen end to end: the whole application in a real window against the local
// content server with its demo account. Logging in on the screen shows the member in the top
// bar and the account's history; deleting a history row changes the home screen's
// continue-watching row at once and the server's history.
#include "AppState.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "ProfileView.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "TokenStore.h"

#include <QDir>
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

namespace {

// Given to the content server at start, typed into the login form and used again for the test's
// own login, so all three name the same account.
const QString demoEmail = QStringLiteral("demo@quorlin.local");
const QString demoPassword = QStringLiteral("quorlin2026");

// The account's history titles as the server keeps them.
QStringList serverHistoryTitles(const ContentServer &server, const QString &token)
{
    // Asks the server directly, past the client, so the answer is independent of what the
    // application believes. The manager is local and owns its reply, so nothing outlives the call.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(server.baseUrl() + "/api/member/history"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Marks the request as the test's own, so it can be told apart from the client's in the
    // server's request log.
    request.setHeader(QNetworkRequest::UserAgentHeader, ContentServer::supportUserAgent());
    QNetworkReply *reply = network.get(request);
    // The result is not checked: an unfinished or failed reply does not parse, which gives an
    // empty list. The caller expects two titles and retries, so an empty list can't pass for
    // success.
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    QStringList titles;
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
    for (const QJsonValue &v : data.value("items").toArray())
        titles << v.toObject().value("title").toString();
    reply->deleteLater();
    return titles;
}

} // namespace

// One login and one deletion run through a single application and server, so the steps of the test
// build on each other and can't be reordered.
class TestE2eProfile : public QObject
{
    Q_OBJECT

    QString dir;
    // Declared before app, so it is destroyed after it: the client never outlives the server it
    // talks to.
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<QuorlinMacApp> app;
    // This and state are obtained from app and must not be used once cleanupTestCase has reset it.
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;
    LocalStore *store = nullptr;

    // Searches the item tree anew at each call, so a screen rebuilt in between is found in its
    // present form. The result is null while no item has the name.
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    void click(QQuickItem *item) { quorlin::test::click(window, item); }
    void click(const QString &name) { click(find(name)); }
    // Null until the account screen exists, which lets a retrying check wait for the screen by
    // calling this.
    ProfileView *view() const
    {
        QQuickItem *s = find("profileScreen");
        return s ? s->property("model").value<ProfileView *>() : nullptr;
    }
    // Keys go to the focused item, so the inner input is clicked and must hold the focus before
    // any text is sent. A failed check leaves only this helper; the caller still runs its next
    // line.
    void type(const QString &field, const QString &text)
    {
        QQuickItem *input = findItem(find(field), "fieldInput");
        QVERIFY(input);
        click(input);
        QTRY_VERIFY(input->hasActiveFocus());
        quorlin::test::typeText(window, text);
    }
    // Reads the row's data from AppState instead of its cards, so it can be checked while the
    // account screen covers the home screen.
    QStringList continueTitles() const
    {
        QStringList out;
        for (const WatchHistoryItem &h : state->homeData().continueWatching)
            out << h.title;
        return out;
    }
    void saveShot(const QString &name)
    {
        const QString folder = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(folder);
        QVERIFY(window->grabWindow().save(folder + "/" + name));
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips the test function too; cleanupTestCase still runs, with server and
        // app null.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session with a secret store (run through scripts/test.sh)");
        dir = testDir(QStringLiteral("e2e-profile"));
        server = std::make_unique<ContentServer>(dir + "/server");
        QVERIFY2(server->start({"--no-media", "--email", demoEmail, "--password", demoPassword}),
                 qPrintable(server->errorString()));
        ClientProfile profile(dir + "/profile", server->baseUrl());
        // Set before the store and the application are created, so that their lookups of these
        // directories land in the test's own profile.
        qputenv("XDG_CONFIG_HOME", profile.configHome().toUtf8());
        qputenv("XDG_CACHE_HOME", profile.cacheHome().toUtf8());
        qputenv("XDG_DATA_HOME", profile.dataHome().toUtf8());
        const QString service = "QuorlinTest-e2e-profile";
        {
            // Overwrites a token left by an earlier run under the same service name; the test
            // starts by requiring that no member is logged in. The scope ends this store before
            // the application's own is created.
            TokenStore clear(service, "auth_token");
            QCoro::waitFor(clear.ready());
            QCoro::waitFor(clear.store(QString()));
        }
        // The store needs the token store at construction, so the parent can only be set
        // afterwards; from then on the token store is deleted with it.
        auto *tokens = new TokenStore(service, "auth_token");
        store = new LocalStore(profile.settingsPath(), tokens);
        tokens->setParent(store);
        app = std::make_unique<QuorlinMacApp>(store);
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        // An input gets active focus only in an active window, and type() waits for exactly that.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
        // The test later requires an empty continue-watching row, which means something only once
        // the feed has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!state->homeLoading() && !state->homeData().shelves.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 15000);
    }

    // The application goes first, while its server still answers. The server is null if
    // initTestCase skipped before creating it.
    void cleanupTestCase()
    {
        app.reset();
        if (server)
            server->stop();
    }

    void logInAndDeleteAHistoryEntry()
    {
        QVERIFY(!state->hasMember());
        QVERIFY(state->homeData().continueWatching.isEmpty());
        click("memberButton");
        QTRY_VERIFY(view());
        QTRY_VERIFY(shown(find("loginTitle")) && find("accountCard")->height() > 60);
        QTest::qWait(150); // the header is laid out over a frame or two
        type("emailField", demoEmail);
        type("passwordField", demoPassword);
        click("loginButton");
        QTRY_COMPARE_WITH_TIMEOUT(find("statusLine")->property("text").toString(), ProfileView::loginSucceededText(), 20000);
        QVERIFY(state->hasMember());
        const MemberProfile member = *state->member();
        // The expected label is the nickname, or the email address when the nickname is empty.
        const QString name = member.nickname.isEmpty() ? member.email : member.nickname;
        QTRY_COMPARE(find("memberLabel")->property("text").toString(), name);
        QCOMPARE(find("memberName")->property("text").toString(), name);
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("historyCard2")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(continueTitles().size() == 3, 10000); // the silent reload after the login
        QTest::qWait(1200); // covers arrive
        saveShot("profile-logged-in.png");

        click("manageButton");
        // The middle of three entries: with A, B and C, removing B must leave A then C, which
        // checks the order as well as the count.
        QQuickItem *second = find("historyCard1");
        // Read before the click, since the card may be gone or show another entry afterwards.
        const QString removed = findItem(second, "title")->property("text").toString();
        QVERIFY(!removed.isEmpty());
        QQuickItem *deleteButton = findItem(second, "deleteButton");
        QTRY_VERIFY(shown(deleteButton) && deleteButton->width() == 30);
        QTest::qWait(100); // the row is laid out again with the button
        click(deleteButton);
        // Compared without waiting, as are the lists below: the deletion must show as soon as the
        // click has been handled, whatever the server's answer takes.
        QCOMPARE(find("statusLine")->property("text").toString(), "已删除《" + removed + "》的观看记录");
        QStringList expected;
        for (const WatchHistoryItem &h : view()->history())
            expected << h.title;
        QCOMPARE(expected.size(), 2);
        QVERIFY(!expected.contains(removed));
        QCOMPARE(continueTitles(), expected);
        QTest::qWait(300);
        saveShot("profile-history-deleted.png");

        // The home screen's row shows the remaining entries (its reload comes after the server's
        // delete, so the server's feed agrees).
        QTRY_VERIFY_WITH_TIMEOUT(!server->requestsTo("/api/member/history/delete").isEmpty(), 10000);
        click("homeTab");
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("continueCard1")), 10000);
        QCOMPARE(findItem(find("continueCard0"), "title")->property("text").toString(), expected.at(0));
        QCOMPARE(findItem(find("continueCard1"), "title")->property("text").toString(), expected.at(1));
        // A third card may be gone or merely hidden; both are accepted.
        QVERIFY(!find("continueCard2") || !shown(find("continueCard2")));

        // And so does the server.
        const QString token = server->login(demoEmail, demoPassword);
        QVERIFY(!token.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(serverHistoryTitles(*server, token), expected, 10000);
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eProfile)
#include "tst_e2e_profile.moc"
