// The member's operations against a real server on 127.0.0.1: login and the cloud sync that
// follows it, the list fetches and their fallbacks, deletions, clearing and progress saves.
#include "TestStore.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>

using namespace quorlin::test;

namespace {

// Wraps the payload in the success form of the server's answers, where code 0 means no error. A
// default QJsonValue() gives "data":null, which the delete routes below use as an answer without
// content.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object gives an empty object, so lookups on it yield undefined values
// and the comparison in the test fails instead of crashing.
QJsonObject bodyOf(const Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// Builds a history entry whose identity comes from the arguments and whose other fields are fixed,
// so a test can predict what is sent. The vod id is derived from the content id, for example 6
// gives "60". A serverId of 0 stands for an entry the server has not numbered.
WatchHistoryItem entry(qint64 contentId, const QString &title, qint64 timestamp, qint64 serverId = 0)
{
    WatchHistoryItem h;
    h.contentId = contentId;
    h.title = title;
    h.timestamp = timestamp;
    h.serverId = serverId;
    h.vodId = QString::number(contentId * 10);
    h.sourceKey = "src";
    h.progress = 12.5;
    h.duration = 1800;
    return h;
}

// An id of 0, a contentId of 0 or an empty doubanId marks that key as absent, which lets a test
// choose the key by which an item can be matched. The remaining fields are constant, so whole
// items and whole JSON objects can be compared.
FavoriteItem favorite(qint64 id, qint64 contentId, const QString &doubanId, const QString &title)
{
    FavoriteItem f;
    f.id = id;
    f.contentId = contentId;
    f.doubanId = doubanId;
    f.title = title;
    f.cover = "c.jpg";
    f.rate = "8.1";
    f.year = "2020";
    f.mediaType = "movie";
    f.createdAt = 99;
    return f;
}

// Gives count items with consecutive ids starting at from: (201, 50) yields 201 to 250. A count of
// 0 yields an empty array, which is what a page past the end looks like.
QJsonArray favouritesJson(int from, int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"id", from + i}, {"title", QString("f%1").arg(from + i)}});
    return items;
}

// Sorted, so the tests do not depend on the order in which the client collects ids. Duplicates are
// kept, so an id sent twice shows up in the size.
QList<qint64> idsOf(const Request &r)
{
    QList<qint64> ids;
    for (const QJsonValue &v : bodyOf(r).value("ids").toArray())
        ids.append(v.toInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Answers a sync with the items it was sent, numbered by the server.
Reply echoItems(const Request &r)
{
    QJsonArray items = bodyOf(r).value("items").toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // toObject() returns a copy, so the changed object has to be written back into the array
        // below.
        QJsonObject o = items[i].toObject();
        // The first item gets 1000, far from the small ids the tests use locally, so a stored item
        // with such an id must have come from the answer.
        o.insert("id", qint64(1000 + i));
        items[i] = o;
    }
    return Reply::json(envelope(QJsonObject{{"items", items}}));
}

// Signs in by writing the token straight into the store, after waiting for tokenReady(). No login
// request is sent and no sync follows, so the server's log starts with the request under test.
void login(TestClient &t, const QString &token = "tok")
{
    QCoro::waitFor(t.store->tokenReady());
    t.store->setAuthToken(token);
}

} // namespace

// Each test has a server, client and store of its own and starts with no token unless it calls
// login() or the real login operation. The server is declared before the client, so the client is
// destroyed first, while the server still exists. Operations are run to completion with
// QCoro::waitFor, so the request log and the store can be checked right after the call.
class ClientMemberTest : public QObject {
    Q_OBJECT

private slots:
    // Follows a password login through its three requests: the login itself, then the history
    // sync, then the favourites sync. Both syncs are answered with what they were sent plus new
    // ids, which shows that the answers end up in the store.
    void loginSyncsLocalData()
    {
        TestHttpServer server;
        // The spaces around the token are deliberate: the store must keep them, while the
        // Authorization header further down must carry the token without them.
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", " T1 "},
                                                      {"member", QJsonObject{{"id", 8}, {"email", "m@x.y"}, {"nickname", "M"}}}})));
        server.route("POST", "/api/member/history/sync", Handler(echoItems));
        server.route("POST", "/api/tv/favorites/sync", Handler(echoItems));
        TestClient t(server, "member_login");
        // More entries than one sync carries, with the timestamp rising along with the content id,
        // so 45 is the newest (10045) and 1 the oldest (10001).
        QList<WatchHistoryItem> history;
        for (int i = 1; i <= 45; ++i)
            history << entry(i, QString("t%1").arg(i), 10000 + i);
        t.store->setWatchHistory(history);
        // The second item has no content id and the third no douban id; both must still be sent.
        t.store->setFavorites({favorite(1, 11, "d1", "A"), favorite(2, 0, "d2", "B"), favorite(3, 13, "", "C")});

        const Result<MemberProfile> member = QCoro::waitFor(t.client->loginWithPassword("m@x.y", " p w "));
        QVERIFY(member.ok());
        QCOMPARE(member->email, QString("m@x.y"));
        QCOMPARE(t.store->authToken(), QString(" T1 ")); // stored as received
        QCOMPARE(t.store->member()->id, qint64(8));

        // The order matters as well as the count: the syncs need the token that the login answer
        // brings, so login comes first, and it is sent without an Authorization header.
        const QList<Request> log = server.requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].target, QByteArray("/api/tv/auth/login"));
        QVERIFY(!log[0].hasHeader("Authorization"));
        // The password is sent with its spaces untouched. The text can be compared byte for byte
        // because QJsonObject writes its keys in sorted order.
        QCOMPARE(log[0].body, QByteArray(R"({"email":"m@x.y","password":" p w "})"));

        QCOMPARE(log[1].target, QByteArray("/api/member/history/sync"));
        QCOMPARE(log[1].header("Authorization"), QByteArray("Bearer T1"));
        const QJsonArray sent = bodyOf(log[1]).value("items").toArray();
        // The 30 newest of the 45 entries are sent, newest first: content ids 45 down to 16.
        QCOMPARE(sent.size(), 30);
        QCOMPARE(sent.first().toObject().value("content_id").toInteger(), qint64(45));
        QCOMPARE(sent.last().toObject().value("content_id").toInteger(), qint64(16));
        const QJsonObject item = sent.first().toObject();
        // keys() is sorted, so this pins the exact set of fields. An added or dropped field fails
        // here, and a new one belongs at its alphabetical place in the list.
        QCOMPARE(item.keys(), QStringList({"content_id", "cover", "duration", "episode", "episode_label", "progress",
                                           "source_key", "source_name", "timestamp", "title", "url", "vod_id"}));
        QVERIFY(item.value("vod_id").isString());
        QCOMPARE(item.value("progress").toDouble(), 12.5);
        QCOMPARE(item.value("timestamp").toInteger(), qint64(10045));

        QCOMPARE(log[2].target, QByteArray("/api/tv/favorites/sync"));
        const QJsonArray favs = bodyOf(log[2]).value("items").toArray();
        QCOMPARE(favs.size(), 3);
        // Comparing the whole object also shows what is left out: the local id 2 and the creation
        // time 99 are not sent, while the missing content id goes out as 0.
        QCOMPARE(favs[1].toObject(), QJsonObject({{"content_id", 0}, {"douban_id", "d2"}, {"title", "B"}, {"cover", "c.jpg"},
                                                  {"rate", "8.1"}, {"year", "2020"}, {"media_type", "movie"}}));

        // The answers replace the local lists.
        QCOMPARE(t.store->watchHistory().size(), 30);
        QCOMPARE(t.store->favorites().size(), 3);
        // The item had id 1 before the login. The new id proves that the stored list is the
        // server's and not the local one left in place.
        QCOMPARE(t.store->favorites()[0].id, qint64(1000));
    }

    // With both local lists empty, the login request is the only one. The member object here holds
    // just an id, so a profile without email or nickname is accepted.
    void loginWithoutLocalDataSendsNoSync()
    {
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", "T"}, {"member", QJsonObject{{"id", 1}}}})));
        TestClient t(server, "member_login_empty");
        QVERIFY(QCoro::waitFor(t.client->loginWithPassword("a", "b")).ok());
        QCOMPARE(server.requestCount(), 1);
    }

    // The first three rows are answers with status 200 and code 0 that lack a usable token or
    // member, so the client supplies the error text itself. The last two carry the server's own
    // text, once under "msg" with an HTTP error and once under "message" with a non-zero code in a
    // 200 answer; both must reach the user unchanged.
    void loginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty token") << 200 << envelope(QJsonObject{{"token", ""}, {"member", QJsonObject{{"id", 1}}}}) << "登录凭证无效";
        QTest::newRow("no member") << 200 << envelope(QJsonObject{{"token", "T"}}) << "登录凭证无效";
        QTest::newRow("member not an object") << 200 << envelope(QJsonObject{{"token", "T"}, {"member", "x"}}) << "登录凭证无效";
        QTest::newRow("rejected") << 401 << QByteArray(R"({"code":401,"msg":"密码错误"})") << "密码错误";
        QTest::newRow("envelope error") << 200 << QByteArray(R"({"code":1001,"message":"账号不存在"})") << "账号不存在";
    }

    void loginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login", Reply::json(body, status));
        TestClient t(server, "member_login_fail");
        // A local entry that would be synced after a successful login. Without it, the request
        // count of 1 at the end would not show that the failed login stopped the sync.
        t.store->setWatchHistory({entry(1, "a", 1)});
        const Result<MemberProfile> r = QCoro::waitFor(t.client->loginWithPassword("a", "b"));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().description(), text);
        QCOMPARE(t.store->authToken(), QString());
        QVERIFY(!t.store->member());
        QCOMPARE(server.requestCount(), 1);
    }

    // Without a token the member operations work on the local store alone. History goes from 1 to
    // 2 with the save and back to 1 with the delete; favourites go from 1 to 2 with the toggle and
    // back to 1. The clears then empty both lists, and the server has still seen nothing.
    void nothingSentWithoutToken()
    {
        TestHttpServer server;
        TestClient t(server, "member_no_token");
        t.store->setWatchHistory({entry(1, "a", 1, 5)});
        t.store->setFavorites({favorite(2, 2, "", "b")});
        QVERIFY(!QCoro::waitFor(t.client->refreshMember()));
        QCOMPARE(QCoro::waitFor(t.client->getHistory()).size(), 1);
        QCOMPARE(QCoro::waitFor(t.client->getFavorites()).size(), 1);
        FilmCard film;
        film.id = 3;
        film.title = "c";
        QVERIFY(QCoro::waitFor(t.client->toggleFavorite(film)));
        QCOMPARE(t.store->favorites().size(), 2);
        QCoro::waitFor(t.client->saveHistoryItem(entry(4, "d", 9)));
        QCoro::waitFor(t.client->deleteHistoryItem(entry(1, "a", 1, 5)));
        QCoro::waitFor(t.client->deleteFavoriteItem(favorite(2, 2, "", "b")));
        QCOMPARE(t.store->watchHistory().size(), 1);
        QCOMPARE(t.store->favorites().size(), 1);
        QCoro::waitFor(t.client->clearFavorites(t.store->favorites()));
        QCoro::waitFor(t.client->clearHistory());
        QCoro::waitFor(t.client->logout());
        QVERIFY(t.store->watchHistory().isEmpty());
        QVERIFY(t.store->favorites().isEmpty());
        QCOMPARE(server.requestCount(), 0);
    }

    // The check for being signed in looks at the token as stored, and three spaces are not empty,
    // so the request goes out. The header uses the trimmed token, of which nothing is left, so no
    // Authorization header is sent.
    void blankTokenStillCallsServer()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/auth/me", Reply::json(envelope(QJsonObject{{"id", 4}})));
        TestClient t(server, "member_blank_token");
        login(t, "   ");
        QCOMPARE(QCoro::waitFor(t.client->refreshMember())->id, qint64(4));
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(!server.requests()[0].hasHeader("Authorization"));
    }

    // A refused refresh, even with 401, gives the cached profile and leaves the token in place, so
    // it does not sign the member out. A good answer is returned and also replaces the cached
    // profile.
    void refreshMemberFallsBack()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/auth/me", Reply::json(R"({"code":401,"msg":"过期"})", 401));
        TestClient t(server, "member_refresh");
        login(t);
        MemberProfile cached;
        cached.email = "cached@x";
        t.store->setMember(cached);
        QCOMPARE(QCoro::waitFor(t.client->refreshMember())->email, QString("cached@x"));
        QCOMPARE(t.store->authToken(), QString("tok"));
        // Routing the same method and path again replaces the earlier answer.
        server.route("GET", "/api/tv/auth/me", Reply::json(envelope(QJsonObject{{"email", "fresh@x"}})));
        QCOMPARE(QCoro::waitFor(t.client->refreshMember())->email, QString("fresh@x"));
        QCOMPARE(t.store->member()->email, QString("fresh@x"));
    }

    void logoutClearsEvenOffline()
    {
        TestHttpServer server;
        TestClient t(server, "member_logout");
        login(t);
        t.store->setMember(MemberProfile());
        t.store->setWatchHistory({entry(1, "a", 1)});
        // Finds a port with no listener: the system assigns a free one, and closing the socket
        // leaves it refusing connections, so the logout fails quickly instead of waiting for a
        // time limit.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        t.store->setServerURL(QString("http://127.0.0.1:%1").arg(port));
        QCoro::waitFor(t.client->logout());
        QCOMPARE(t.store->authToken(), QString());
        QVERIFY(!t.store->member());
        // Logging out removes the token and the member but keeps the local history.
        QCOMPARE(t.store->watchHistory().size(), 1);

        // The offline logout cleared the token, and without one no logout request would be sent,
        // so the second half needs a new login.
        login(t);
        t.store->setServerURL(server.baseUrl());
        server.route("POST", "/api/tv/auth/logout", Reply::json(envelope(QJsonObject())));
        QCoro::waitFor(t.client->logout());
        // The first request this server sees is the second logout. value(0) gives an empty Request
        // when the log is empty, so a missing request fails the comparison instead of asserting.
        // The request still carries the token that the logout clears.
        QCOMPARE(server.requests().value(0).body, QByteArray("{}"));
        QCOMPARE(server.requests().value(0).header("Authorization"), QByteArray("Bearer tok"));
    }

    // Six answers for each of the two lists. The rule behind them is that the local list is
    // replaced only by an answer that is valid as a whole. A valid empty list counts and empties
    // the local one, while a single bad element among three makes the client keep its own list
    // instead of taking the two good ones.
    void listAnswers_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("expectedLocal"); // -1: the local list stays
        const QJsonArray two{QJsonObject{{"id", 1}, {"content_id", 1}, {"title", "x"}}, QJsonObject{{"id", 2}, {"content_id", 2}, {"title", "y"}}};
        QJsonArray oneBad = two;
        oneBad.append("broken");
        for (bool h : {true, false}) {
            const QString kind = h ? "history" : "favourites";
            QTest::addRow("%s: list replaces", qPrintable(kind)) << h << envelope(QJsonObject{{"items", two}}) << 2;
            QTest::addRow("%s: empty list empties", qPrintable(kind)) << h << envelope(QJsonObject{{"items", QJsonArray()}}) << 0;
            QTest::addRow("%s: malformed element keeps", qPrintable(kind)) << h << envelope(QJsonObject{{"items", oneBad}}) << -1;
            QTest::addRow("%s: missing list keeps", qPrintable(kind)) << h << envelope(QJsonObject{{"total", 3}}) << -1;
            QTest::addRow("%s: list not an array keeps", qPrintable(kind)) << h << envelope(QJsonObject{{"items", "x"}}) << -1;
            QTest::addRow("%s: failure keeps", qPrintable(kind)) << h << QByteArray("<html>") << -1;
        }
    }

    void listAnswers()
    {
        QFETCH(bool, history);
        QFETCH(QByteArray, answer);
        QFETCH(int, expectedLocal);
        TestHttpServer server;
        // The fallback gives either list's path the same answer, so the target is checked
        // separately in each branch.
        server.setFallback([answer](const Request &) { return Reply::json(answer); });
        TestClient t(server, "member_lists");
        login(t);
        // Three local items against two in the answer, so the size alone tells which list is in
        // the store. The timestamps fall, so the history is already newest first.
        const QList<WatchHistoryItem> localHistory{entry(7, "l1", 3), entry(8, "l2", 2), entry(9, "l3", 1)};
        const QList<FavoriteItem> localFavourites{favorite(7, 7, "", "l1"), favorite(8, 8, "", "l2"), favorite(9, 9, "", "l3")};
        t.store->setWatchHistory(localHistory);
        t.store->setFavorites(localFavourites);
        // Read back from the store, so the later comparison is with the history as the store holds
        // it, not as it was handed in.
        const QList<WatchHistoryItem> storedHistory = t.store->watchHistory();
        if (history) {
            const QList<WatchHistoryItem> got = QCoro::waitFor(t.client->getHistory());
            QCOMPARE(server.requests().value(0).target, QByteArray("/api/member/history"));
            QCOMPARE(t.store->watchHistory().size(), expectedLocal < 0 ? 3 : expectedLocal);
            // The caller gets the same list that the store holds afterwards, whether it came from
            // the server or was kept.
            QCOMPARE(got, t.store->watchHistory());
            if (expectedLocal < 0)
                QCOMPARE(got, storedHistory);
        } else {
            const QList<FavoriteItem> got = QCoro::waitFor(t.client->getFavorites());
            QCOMPARE(server.requests().value(0).target, QByteArray("/api/tv/favorites?page=1&limit=50"));
            QCOMPARE(t.store->favorites().size(), expectedLocal < 0 ? 3 : expectedLocal);
            QCOMPARE(got, t.store->favorites());
            if (expectedLocal < 0)
                QCOMPARE(got, localFavourites);
        }
    }

    // The caller receives the full 100 fetched entries, while the store keeps no more than 80. The
    // returned list and the stored one can therefore differ when the answer is long.
    void historyFetchLongerThanCap()
    {
        QJsonArray items;
        for (int i = 1; i <= 100; ++i)
            items.append(QJsonObject{{"content_id", i}, {"timestamp", i}});
        TestHttpServer server;
        server.route("GET", "/api/member/history", Reply::json(envelope(QJsonObject{{"items", items}})));
        TestClient t(server, "member_history_100");
        login(t);
        QCOMPARE(QCoro::waitFor(t.client->getHistory()).size(), 100);
        QCOMPARE(t.store->watchHistory().size(), 80);
    }

    // Saving a position first updates the local history and then sends the item to the server,
    // whose answer may replace the local history. The three parts cover an unusable answer, a good
    // one, and a position that cannot be sent.
    void progressSave()
    {
        TestHttpServer server;
        TestClient t(server, "member_progress");
        login(t);
        t.store->setWatchHistory({entry(1, "a", 10), entry(2, "b", 20)});
        // One malformed element in the answer: the local history (with the new position) stays.
        QJsonArray answer{QJsonObject{{"content_id", 3}, {"timestamp", 5}}, 42};
        server.route("POST", "/api/member/history/sync", Reply::json(envelope(QJsonObject{{"items", answer}})));
        // The same title as the stored entry 1 but with a newer timestamp, so it replaces that
        // entry and moves ahead of entry 2 (timestamp 20) instead of becoming a third.
        WatchHistoryItem now = entry(1, "a", 30);
        now.progress = 600;
        QCoro::waitFor(t.client->saveHistoryItem(now));
        QList<WatchHistoryItem> local = t.store->watchHistory();
        QCOMPARE(local.size(), 2);
        QCOMPARE(local[0].contentId, qint64(1));
        QCOMPARE(local[0].progress, 600.0);
        const QJsonArray sent = bodyOf(server.requests().value(0)).value("items").toArray();
        // Only the saved item is sent, not the whole history as after a login.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].toObject().value("progress").toDouble(), 600.0);

        // A good answer replaces the local history, de-duplicated.
        answer = QJsonArray{QJsonObject{{"content_id", 3}, {"timestamp", 5}}, QJsonObject{{"content_id", 3}, {"timestamp", 9}}};
        server.route("POST", "/api/member/history/sync", Reply::json(envelope(QJsonObject{{"items", answer}})));
        QCoro::waitFor(t.client->saveHistoryItem(entry(1, "a", 40)));
        local = t.store->watchHistory();
        QCOMPARE(local.size(), 1);
        // Both items in the answer have content id 3; the one with the later timestamp, 9 rather
        // than 5, is kept.
        QCOMPARE(local[0].timestamp, qint64(9));

        // A position that cannot be written is not sent; the local step stays as it was.
        server.clearRequests();
        WatchHistoryItem bad = entry(5, "e", 50);
        // JSON has no way to write NaN. The history still holds a single item afterwards, so entry
        // 5 was not added either.
        bad.progress = qQNaN();
        QCoro::waitFor(t.client->saveHistoryItem(bad));
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(t.store->watchHistory().size(), 1);
    }

    void toggleFavourite()
    {
        TestHttpServer server;
        TestClient t(server, "member_toggle");
        login(t);
        FilmCard film;
        // With a content id of 0, the douban id is what identifies the film. No cover is set, so
        // the request falls back to the backdrop as its cover.
        film.id = 0;
        film.doubanId = "d";
        film.title = "T";
        film.backdrop = "b.jpg";
        film.rate = "7";
        // Unreachable server: the local toggle's result.
        server.route("POST", "/api/tv/favorites/toggle", Reply::close());
        // The film was not in the list, so the local toggle adds it and gives true, which stands
        // because the connection closes without an answer.
        QVERIFY(QCoro::waitFor(t.client->toggleFavorite(film)));
        QCOMPARE(bodyOf(server.requests().value(0)),
                 QJsonObject({{"content_id", 0}, {"douban_id", "d"}, {"title", "T"}, {"cover", "b.jpg"}, {"rate", "7"},
                              {"year", ""}, {"media_type", ""}}));
        // The server's answer wins over the local toggle, which stays as toggled.
        server.route("POST", "/api/tv/favorites/toggle", Reply::json(envelope(QJsonObject{{"favorited", true}})));
        // The local toggle now removes the film, which alone would give false. The server says
        // true and that is returned, but the film is not put back into the local list.
        QVERIFY(QCoro::waitFor(t.client->toggleFavorite(film)));
        QVERIFY(t.store->favorites().isEmpty());
    }

    void deleteFavourite()
    {
        TestHttpServer server;
        server.route("POST", "/api/tv/favorites/delete", Reply::withStatus(204));
        // For the item (content id 4, douban id "db", title "Foo"), 31 matches by title regardless
        // of case, 32 by content id and 33 by douban id. The fourth matches by title but has no id
        // to delete by, and 34 matches nothing.
        QJsonArray page{QJsonObject{{"id", 31}, {"title", "foo"}}, QJsonObject{{"id", 32}, {"content_id", 4}},
                        QJsonObject{{"id", 33}, {"douban_id", "db"}}, QJsonObject{{"id", 0}, {"title", "FOO"}},
                        QJsonObject{{"id", 34}, {"title", "bar"}}};
        server.route("GET", "/api/tv/favorites", Reply::json(envelope(QJsonObject{{"items", page}})));
        TestClient t(server, "member_delete_fav");
        login(t);
        t.store->setFavorites({favorite(9, 4, "db", "Foo"), favorite(10, 5, "", "keep")});

        // Without a server id: looked up on the first page of 100, every match deleted.
        QCoro::waitFor(t.client->deleteFavoriteItem(favorite(0, 4, "db", "Foo")));
        // The local entry has id 9 and the item handed in has id 0, so local removal does not
        // depend on equal ids. The entry "keep" stays.
        QCOMPARE(t.store->favorites().size(), 1);
        QCOMPARE(server.requests().value(0).target, QByteArray("/api/tv/favorites?page=1&limit=100"));
        QCOMPARE(idsOf(server.requests().value(1)), QList<qint64>({31, 32, 33}));

        // With a server id: deleted at once.
        server.clearRequests();
        QCoro::waitFor(t.client->deleteFavoriteItem(favorite(10, 5, "", "keep")));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests()[0].body, QByteArray(R"({"ids":[10]})"));

        // A failed lookup deletes nothing on the server.
        server.clearRequests();
        // The queued answer goes ahead of the routed one for the next request. The routed page
        // would have matched "foo" and led to a second request, so a count of 1 shows that the
        // lookup's failure ended the operation.
        server.enqueue("GET", "/api/tv/favorites", Reply::withStatus(500));
        QCoro::waitFor(t.client->deleteFavoriteItem(favorite(0, 0, "", "foo")));
        QCOMPARE(server.requestCount(), 1);
    }

    // Expected ids are those on the pages read plus known ids not among them. With 250 on the
    // server, pages of 100, 100 and 50 are read, the short one ends the reading, and 5001 and 5002
    // make 252. Exactly 100 needs an empty second page to find the end. With 1200, ten pages give
    // 1000 + 2. If page 2 fails, 100 + 2 remain; if page 1 fails, the three known ids 5001, 5002
    // and 1.
    void clearFavourites_data()
    {
        QTest::addColumn<int>("onServer");
        QTest::addColumn<int>("failingPage"); // 0: none
        QTest::addColumn<int>("pagesRead");
        QTest::addColumn<int>("idsSent");     // -1: no delete request
        QTest::newRow("250: three pages") << 250 << 0 << 3 << 252;
        QTest::newRow("exactly 100: empty second page") << 100 << 0 << 2 << 102;
        QTest::newRow("1200: stops at ten") << 1200 << 0 << 10 << 1002;
        QTest::newRow("page 2 fails") << 250 << 2 << 2 << 102;
        QTest::newRow("page 1 fails") << 250 << 1 << 1 << 3;
    }

    void clearFavourites()
    {
        QFETCH(int, onServer);
        QFETCH(int, failingPage);
        QFETCH(int, pagesRead);
        QFETCH(int, idsSent);
        TestHttpServer server;
        // Plays a server with onServer favourites numbered from 1. The values are captured by copy
        // because the handler runs later, inside the server.
        server.route("GET", "/api/tv/favorites", [=](const Request &r) {
            const int page = r.queryValue("page").toInt();
            const int limit = r.queryValue("limit").toInt();
            // Pages are counted from 1, so a failingPage of 0 matches none.
            if (page == failingPage)
                return Reply::json(R"({"code":500})", 500);
            const int from = (page - 1) * limit;
            // Page 3 of 250 starts after 200 and holds 50. Past the end the difference is zero or
            // negative, and the clamp turns it into an empty page.
            const int count = std::clamp(onServer - from, 0, limit);
            return Reply::json(envelope(QJsonObject{{"items", favouritesJson(from + 1, count)}}));
        });
        server.route("POST", "/api/tv/favorites/delete", Reply::json(envelope(QJsonValue())));
        TestClient t(server, "member_clear_fav");
        login(t);
        // Known items: two with ids the server no longer lists, one it still lists, one without id.
        const QList<FavoriteItem> known{favorite(5001, 1, "", "a"), favorite(5002, 2, "", "b"), favorite(1, 3, "", "c"),
                                        favorite(0, 4, "", "d")};
        t.store->setFavorites(known);
        QCoro::waitFor(t.client->clearFavorites(known));
        QVERIFY(t.store->favorites().isEmpty());
        const QList<Request> pages = server.requests("GET", "/api/tv/favorites");
        QCOMPARE(pages.size(), pagesRead);
        // Pages are requested in order from 1 without gaps, and a failed page is neither repeated
        // nor skipped over, since that would change the count above.
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages[i].queryValue("page"), QString::number(i + 1));
            QCOMPARE(pages[i].queryValue("limit"), QString("100"));
        }
        const QList<Request> deletes = server.requests("POST", "/api/tv/favorites/delete");
        QCOMPARE(deletes.size(), idsSent < 0 ? 0 : 1);
        if (idsSent >= 0) {
            const QList<qint64> ids = idsOf(deletes[0]);
            // The known id 1 is also on the first page. As idsOf() keeps duplicates, the exact
            // size shows that it was sent once.
            QCOMPARE(ids.size(), idsSent);
            QVERIFY(ids.contains(5001) && ids.contains(5002) && ids.contains(1));
            QVERIFY(!ids.contains(0));
            QCOMPARE(server.requests().last().target, QByteArray("/api/tv/favorites/delete"));
        }
    }

    // Neither the known item nor the listed one has an id, so there is nothing to name in a delete
    // request, and none is sent instead of one with an empty list.
    void clearFavouritesWithoutIds()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/favorites",
                     Reply::json(envelope(QJsonObject{{"items", QJsonArray{QJsonObject{{"title", "x"}}}}})));
        TestClient t(server, "member_clear_noids");
        login(t);
        QCoro::waitFor(t.client->clearFavorites({favorite(0, 1, "", "a")}));
        QCOMPARE(server.requests("POST", "/api/tv/favorites/delete").size(), 0);
    }

    // The entry's own id needs no lookup and is deleted even when the lookup fails. A lookup that
    // works adds the server's matches: 21 by content id and 22 by title regardless of case. Item
    // 23 matches neither way, and the last item matches by content id but has no id of its own.
    void deleteHistoryEntry_data()
    {
        QTest::addColumn<qint64>("serverId");
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<QList<qint64>>("ids"); // empty: no delete request
        QTest::newRow("own id, lookup fails") << qint64(12) << true << QList<qint64>{12};
        QTest::newRow("no id, lookup fails") << qint64(0) << true << QList<qint64>{};
        QTest::newRow("no id, matches by key and title") << qint64(0) << false << QList<qint64>{21, 22};
        QTest::newRow("own id and matches") << qint64(12) << false << QList<qint64>{12, 21, 22};
    }

    void deleteHistoryEntry()
    {
        QFETCH(qint64, serverId);
        QFETCH(bool, lookupFails);
        QFETCH(QList<qint64>, ids);
        TestHttpServer server;
        if (lookupFails)
            server.route("GET", "/api/member/history", Reply::close());
        else
            server.route("GET", "/api/member/history",
                         Reply::json(envelope(QJsonObject{{"items", QJsonArray{QJsonObject{{"server_id", 21}, {"content_id", 6}},
                                                                              QJsonObject{{"server_id", 22}, {"title", "THE TITLE"}},
                                                                              QJsonObject{{"server_id", 23}, {"content_id", 9}, {"title", "x"}},
                                                                              QJsonObject{{"server_id", 0}, {"content_id", 6}}}}})));
        server.route("POST", "/api/member/history/delete", Reply::json(envelope(QJsonValue())));
        TestClient t(server, "member_delete_history");
        login(t);
        t.store->setWatchHistory({entry(6, "the title", 5, serverId), entry(7, "other", 4)});
        QCoro::waitFor(t.client->deleteHistoryItem(entry(6, "the title", 5, serverId)));
        // The entry is gone locally in each row, also where the lookup fails and the server is
        // told nothing.
        QCOMPARE(t.store->watchHistory().size(), 1);
        const QList<Request> deletes = server.requests("POST", "/api/member/history/delete");
        QCOMPARE(deletes.size(), ids.isEmpty() ? 0 : 1);
        if (!ids.isEmpty()) {
            QCOMPARE(idsOf(deletes[0]), ids);
            // The flag has to be present and false: a missing field reads as undefined, which does
            // not equal false.
            QCOMPARE(bodyOf(deletes[0]).value("all"), QJsonValue(false));
        }
    }

    // The local history is emptied even though the server answers with an error. The request names
    // no ids and sets "all" instead, so entries unknown to this client are covered too.
    void clearHistory()
    {
        TestHttpServer server;
        server.route("POST", "/api/member/history/delete", Reply::json("{\"code\":500}", 500));
        TestClient t(server, "member_clear_history");
        login(t);
        t.store->setWatchHistory({entry(1, "a", 1)});
        QCoro::waitFor(t.client->clearHistory());
        QVERIFY(t.store->watchHistory().isEmpty());
        QCOMPARE(server.requests().value(0).body, QByteArray(R"({"ids":[],"all":true})"));
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that the network calls need
// without a display. The moc output is included below because the class with Q_OBJECT is defined
// in this .cpp and not in a header.
QTEST_GUILESS_MAIN(ClientMemberTest)
#include "tst_client_member.moc"
