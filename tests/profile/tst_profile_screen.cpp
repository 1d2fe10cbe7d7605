// The account screen in the real window over the real state, client and the suite's Secret
// Service, against a TestHttpServer: what it asks for when it comes on screen, the login form
// and the login's order of steps, logging out, and the library's deletions and clearing.
#include "GuiTest.h"
#include "ProfileRig.h"

#include <QFile>

using namespace profile_test;

namespace {

QJsonArray threeEntries()
{
    return {historyJson(11, 16, "长夜行舟", 40), historyJson(12, 2, "星河往事", 0), historyJson(13, 48, "青柠之夏", 75)};
}

QJsonArray threeFavorites()
{
    return {favoriteJson(21, 31, "综艺一号"), favoriteJson(22, 5, "电影五号"), favoriteJson(23, 7, "电影七号")};
}

// An entry this machine keeps from before any login.
WatchHistoryItem localEntry()
{
    WatchHistoryItem h;
    h.id = "local-1";
    h.contentId = 9;
    h.title = "本地记录";
    return h;
}

QJsonObject bodyOf(const Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// A long library: `count` entries, each with a title of its own.
QJsonArray manyEntries(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(historyJson(100 + i, 200 + i, QStringLiteral("历史条目%1").arg(i), i % 90));
    return out;
}

QJsonArray manyFavorites(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(favoriteJson(300 + i, 400 + i, QStringLiteral("收藏影片%1").arg(i)));
    return out;
}

// The ids deleted by `requests`, sorted; an empty list when a request names more or fewer
// than one.
QList<qint64> singleIdsAsked(const QList<Request> &requests)
{
    QList<qint64> out;
    for (const Request &r : requests) {
        const QJsonArray ids = bodyOf(r).value("ids").toArray();
        if (ids.size() != 1)
            return {};
        out << ids.at(0).toInteger();
    }
    std::sort(out.begin(), out.end());
    return out;
}

template<typename T>
QStringList sortedTitles(const QList<T> &items)
{
    QStringList out;
    for (const T &i : items)
        out << i.title;
    out.sort();
    return out;
}

// The delegate of that name the grid shows (a removed or pooled one may linger hidden).
QQuickItem *shownCard(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> items = shownItems(root, name);
    return items.isEmpty() ? nullptr : items.first();
}

// Whether the item lies wholly inside the grid's viewport.
bool insideViewport(QQuickItem *item, QQuickItem *grid)
{
    const QRectF r = item->mapRectToItem(grid, QRectF(0, 0, item->width(), item->height()));
    return r.top() >= 0 && r.bottom() <= grid->height() && r.left() >= 0 && r.right() <= grid->width();
}

// Scrolls the grid so that the cell at `index` is wholly in view.
void bringIntoView(QQuickItem *grid, int index)
{
    constexpr int contain = 4; // GridView.Contain
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
}

} // namespace

class TestProfileScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<Rig> rig;

    bool startRig(const QString &name, const QString &token = {}, const QJsonArray &history = threeEntries(),
                  const QJsonArray &favorites = threeFavorites())
    {
        rig = std::make_unique<Rig>();
        rig->defaultRoutes(history, favorites);
        return rig->start(name, token);
    }

    // Fills the form and presses the login button.
    void fillAndLogIn(const QString &email, const QString &password)
    {
        rig->type("emailField", email);
        rig->type("passwordField", password);
        rig->click("loginButton");
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session with a secret store (run through scripts/test.sh)");
    }

    void cleanup()
    {
        rig.reset();
    }

    // With a session the screen asks for the history, then the favourites, then the member, one
    // after the other, each time it comes on screen; the server field takes the stored address.
    void appearAsksInOrderWithASession()
    {
        QVERIFY(startRig("appear", "tok-stored"));
        QVERIFY(rig->state->hasMember());
        const QStringList expected{"GET /api/member/history", "GET /api/tv/favorites?page=1&limit=50",
                                   "GET /api/tv/auth/me"};
        for (int round = 0; round < 2; ++round) {
            rig->server.clearRequests();
            rig->openProfile();
            QCOMPARE(rig->view()->serverInput(), rig->server.baseUrl());
            QVERIFY(rig->server.waitForRequests(3, 10000));
            QTest::qWait(200);
            QCOMPARE(rig->log(), expected);
            for (const Request &r : rig->server.requests())
                QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-stored"));
            QTRY_COMPARE(rig->text("historyTab", "label") + rig->text("favoritesTab", "label"), QString("观看历史 (3)我的收藏 (3)"));
            // The refreshed member replaces the cached one.
            QTRY_COMPARE(rig->text("memberName"), QString("小澜"));
            QCOMPARE(rig->text("memberLine"), QString("m@example.org · VIP 会员"));
            rig->state->pop();
            QTRY_VERIFY(!rig->screen());
        }
    }

    // Without a session nothing is asked; the screen shows what this machine keeps.
    void withoutASessionNothingIsAsked()
    {
        QVERIFY(startRig("anonymous"));
        rig->store->setWatchHistory({localEntry()});
        rig->openProfile();
        QTRY_COMPARE(rig->text("historyTab", "label"), QString("观看历史 (1)"));
        QTest::qWait(500);
        QCOMPARE(rig->log(), QStringList());
        QVERIFY(shown(rig->find("loginTitle")));
        QVERIFY(!shown(rig->find("memberRow")));
        QTRY_VERIFY(shown(rig->find("historyCard0")));
        QCOMPARE(findItem(rig->find("historyCard0"), "progress")->property("text").toString(), QString("第1集 · 已看 0%"));
    }

    void incompleteFormSendsNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("e-mail of spaces") << "   " << "secret";
        QTest::newRow("no password") << "a@b.c" << "";
    }

    void incompleteFormSendsNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        if (!rig) {
            QVERIFY(startRig("validation"));
            rig->openProfile();
        }
        rig->view()->setEmail(QString());
        rig->view()->setPassword(QString());
        if (!email.isEmpty())
            rig->type("emailField", email);
        if (!password.isEmpty())
            rig->type("passwordField", password);
        rig->click("loginButton");
        QCOMPARE(rig->text("statusLine"), QString("请填写邮箱与密码"));
        QVERIFY(rig->view()->isError());
        QVERIFY(shown(rig->find("statusLine")));
        QTest::qWait(200);
        QCOMPARE(rig->log(), QStringList());
        QCOMPARE(rig->view()->email(), email);
        QVERIFY(!rig->view()->loggingIn());
    }

    // The e-mail goes out trimmed while the field keeps what was typed; the member is set before
    // the lists are fetched, the home feed reloads last; the token lands in the secret store and
    // never in the settings file.
    void loginRunsItsStepsInOrder()
    {
        QVERIFY(startRig("login-order"));
        rig->store->setWatchHistory({localEntry()});
        rig->server.route("GET", "/api/member/history", Reply::json(envelope(QJsonObject{{"items", threeEntries()}})).held("history"));
        rig->openProfile();
        rig->server.clearRequests();

        fillAndLogIn(" e@x ", " pw 1");
        QVERIFY(rig->server.waitForHeld("history", 1, 10000));
        // The member is set (and shown in the top bar) before the lists are asked for.
        QVERIFY(rig->state->hasMember());
        QTRY_COMPARE(rig->text("memberLabel"), QString("小澜"));
        QVERIFY(rig->view()->loggingIn());
        rig->server.release("history");

        QTRY_COMPARE_WITH_TIMEOUT(rig->text("statusLine"), ProfileView::loginSucceededText(), 10000);
        QVERIFY(!rig->view()->isError());
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/home", 1, 10000));
        QTest::qWait(200);
        QCOMPARE(rig->log(), (QStringList{"POST /api/tv/auth/login", "POST /api/member/history/sync",
                                          "GET /api/member/history", "GET /api/tv/favorites?page=1&limit=50",
                                          "GET /api/tv/home"}));
        const QJsonObject body = bodyOf(rig->server.requests("POST", "/api/tv/auth/login").value(0));
        QCOMPARE(body.value("email").toString(), QString("e@x"));
        QCOMPARE(body.value("password").toString(), QString(" pw 1"));
        QCOMPARE(rig->fieldInput("emailField")->property("text").toString(), QString(" e@x "));
        QCOMPARE(rig->fieldInput("passwordField")->property("text").toString(), QString());
        QTRY_VERIFY(shown(rig->find("memberRow")));
        QCOMPARE(rig->text("historyTab", "label"), QString("观看历史 (3)"));
        QCOMPARE(rig->view()->loginButtonTitle(), QString("立即登录"));

        QCOMPARE(rig->storedToken(), QString("tok-login"));
        QFile settings(rig->store->settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("tok-login"));
    }

    // A refused login shows the server's text in the danger colour and keeps the form.
    void wrongPasswordKeepsTheForm()
    {
        QVERIFY(startRig("login-refused"));
        rig->server.route("POST", "/api/tv/auth/login", Reply::json(R"({"code":401,"msg":"邮箱或密码错误","data":null})", 401));
        rig->openProfile();
        fillAndLogIn("a@b.c", "wrong");
        QTRY_COMPARE_WITH_TIMEOUT(rig->text("statusLine"), QString("邮箱或密码错误"), 10000);
        QVERIFY(rig->view()->isError());
        QVERIFY(!rig->view()->loggingIn());
        QVERIFY(!rig->state->hasMember());
        QCOMPARE(rig->fieldInput("emailField")->property("text").toString(), QString("a@b.c"));
        QCOMPARE(rig->fieldInput("passwordField")->property("text").toString(), QString("wrong"));
        QCOMPARE(rig->log(), QStringList{"POST /api/tv/auth/login"});
    }

    // Return in the password field while a login runs starts no second one; Return in the e-mail
    // field does nothing.
    void returnDuringALoginIsIgnored()
    {
        QVERIFY(startRig("login-return"));
        rig->server.route("POST", "/api/tv/auth/login",
                          Reply::json(envelope(QJsonObject{{"token", "tok-login"}, {"member", memberJson()}})).held("login"));
        rig->openProfile();
        rig->type("emailField", "a@b.c");
        rig->pressReturn("emailField");
        rig->type("passwordField", "secret");
        QTest::qWait(200);
        QCOMPARE(rig->log(), QStringList());
        rig->pressReturn("passwordField");
        QVERIFY(rig->server.waitForHeld("login", 1, 10000));
        QCOMPARE(rig->view()->loginButtonTitle(), QString("登录中…"));
        rig->pressReturn("passwordField");
        rig->click("loginButton"); // disabled meanwhile
        QTest::qWait(400);
        QCOMPARE(rig->server.requests("POST", "/api/tv/auth/login").size(), 1);
        rig->server.release("login");
        QTRY_COMPARE_WITH_TIMEOUT(rig->text("statusLine"), ProfileView::loginSucceededText(), 10000);
        QCOMPARE(rig->server.requests("POST", "/api/tv/auth/login").size(), 1);
    }

    // Leaving the screen while the login waits: once the answer comes, the shared steps still
    // run (the top bar shows the member, the lists are stored, the feed reloads).
    void loginFinishesAfterTheScreenWent()
    {
        QVERIFY(startRig("login-left"));
        rig->server.route("POST", "/api/tv/auth/login",
                          Reply::json(envelope(QJsonObject{{"token", "tok-login"}, {"member", memberJson()}})).held("login"));
        rig->openProfile();
        fillAndLogIn("a@b.c", "secret");
        QVERIFY(rig->server.waitForHeld("login", 1, 10000));
        rig->state->pop();
        QTRY_VERIFY(!rig->screen());
        QCOMPARE(rig->state->currentRouteKind(), int(MacRouteKind::Home));
        rig->server.release("login");
        QTRY_VERIFY_WITH_TIMEOUT(rig->state->hasMember(), 10000);
        QTRY_COMPARE(rig->text("memberLabel"), QString("小澜"));
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/home", 1, 10000));
        QCOMPARE(rig->store->watchHistory().size(), 3);
        QCOMPARE(rig->store->favorites().size(), 3);
    }

    // A member refresh that ends after the screen's logout does not bring the member back.
    void refreshEndingAfterLogoutIsIgnored()
    {
        QVERIFY(startRig("logout-refresh", "tok-stored"));
        rig->server.route("GET", "/api/tv/auth/me", Reply::json(envelope(memberJson())).held("me"));
        rig->openProfile();
        QVERIFY(rig->server.waitForHeld("me", 1, 10000));
        rig->click("logoutButton");
        QTRY_COMPARE_WITH_TIMEOUT(rig->text("statusLine"), QString("已退出登录"), 10000);
        QVERIFY(!rig->view()->isError());
        QVERIFY(!rig->state->hasMember());
        rig->server.release("me");
        QTest::qWait(800);
        QVERIFY(!rig->state->hasMember());
        QVERIFY(shown(rig->find("loginTitle")));
        QVERIFY(rig->server.requests("POST", "/api/tv/auth/logout").size() == 1);
        // The screen's lists stay as they were.
        QCOMPARE(rig->view()->historyCount(), 3);
        QCOMPARE(rig->storedToken(), QString());
    }

    // Saving the address of another server with a member logged in: the old server is sent
    // its logout with its own token (an old server that never answers holds nothing up), the
    // new one never sees the token, and the status line and the toast say the login ended
    // because the server changed.
    void savingAnotherServerEndsTheLogin_data()
    {
        QTest::addColumn<bool>("oldServerAnswers");
        QTest::newRow("old server answers") << true;
        QTest::newRow("old server never answers") << false;
    }
    void savingAnotherServerEndsTheLogin()
    {
        QFETCH(bool, oldServerAnswers);
        QVERIFY(startRig(oldServerAnswers ? "server-change" : "server-change-silent"));
        if (!oldServerAnswers)
            rig->server.route("POST", "/api/tv/auth/logout", Reply::neverAnswer());
        TestHttpServer other;
        other.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{{"site_name", "新站"}})));
        rig->openProfile();
        fillAndLogIn("m@example.org", "secret");
        QTRY_COMPARE_WITH_TIMEOUT(rig->text("statusLine"), ProfileView::loginSucceededText(), 20000);
        QTRY_COMPARE(rig->text("memberName"), QString("小澜"));
        rig->view()->selectTab(ProfileView::ServerTab);
        QQuickItem *input = nullptr;
        QTRY_VERIFY((input = findItem(rig->find("serverField"), "fieldInput")));
        rig->clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::keySequence(rig->window, QKeySequence::SelectAll);
        typeText(rig->window, other.baseUrl());
        rig->server.clearRequests();
        rig->click("saveServerButton");

        QTRY_COMPARE_WITH_TIMEOUT(rig->state->serverURL(), other.baseUrl(), 10000);
        QVERIFY(rig->server.waitForRequests("POST", "/api/tv/auth/logout", 1, 10000));
        const auto logouts = rig->server.requests("POST", "/api/tv/auth/logout");
        QCOMPARE(logouts.size(), 1);
        QCOMPARE(logouts.first().header("Authorization"), QByteArray("Bearer tok-login"));
        QCOMPARE(rig->text("statusLine"), ProfileView::serverChangedText());
        QVERIFY(!rig->view()->isError());
        QCOMPARE(rig->state->toastText(), QStringLiteral("已切换服务器至 ") + other.baseUrl() + "，请重新登录");
        QVERIFY(!rig->state->hasMember());
        QVERIFY(other.waitForRequests("GET", "/api/tv/home", 1, 10000));
        for (const Request &r : other.requests())
            QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(other.requests("POST", "/api/tv/auth/logout").isEmpty());
        QCOMPARE(rig->storedToken(), QString());
        rig->saveShot(oldServerAnswers ? "profile-server-changed.png" : "profile-server-changed-silent.png");
        // The login form is back.
        rig->view()->selectTab(ProfileView::HistoryTab);
        QTRY_VERIFY(shown(rig->find("loginTitle")));
        QCOMPARE(rig->text("statusLine"), ProfileView::serverChangedText());
    }

    // Deleting one history row: the screen, the home feed's row and the store follow at once;
    // the server is asked to delete that entry's id.
    void deletingAHistoryEntry()
    {
        QVERIFY(startRig("delete-history", "tok-stored"));
        rig->openProfile();
        QTRY_COMPARE_WITH_TIMEOUT(rig->view()->historyCount(), 3, 10000);
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/auth/me", 1, 10000));
        QTRY_VERIFY(shown(rig->find("historyCard1")));
        QVERIFY(!shown(findItem(rig->find("historyCard1"), "deleteButton")));
        rig->click("manageButton");
        QCOMPARE(rig->find("manageButton")->property("title").toString(), QString("完成"));
        QVERIFY(rig->view()->manageMode());
        QVERIFY(shown(rig->find("clearAllButton")));
        QQuickItem *deleteButton = findItem(rig->find("historyCard1"), "deleteButton");
        QTRY_VERIFY(shown(deleteButton) && deleteButton->width() == 30);
        QVERIFY(waitForFrame(rig->window)); // the row is laid out again with the button
        rig->server.clearRequests();
        rig->clickItem(deleteButton);

        QCOMPARE(rig->text("statusLine"), QString("已删除《星河往事》的观看记录"));
        QCOMPARE(rig->view()->historyCount(), 2);
        QCOMPARE(rig->text("historyTab", "label"), QString("观看历史 (2)"));
        const QList<WatchHistoryItem> shownList = rig->view()->history();
        QCOMPARE(rig->state->homeData().continueWatching, shownList);
        QStringList titles;
        for (const WatchHistoryItem &h : shownList)
            titles << h.title;
        titles.sort();
        QStringList expected{"长夜行舟", "青柠之夏"};
        expected.sort();
        QCOMPARE(titles, expected);
        QVERIFY(rig->view()->manageMode());

        QVERIFY(rig->server.waitForRequests("POST", "/api/member/history/delete", 1, 10000));
        const QJsonObject body = bodyOf(rig->server.requests("POST", "/api/member/history/delete").value(0));
        QCOMPARE(body.value("ids").toArray(), QJsonArray{12});
        QCOMPARE(body.value("all"), QJsonValue(false));
        QCOMPARE(rig->store->watchHistory().size(), 2);
    }

    // Deleting entries of a long library one by one, at its start, middle and end: each time
    // the screen drops exactly that entry, the home row and the store follow, and the server is
    // asked to delete that entry's id.
    void deletingFromALongLibrary()
    {
        constexpr int historySize = 40;
        constexpr int favoritesSize = 30;
        QVERIFY(startRig("delete-many", "tok-stored", manyEntries(historySize), manyFavorites(favoritesSize)));
        rig->openProfile();
        QTRY_COMPARE_WITH_TIMEOUT(rig->view()->historyCount(), historySize, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig->view()->favoritesCount(), favoritesSize, 10000);
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/auth/me", 1, 10000));
        QTRY_VERIFY(shown(rig->find("historyCard0")));
        rig->click("manageButton");
        QVERIFY(rig->view()->manageMode());
        rig->server.clearRequests();

        QQuickItem *historyGrid = rig->find("historyGrid");
        QVERIFY(historyGrid);
        // Positions in the list as it is at each deletion (-1: the last): first, middle, last,
        // next to last, then again.
        constexpr int last = -1;
        const QList<int> historyPositions{0, 19, last, 0, 17, 33, last};
        QList<qint64> sentIds;
        for (int step = 0; step < historyPositions.size(); ++step) {
            const int before = rig->view()->historyCount();
            const int at = historyPositions.at(step) == last ? before - 1 : historyPositions.at(step);
            const WatchHistoryItem target = rig->view()->history().at(at);
            bringIntoView(historyGrid, at);
            const QString name = QStringLiteral("historyCard%1").arg(at);
            QQuickItem *card = nullptr;
            QQuickItem *button = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((card = shownCard(historyGrid, name))
                                         && card->property("item").value<WatchHistoryItem>().title == target.title
                                         && (button = findItem(card, "deleteButton")) && shown(button)
                                         && button->width() == 30 && insideViewport(button, historyGrid)
                                         && !historyGrid->property("moving").toBool(),
                                     10000);
            rig->clickItem(button);

            QTRY_COMPARE(rig->view()->historyCount(), before - 1);
            QCOMPARE(rig->text("statusLine"), QString("已删除《%1》的观看记录").arg(target.title));
            QCOMPARE(rig->text("historyTab", "label"), QString("观看历史 (%1)").arg(before - 1));
            const QList<WatchHistoryItem> now = rig->view()->history();
            QVERIFY(std::none_of(now.begin(), now.end(), [&](const WatchHistoryItem &h) { return h.title == target.title; }));
            QCOMPARE(rig->state->homeData().continueWatching, now);
            QCOMPARE(sortedTitles(rig->store->watchHistory()), sortedTitles(now));
            // The list stays where it was: the cell that held the entry, still in view, now shows
            // the one after it.
            if (at < now.size()) {
                QTRY_VERIFY((card = shownCard(historyGrid, name))
                            && card->property("item").value<WatchHistoryItem>().title == now.at(at).title
                            && insideViewport(card, historyGrid));
            }
            if (step == 2)
                rig->saveShot("profile-long-history-deleted.png");
            sentIds << target.serverId;
            QVERIFY(rig->server.waitForRequests("POST", "/api/member/history/delete", step + 1, 10000));
        }
        for (const Request &r : rig->server.requests("POST", "/api/member/history/delete"))
            QCOMPARE(bodyOf(r).value("all"), QJsonValue(false));
        std::sort(sentIds.begin(), sentIds.end());
        QCOMPARE(singleIdsAsked(rig->server.requests("POST", "/api/member/history/delete")), sentIds);
        QCOMPARE(rig->view()->historyCount(), historySize - int(historyPositions.size()));

        // The favourites: a click on a poster in manage mode removes it. The tabs' labels
        // changed with the counts: the chip row is laid out again before the next frame.
        QVERIFY(waitForFrame(rig->window));
        rig->click("favoritesTab");
        QQuickItem *favoritesGrid = nullptr;
        QTRY_VERIFY((favoritesGrid = rig->find("favoritesGrid")) && shown(favoritesGrid));
        QTRY_VERIFY(shown(rig->find("manageButton")));
        rig->click("manageButton");
        QVERIFY(rig->view()->manageMode());
        const QList<int> favoritePositions{0, 14, last, 0, 24, last};
        sentIds.clear();
        for (int step = 0; step < favoritePositions.size(); ++step) {
            const int before = rig->view()->favoritesCount();
            const int at = favoritePositions.at(step) == last ? before - 1 : favoritePositions.at(step);
            const FavoriteItem target = rig->view()->favorites().at(at);
            bringIntoView(favoritesGrid, at);
            const QString name = QStringLiteral("posterCard%1").arg(at);
            QQuickItem *card = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((card = shownCard(favoritesGrid, name))
                                         && card->property("film").value<FilmCard>().title == target.title
                                         && insideViewport(card, favoritesGrid)
                                         && !favoritesGrid->property("moving").toBool(),
                                     10000);
            rig->clickItem(card);

            QTRY_COMPARE(rig->view()->favoritesCount(), before - 1);
            QCOMPARE(rig->text("statusLine"), QString("已取消收藏《%1》").arg(target.title));
            const QList<FavoriteItem> now = rig->view()->favorites();
            QVERIFY(std::none_of(now.begin(), now.end(), [&](const FavoriteItem &f) { return f.title == target.title; }));
            QCOMPARE(sortedTitles(rig->store->favorites()), sortedTitles(now));
            sentIds << target.id;
            QVERIFY(rig->server.waitForRequests("POST", "/api/tv/favorites/delete", step + 1, 10000));
        }
        std::sort(sentIds.begin(), sentIds.end());
        QCOMPARE(singleIdsAsked(rig->server.requests("POST", "/api/tv/favorites/delete")), sentIds);
        QCOMPARE(rig->view()->favoritesCount(), favoritesSize - int(favoritePositions.size()));
        QVERIFY(rig->view()->manageMode());
        QCOMPARE(rig->state->currentRouteKind(), int(MacRouteKind::Profile));
    }

    // Clearing the favourites asks for confirmation: "取消" changes nothing; "确认清空" empties
    // the tab and sends one delete of the ids the screen showed.
    void clearingTheFavourites()
    {
        QVERIFY(startRig("clear-favorites", "tok-stored"));
        rig->openProfile();
        QTRY_COMPARE_WITH_TIMEOUT(rig->view()->favoritesCount(), 3, 10000);
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/auth/me", 1, 10000));
        rig->click("favoritesTab");
        QTRY_VERIFY(shown(rig->find("posterCard2")));
        rig->click("manageButton");
        rig->server.clearRequests();
        // The button joins the header's row, which is laid out again before the next frame.
        QTRY_VERIFY(shown(rig->find("clearAllButton")));
        QVERIFY(waitForFrame(rig->window));

        rig->click("clearAllButton");
        QTRY_VERIFY(shown(rig->find("clearConfirm")));
        QCOMPARE(rig->text("clearTitle"), QString("清空全部收藏"));
        QTest::qWait(200);
        rig->saveShot("profile-clear-favorites.png");
        QCOMPARE(rig->text("clearMessage"),
                 QString("确定要清空全部追剧收藏吗？已登录账号的云端收藏也会同步清除，且无法恢复。"));
        rig->click("clearCancel");
        QTRY_VERIFY(!shown(rig->find("clearConfirm")));
        QVERIFY(!rig->view()->hasPendingClear());
        QCOMPARE(rig->view()->favoritesCount(), 3);
        QVERIFY(rig->view()->manageMode());
        QCOMPARE(rig->store->favorites().size(), 3);

        rig->click("clearAllButton");
        QTRY_VERIFY(shown(rig->find("clearConfirm")));
        rig->click("clearConfirm");
        QTRY_VERIFY(!shown(rig->find("clearConfirm")));
        QCOMPARE(rig->view()->favoritesCount(), 0);
        QVERIFY(!rig->view()->manageMode());
        QCOMPARE(rig->text("statusLine"), QString("已清空全部收藏"));
        QTRY_VERIFY(shown(rig->find("emptyText")));
        QCOMPARE(rig->text("emptyText"), QString("暂无收藏影片"));
        QVERIFY(!shown(rig->find("manageButton")));
        QVERIFY(rig->server.waitForRequests("POST", "/api/tv/favorites/delete", 1, 10000));
        QTest::qWait(300);
        const QList<Request> deletes = rig->server.requests("POST", "/api/tv/favorites/delete");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(bodyOf(deletes.at(0)).value("ids").toArray(), (QJsonArray{21, 22, 23}));
        QCOMPARE(rig->store->favorites().size(), 0);
        QVERIFY(rig->server.requests("POST", "/api/member/history/delete").isEmpty());
    }

    // In manage mode a poster's click removes the favourite at once; outside it opens the
    // title. A chip leaves manage mode and keeps the status line.
    void managePosterClicksDelete()
    {
        QVERIFY(startRig("manage-posters", "tok-stored"));
        rig->openProfile();
        QTRY_COMPARE_WITH_TIMEOUT(rig->view()->favoritesCount(), 3, 10000);
        QVERIFY(rig->server.waitForRequests("GET", "/api/tv/auth/me", 1, 10000));
        rig->click("favoritesTab");
        QTRY_VERIFY(shown(rig->find("posterCard0")));
        QVERIFY(!shown(rig->find("badgeLabel")));
        rig->click("manageButton");
        QTRY_VERIFY(shown(rig->find("badgeLabel")));
        QTest::qWait(200);
        rig->saveShot("profile-favorites-manage.png");
        rig->server.clearRequests();
        rig->click("posterCard0");
        QVERIFY(!rig->view()->hasPendingClear());
        QCOMPARE(rig->view()->favoritesCount(), 2);
        QCOMPARE(rig->text("statusLine"), QString("已取消收藏《综艺一号》"));
        QVERIFY(rig->server.waitForRequests("POST", "/api/tv/favorites/delete", 1, 10000));
        QCOMPARE(bodyOf(rig->server.requests("POST", "/api/tv/favorites/delete").value(0)).value("ids").toArray(),
                 QJsonArray{21});
        QCOMPARE(rig->state->currentRouteKind(), int(MacRouteKind::Profile));

        // The server tab: no manage toggle there; the status line stays.
        // On a loaded machine the chip row may still be laid out after the removal: a click
        // that lands while it moves is given again.
        for (int attempt = 0; attempt < 3 && rig->view()->manageMode(); ++attempt) {
            QTest::qWait(200);
            rig->click("serverTab");
            QTest::qWaitFor([&] { return !rig->view()->manageMode(); }, 1000);
        }
        QVERIFY(!rig->view()->manageMode());
        QTRY_VERIFY(shown(rig->find("serverSlot")));
        QTRY_VERIFY(shown(rig->find("serverCard")));
        QTest::qWait(200);
        rig->saveShot("profile-server-tab.png");
        QVERIFY(!rig->view()->canManageCurrentTab());
        QVERIFY(!shown(rig->find("manageButton")));
        QCOMPARE(rig->text("statusLine"), QString("已取消收藏《综艺一号》"));
        rig->click("favoritesTab");
        QTRY_VERIFY(shown(rig->find("posterCard0")));
        QVERIFY(!rig->view()->manageMode());
        rig->click("posterCard0");
        QTRY_COMPARE(rig->state->currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(rig->state->currentRoute().target().id, 5);
    }
};

QUORLIN_GUI_TEST_MAIN(TestProfileScreen)
#include "tst_profile_screen.moc"
