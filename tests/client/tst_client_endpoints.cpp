// Catalogue and resource-site endpoints: the merges with the local history and favourites, and
// the addresses made absolute, against a real server on 127.0.0.1.
#include "ClientTestSupport.h"
#include "SourceFinder.h"
#include "TestStore.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace quorlin::test;

namespace {

// Wraps data the way the server's successful answers look, as {"code":0,"data":...}, so each test
// only has to spell out the payload it is about.
QByteArray envelope(const QJsonValue &data)
{
    QJsonObject o{{"code", 0}, {"data", data}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One history entry in the server's field names. It takes the same arguments as entry(), so the
// two sides of a merge can be compared at a glance in a test.
QJsonObject historyJson(qint64 contentId, const QString &title, qint64 timestamp, double progress = 0)
{
    return QJsonObject{{"content_id", contentId}, {"title", title}, {"timestamp", timestamp}, {"progress", progress}};
}

// The local counterpart of historyJson(): fields not passed in keep the defaults of
// WatchHistoryItem.
WatchHistoryItem entry(qint64 contentId, const QString &title, qint64 timestamp, double progress = 0)
{
    WatchHistoryItem h;
    h.contentId = contentId;
    h.title = title;
    h.timestamp = timestamp;
    h.progress = progress;
    return h;
}

} // namespace

class ClientEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    // The steps share one store and build on each other: the 80 entries left by the long list are
    // what the failed load at the end must leave alone, so the order of the steps matters.
    void homeHistoryMerge()
    {
        TestHttpServer server;
        TestClient t(server, "endpoints_home");
        // Local: title 1 watched further than the server knows; title 9 known only here.
        t.store->setWatchHistory({entry(1, "one", 150, 80), entry(9, "local only", 120), entry(2, "two", 50, 5)});
        // Title 1 has 100 here against 150 locally, title 2 has 60 and 55 against 50, and title 3
        // has only the server's 70. Taking the newest of each and sorting newest first gives 150,
        // 70, 60, that is ids 1, 3, 2. Title 9 with its 120 would come second if it were kept.
        QJsonArray cw{historyJson(1, "one", 100, 10), historyJson(2, "two", 60, 20), historyJson(2, "two", 55, 15),
                      historyJson(3, "three", 70)};
        server.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{{"continue_watching", cw}})));
        const Result<HomeData> home = QCoro::waitFor(t.client->getHome());
        QVERIFY(home.ok());
        QList<WatchHistoryItem> got = home->continueWatching;
        // The size is checked before any indexing: a failed QCOMPARE returns from the test, so
        // got[0] to got[2] are never read from a shorter list.
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].contentId, qint64(1)); // local entry is newer: kept, not rolled back
        QCOMPARE(got[0].progress, 80.0);
        QCOMPARE(got[1].contentId, qint64(3));
        QCOMPARE(got[2].contentId, qint64(2)); // the server's newer of its two entries
        QCOMPARE(got[2].progress, 20.0);
        QCOMPARE(t.store->watchHistory(), got); // the local-only title is dropped

        // An empty list gives the local history and writes nothing.
        server.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{{"continue_watching", QJsonArray()}})));
        // Id 4 occurs in no earlier step, so finding it in the answer shows that it came from the
        // store.
        t.store->setWatchHistory({entry(4, "four", 10)});
        const Result<HomeData> empty = QCoro::waitFor(t.client->getHome());
        QCOMPARE(empty->continueWatching.size(), 1);
        QCOMPARE(empty->continueWatching[0].contentId, qint64(4));

        // 90 distinct entries come back whole; the store keeps the 80 newest.
        QJsonArray many;
        // Timestamps equal the ids, so of 1 to 90 the newest 80 are 11 to 90. The titles are
        // empty, which leaves the id as the only thing telling the entries apart.
        for (int i = 1; i <= 90; ++i)
            many.append(historyJson(i, {}, i));
        server.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{{"continue_watching", many}})));
        const Result<HomeData> big = QCoro::waitFor(t.client->getHome());
        QCOMPARE(big->continueWatching.size(), 90);
        QCOMPARE(t.store->watchHistory().size(), 80);
        // The history is stored newest first, so the last entry is the oldest one kept. The local
        // entry 4 from the step before has timestamp 10, newer than the server's 4 but still below
        // the cut at 11.
        QCOMPARE(t.store->watchHistory().last().contentId, qint64(11));

        // A failed home load leaves the history as it was.
        server.route("GET", "/api/tv/home", Reply::json("{\"code\":500,\"msg\":\"x\"}", 500));
        QVERIFY(!QCoro::waitFor(t.client->getHome()).ok());
        QCOMPARE(t.store->watchHistory().size(), 80);
    }

    // Each row is set against the same local state, made in filmDetailMerge(): a favourite with
    // douban id db5 and one history entry with id 5, title "film" and timestamp 100. The film
    // columns describe the film in the server's answer, not the card that is asked for.
    void filmDetailMerge_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("serverFavourite");
        QTest::addColumn<QJsonValue>("serverHistory");
        QTest::addColumn<qint64>("filmId");
        QTest::addColumn<QString>("filmTitle");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<qint64>("historyTimestamp"); // -1: none
        // A default-constructed QJsonValue is JSON null, so the rows using it send
        // "watch_history": null.
        const QJsonValue none;
        QTest::newRow("local favourite by douban id") << false << false << none << qint64(5) << "Film" << true << qint64(100);
        // The same favourite is in the store as in the row above, but with a token the server's
        // "false" is taken. The history is still merged: the local 100 is expected.
        QTest::newRow("token: server flag stands") << true << false << none << qint64(5) << "Film" << false << qint64(100);
        QTest::newRow("tie goes to server") << false << false << QJsonValue(historyJson(5, "Film", 100)) << qint64(5) << "Film" << true << qint64(100);
        QTest::newRow("newer local wins") << false << false << QJsonValue(historyJson(5, "Film", 90)) << qint64(5) << "Film" << true << qint64(100);
        QTest::newRow("newer server wins") << false << false << QJsonValue(historyJson(5, "Film", 150)) << qint64(5) << "Film" << true << qint64(150);
        // With id 0 there is nothing to match by number, so "FILM" has to find the local "film" by
        // its title.
        QTest::newRow("local by title ignoring case") << false << false << none << qint64(0) << "FILM" << true << qint64(100);
        // Id 0 and an empty title match no history entry, so none is expected. The favourite is
        // still found, because that lookup goes by the douban id.
        QTest::newRow("no id no title") << false << false << none << qint64(0) << "" << true << qint64(-1);
    }

    void filmDetailMerge()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, serverFavourite);
        QFETCH(QJsonValue, serverHistory);
        QFETCH(qint64, filmId);
        QFETCH(QString, filmTitle);
        QFETCH(bool, favourite);
        QFETCH(qint64, historyTimestamp);
        TestHttpServer server;
        TestClient t(server, "endpoints_detail");
        QCoro::waitFor(t.store->tokenReady());
        if (loggedIn)
            t.store->setAuthToken("tok");
        // Neither the id (1 against 5) nor the title fits the film, so a favourite can only be
        // recognised through the douban id.
        FavoriteItem fav;
        fav.id = 1;
        fav.doubanId = "db5";
        fav.title = "Other title";
        t.store->setFavorites({fav});
        t.store->setWatchHistory({entry(5, "film", 100)});
        QJsonObject data{{"film", QJsonObject{{"id", filmId}, {"douban_id", "db5"}, {"title", filmTitle}}},
                         {"is_favorited", serverFavourite}};
        if (!serverHistory.isUndefined())
            data.insert("watch_history", serverHistory);
        server.setFallback([data](const Request &) { return Reply::json(envelope(data)); });
        // The card is the same in every row. As the rows with id 0 expect different results, the
        // history lookup must work on the film in the answer rather than on this card.
        const Result<FilmDetailData> detail = QCoro::waitFor(t.client->getFilmDetail(titleCard(5, "db5", "Film")));
        QVERIFY(detail.ok());
        QCOMPARE(detail->isFavorited, favourite);
        // -1 in the row means that no history is expected; the check below must not read the
        // timestamp of an empty optional.
        QCOMPARE(detail->watchHistory.has_value(), historyTimestamp >= 0);
        if (historyTimestamp >= 0)
            QCOMPARE(detail->watchHistory->timestamp, historyTimestamp);
        QCOMPARE(t.store->watchHistory().size(), 1); // the merge writes nothing
    }

    // Covers how lists are taken out of their envelopes and how addresses inside answers are
    // completed. The search answer has no list at all and the address fields include blanks, a
    // path without a slash and empty strings.
    void listsAndAddresses()
    {
        TestHttpServer server;
        TestClient t(server, "endpoints_lists");
        server.route("GET", "/api/tv/vod/sources",
                     Reply::json(envelope(QJsonObject{{"sources", QJsonArray{QJsonObject{{"key", "a"}}, QJsonObject{{"key", "b"}}}},
                                                      {"selected_key", "b"}})));
        server.route("POST", "/api/tv/vod/match",
                     Reply::json(envelope(QJsonObject{{"matches", QJsonArray{QJsonObject{{"source_key", "a"}, {"vod_id", 3}}}}})));
        server.route("POST", "/api/tv/vod/search", Reply::json(envelope(QJsonObject{{"page", 1}})));
        server.route("POST", "/api/tv/vod/parse",
                     Reply::json(envelope(QJsonObject{{"play_url", " /play/1.m3u8 "}, {"proxy_url", ""}})));
        server.route("GET", "/api/tv/app/version",
                     Reply::json(envelope(QJsonObject{{"apk_url", "files/app.dmg"}, {"download_url", ""}})));

        const Result<QList<VodSourceInfo>> sources = QCoro::waitFor(t.client->getVodSources());
        QCOMPARE(sources->size(), 2);
        // "b" is the selected key but stays second: the list keeps the server's order.
        QCOMPARE(sources->at(1).key, QString("b"));
        const Result<QList<VodMatchResult>> matches = QCoro::waitFor(t.client->matchVod(titleCard(1, "", "t"), MatchMode::Cached));
        // value(0) gives a default-constructed match when the list is empty, so that case fails
        // the comparison instead of reading out of range.
        QCOMPARE(matches->value(0).vodId, qint64(3));
        const Result<QList<VodDramaItem>> found = QCoro::waitFor(t.client->searchVodBySource("a", "k", 1, 20));
        QVERIFY(found.ok());
        // A successful answer without a "list" field counts as no results, not as an error.
        QVERIFY(found->isEmpty());
        const Result<VodParseData> parsed = QCoro::waitFor(t.client->parseVod("a", "u"));
        QCOMPARE(parsed->playUrl, server.baseUrl("/play/1.m3u8"));
        // An empty address stays empty. Were it joined to the server address, it would look like
        // something that can be opened.
        QCOMPARE(parsed->proxyUrl, QString());
        const Result<AppUpdateInfo> version = QCoro::waitFor(t.client->getAppVersion("mac"));
        QCOMPARE(version->apkUrl, server.baseUrl("/files/app.dmg"));
        QCOMPARE(version->downloadUrl, QString());
    }

    // A run asks each item of a site once (by site and id text, whatever the name), and takes
    // only an answer that lists episodes: an empty list and a failed call give nothing.
    void sourceFinderAsksEachItemOnce()
    {
        TestHttpServer server;
        TestClient t(server, "endpoints_finder");
        server.route("POST", "/api/tv/vod/detail", [](const Request &r) {
            const QJsonObject body = bodyOf(r);
            const QString id = body.value("vod_id").toString();
            if (id == "3")
                return Reply::json(R"({"code":500,"msg":"站点故障"})", 500);
            QJsonArray episodes;
            if (id == "1" || id == "01")
                episodes.append(QJsonObject{{"name", "第1集"}, {"url", "https://cdn.example/" + id + ".m3u8"}});
            // "01" becomes the number 1 here, so the answers for "1" and "01" carry the same
            // vod_id. Only the id text of the request keeps the two items apart.
            return Reply::json(envelope(QJsonObject{{"vod_id", id.toLongLong()}, {"name", body.value("vod_name")},
                                                    {"episodes", episodes}}));
        });

        // Whether an ask gives a detail depends on its place in the list: a repeated item gives
        // nothing even if its first ask succeeded.
        struct Ask {
            VodItemRef item;
            bool playable;
        };
        const QList<Ask> asks{
            {{"a", "1", "甲"}, true},
            {{"a", "1", "另一个名字"}, false}, // asked already: no request
            {{"a", "01", "甲"}, true},         // another id text is another item
            {{"a", "2", "乙"}, false},         // no episodes
            {{"a", "3", "丙"}, false},         // the call fails
            {{"a", "3", "丙"}, false},         // a failed item is not asked again
            {{"b", "1", "甲"}, true},          // the same id on another site
        };
        // One finder serves the whole loop, because its memory of the items already asked is what
        // is being tested.
        quorlin::source::SourceFinder finder(t.client.get());
        for (const Ask &ask : asks) {
            const std::optional<VodDetailData> got = QCoro::waitFor(finder.playable(ask.item));
            QVERIFY2(got.has_value() == ask.playable, qPrintable(ask.item.key()));
            if (got)
                QCOMPARE(got->episodes.size(), 1);
        }

        QStringList sent;
        for (const Request &r : server.requests("POST", "/api/tv/vod/detail")) {
            const QJsonObject body = bodyOf(r);
            sent << body.value("source_key").toString() + ":" + body.value("vod_id").toString() + ":"
                    + body.value("vod_name").toString();
        }
        // Seven asks make five requests, in the order of the asks: the repeats of a:1 and a:3 are
        // missing, and a:1 went out under the name of its first ask.
        QCOMPARE(sent, (QStringList{"a:1:甲", "a:01:甲", "a:2:乙", "a:3:丙", "b:1:甲"}));

        // The one-item form asks every time.
        const VodItemRef again{"a", "1", "甲"};
        QVERIFY(QCoro::waitFor(quorlin::source::playableDetail(t.client.get(), again)).has_value());
        // Five requests from the finder and one from playableDetail(), which asked for a:1
        // although the finder had done so before.
        QCOMPARE(server.requests("POST", "/api/tv/vod/detail").size(), 6);
    }

    void resolveURL_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Written without the trailing slash that resolveURL() below puts in the stored address,
        // so the expected values also show that joining leaves exactly one slash.
        const QString base = "https://srv.example:8443/root";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "  \n" << "";
        QTest::newRow("absolute trimmed") << "  https://cdn.example/a.m3u8 " << "https://cdn.example/a.m3u8";
        QTest::newRow("http") << "http://x/y" << "http://x/y";
        QTest::newRow("scheme relative") << "//cdn.example/v" << "https://cdn.example/v";
        QTest::newRow("rooted") << "/p/1" << base + "/p/1";
        QTest::newRow("relative") << "p/1" << base + "/p/1";
        // The scheme is recognised in lower case only, so this input is treated as a path and
        // appended to the base.
        QTest::newRow("capital scheme is relative") << "HTTPS://x" << base + "/HTTPS://x";
    }

    void resolveURL()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        TestHttpServer server;
        TestClient t(server, "endpoints_resolve");
        t.store->setServerURL("https://srv.example:8443/root/");
        QCOMPARE(t.client->resolveURL(input), expected);
    }

    // The server address is read when a call starts: changing it redirects later calls and leaves
    // the one under way alone.
    void addressReadPerRequest()
    {
        TestHttpServer first;
        TestHttpServer second;
        first.route("GET", "/api/tv/channels", Reply::json(envelope(QJsonObject())).delay(300));
        second.route("GET", "/api/tv/channels", Reply::json(envelope(QJsonObject())));
        TestClient t(first, "endpoints_address");
        QCoro::Task<Result<ChannelsData>> under = t.client->getChannels();
        // Makes sure the first call has reached its server before the address changes; the 300 ms
        // delay of the answer keeps it open during the second call.
        QVERIFY(first.waitForRequests(1));
        t.store->setServerURL(second.baseUrl());
        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QVERIFY(QCoro::waitFor(std::move(under)).ok());
        QCOMPARE(first.requestCount(), 1);
        QCOMPARE(second.requestCount(), 1);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The .moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ClientEndpointsTest)
#include "tst_client_endpoints.moc"
