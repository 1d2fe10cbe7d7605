// The client's resource-site searches going out all at once, each on a connection of its own,
// and the cancel scopes that end the calls of a superseded flow or of a screen that is gone.
// Every race is made deterministic with held answers of the 127.0.0.1 test server.
#include "QuorlinClientCore.h"
#include "ClientTestSupport.h"
#include "TestStore.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QtTest>

#include <functional>
#include <vector>

using namespace quorlin::test;
using namespace std::chrono_literals;

namespace {

// One item per site, named after the site, so each answer can be told from the others.
Reply siteAnswer(const Request &r)
{
    const QByteArray key = bodyOf(r).value("source_key").toString().toUtf8();
    return Reply::json(envelope(R"({"list":[{"id":1,"name":")" + key + R"("}]})"));
}

QSet<int> connectionsOf(const QList<Request> &requests)
{
    QSet<int> serials;
    for (const Request &r : requests)
        serials.insert(r.connection);
    return serials;
}

bool isCancelled(const QuorlinError &error)
{
    return error.isTransport() && error.networkError() == QNetworkReply::OperationCanceledError;
}

// Runs the event loop until every task is ready (or timeoutMs passed). The client's own time
// limits are far longer in these tests, so a call that ends in time ended for another reason.
template <typename T>
bool waitAll(std::vector<QCoro::Task<T>> &tasks, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool ready = true;
        for (const auto &task : tasks)
            ready = ready && task.isReady();
        if (ready)
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

using SiteTasks = std::vector<QCoro::Task<Result<QList<VodDramaItem>>>>;
using SiteResults = std::vector<Result<QList<VodDramaItem>>>;

// The results of tasks that are all ready.
SiteResults resultsOf(SiteTasks &tasks)
{
    SiteResults results;
    for (auto &task : tasks)
        results.push_back(QCoro::waitFor(std::move(task)));
    return results;
}

SiteTasks searchSites(QuorlinClient &client, const QString &keyword, int count, CancelToken cancel = {})
{
    SiteTasks tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(client.searchVodBySource(QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0')), keyword, 1,
                                                 20, cancel));
    return tasks;
}

// The screen calls, each giving whether it ended as cancelled. Plain functions, with the
// arguments in named variables, not temporaries inside the co_await expression.
QCoro::Task<bool> searchVodBySourceCancelled(QuorlinClient &c, CancelToken k)
{
    const Result<QList<VodDramaItem>> r = co_await c.searchVodBySource(QStringLiteral("a"), QStringLiteral("k"), 1, 20, k);
    co_return isCancelled(r.error());
}

QCoro::Task<bool> searchFilmsCancelled(QuorlinClient &c, CancelToken k)
{
    const Result<FilmPageData> r = co_await c.searchFilms(QStringLiteral("k"), 1, 36, k);
    co_return isCancelled(r.error());
}

QCoro::Task<bool> getFilmsCancelled(QuorlinClient &c, CancelToken k)
{
    FilmQuery query;
    query.channel = QStringLiteral("tv");
    const Result<FilmPageData> r = co_await c.getFilms(query, 1, 25, k);
    co_return isCancelled(r.error());
}

QCoro::Task<bool> getFilmDetailCancelled(QuorlinClient &c, CancelToken k)
{
    const Result<FilmDetailData> r = co_await c.getFilmDetail(titleCard(7, QString(), QString()), k);
    co_return isCancelled(r.error());
}

QCoro::Task<bool> getVodDetailCancelled(QuorlinClient &c, CancelToken k)
{
    const VodItemRef item{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("n")};
    const Result<VodDetailData> r = co_await c.getVodDetail(item, k);
    co_return isCancelled(r.error());
}

} // namespace

class ClientFanOutTest : public QObject {
    Q_OBJECT

private slots:
    void everySiteHasItsOwnConnection()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::json(envelope(R"({"channels":[]})")));
        server.route("POST", "/api/tv/vod/search", [](const Request &r) { return siteAnswer(r).held("sites"); });
        TestClient t(server, "fanout_connections");
        // A call of the client's own manager first: its connection outlives the search.
        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        const int ownConnection = server.requests("GET", "/api/tv/channels").first().connection;

        constexpr int sites = 16;
        SiteTasks tasks = searchSites(*t.client, QStringLiteral("长夜"), sites);
        // Every site's request arrives while none has been answered: none waits for a
        // connection another site holds.
        QVERIFY2(server.waitForHeld("sites", sites, 10000), qPrintable(QString::number(server.heldCount("sites"))));
        const QList<Request> searches = server.requests("POST", "/api/tv/vod/search");
        QCOMPARE(searches.size(), sites);
        const QSet<int> laneConnections = connectionsOf(searches);
        QCOMPARE(laneConnections.size(), sites);
        QVERIFY(!laneConnections.contains(ownConnection));
        QSet<QString> keys;
        for (const Request &r : searches) {
            keys.insert(bodyOf(r).value("source_key").toString());
            // The lane's requests are built like every other request of the client.
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            QCOMPARE(r.header("User-Agent"), QByteArray(QuorlinClient::userAgent));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        }
        QCOMPARE(keys.size(), sites);

        server.release("sites");
        QVERIFY(waitAll(tasks));
        const SiteResults results = resultsOf(tasks);
        for (int i = 0; i < sites; ++i) {
            const Result<QList<VodDramaItem>> &found = results[i];
            QVERIFY2(found.ok(), qPrintable(found.error().description()));
            QCOMPARE(found->size(), 1);
            QCOMPARE(found->first().name, QStringLiteral("site%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        // Once no search is left, the lane's connections are closed; the client's own stays.
        QVERIFY(server.waitForClosed(laneConnections));
        QVERIFY(!server.closedConnections().contains(ownConnection));
        QTRY_COMPARE(t.client->fanOutLane().managerCount(), 0);
        // The client's own manager, sharing its cookie jar with the lane's, carries on.
        QVERIFY(QCoro::waitFor(t.client->getChannels()).ok());
        QCOMPARE(server.requests("GET", "/api/tv/channels").last().connection, ownConnection);

        // The next search opens connections again and still reaches every site at once.
        server.hold("sites");
        server.clearRequests();
        SiteTasks again = searchSites(*t.client, QStringLiteral("星河"), sites);
        QVERIFY(server.waitForHeld("sites", sites, 10000));
        QCOMPARE(connectionsOf(server.requests("POST", "/api/tv/vod/search")).size(), sites);
        server.release("sites");
        QVERIFY(waitAll(again));
        for (const auto &found : resultsOf(again))
            QVERIFY(found.ok());
    }

    void supersededSearchesEnd()
    {
        TestHttpServer server;
        // The first search's answers never come on their own; the second's come at once.
        server.route("POST", "/api/tv/vod/search", [](const Request &r) {
            return bodyOf(r).value("keyword").toString() == QLatin1String("old") ? siteAnswer(r).held("old")
                                                                                  : siteAnswer(r);
        });
        TestClient t(server, "fanout_superseded");
        t.client->setTimeouts({60s, 60s, 60s});
        CancelScope scope;
        constexpr int sites = 12;
        SiteTasks old = searchSites(*t.client, QStringLiteral("old"), sites, scope);
        QVERIFY(server.waitForHeld("old", sites, 10000));
        const QSet<int> oldConnections = connectionsOf(server.requests("POST", "/api/tv/vod/search"));
        QCOMPARE(oldConnections.size(), sites);

        scope.renew(); // a new search supersedes the first
        SiteTasks fresh = searchSites(*t.client, QStringLiteral("new"), sites, scope);
        QVERIFY(waitAll(fresh));
        QCOMPARE(server.heldCount("old"), sites); // nothing of the first search was answered
        QCOMPARE(server.requests("POST", "/api/tv/vod/search").size(), 2 * sites);
        for (const auto &found : resultsOf(fresh))
            QVERIFY2(found.ok(), qPrintable(found.error().description()));
        // The superseded calls end as cancelled without their answers, and their
        // connections are closed.
        QVERIFY(waitAll(old));
        for (const auto &found : resultsOf(old))
            QVERIFY2(isCancelled(found.error()), qPrintable(found.error().description()));
        QVERIFY(server.waitForClosed(oldConnections));
    }

    void cancelEndsEveryScreenCall_data()
    {
        using Start = std::function<QCoro::Task<bool>(QuorlinClient &, CancelToken)>;
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Start>("start");
        // Each start gives whether its call ended as cancelled.
        QTest::newRow("searchVodBySource") << QByteArray("POST") << QByteArray("/api/tv/vod/search")
                                           << Start(&searchVodBySourceCancelled);
        QTest::newRow("searchFilms") << QByteArray("GET") << QByteArray("/api/tv/search") << Start(&searchFilmsCancelled);
        QTest::newRow("getFilms") << QByteArray("GET") << QByteArray("/api/tv/films") << Start(&getFilmsCancelled);
        QTest::newRow("getFilmDetail") << QByteArray("GET") << QByteArray("/api/tv/film/7")
                                       << Start(&getFilmDetailCancelled);
        QTest::newRow("getVodDetail") << QByteArray("POST") << QByteArray("/api/tv/vod/detail")
                                      << Start(&getVodDetailCancelled);
    }

    void cancelEndsEveryScreenCall()
    {
        using Start = std::function<QCoro::Task<bool>(QuorlinClient &, CancelToken)>;
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(Start, start);
        TestHttpServer server;
        server.route(method, path, Reply::json(envelope("{}")).held("call"));
        TestClient t(server, "fanout_cancel");
        t.client->setTimeouts({60s, 60s, 60s});

        // The screen goes away while its call waits for the answer.
        std::optional<QCoro::Task<bool>> call;
        {
            CancelScope screen;
            call.emplace(start(*t.client, screen));
            QVERIFY(server.waitForHeld("call"));
        }
        // Not ended inside the scope's destruction (a screen being destroyed resumes no flow)...
        QVERIFY(!call->isReady());
        // ... but on the next turns of the event loop, with its connection closed.
        std::vector<QCoro::Task<bool>> ended;
        ended.push_back(std::move(*call));
        QVERIFY(waitAll(ended, 5000));
        QVERIFY(QCoro::waitFor(std::move(ended[0])));
        QVERIFY(server.waitForClosed(connectionsOf(server.requests(method, path))));

        // A call handed a scope already cancelled sends nothing.
        CancelScope done;
        done.cancel();
        ended.clear();
        ended.push_back(start(*t.client, done));
        QVERIFY(waitAll(ended, 5000));
        QVERIFY(QCoro::waitFor(std::move(ended[0])));
        QCOMPARE(server.requests(method, path).size(), 1);

        // After renew() the scope's calls run normally.
        server.release("call");
        done.renew();
        ended.clear();
        ended.push_back(start(*t.client, done));
        QVERIFY(waitAll(ended, 5000));
        QVERIFY(!QCoro::waitFor(std::move(ended[0])));
        QCOMPARE(server.requests(method, path).size(), 2);
    }
};

QTEST_GUILESS_MAIN(ClientFanOutTest)
#include "tst_client_fanout.moc"
