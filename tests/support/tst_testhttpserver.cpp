// The test server itself: routing, the request log, keep-alive, ranges and scripted failures.
#include "TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>

using namespace quorlin::test;

namespace {

// One parsed response. head keeps the status line and headers without the blank line that ends
// them, and status is 0 when the status line holds no number.
struct RawResponse {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Reads one response (Content-Length framed) from a blocking socket; bytes of a following
// response stay in the socket's own buffer for the next call.
QByteArray pending;
// Each pass first tries to cut one whole response out of pending and only then waits for more
// bytes. Since pending outlives the call, two pipelined responses that arrive together are
// returned by two calls. It also means the calls must stay with one socket: leftover bytes would
// be taken as the start of another socket's response.
bool readResponse(QTcpSocket &socket, RawResponse &out, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            out.head = pending.left(headEnd);
            // "HTTP/1.1 200 OK" split at spaces gives "200" at index 1. value() yields an empty
            // array for a malformed line, so the status becomes 0 instead of an index assertion.
            out.status = out.head.split(' ').value(1).toInt();
            qint64 length = 0;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes from the number. Without a Content-Length the length stays 0 and the body
            // comes back empty.
            for (const QByteArray &line : out.head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank-line separator. With headEnd at 80 and a length of 2, at least 86
            // bytes must be there, and exactly 86 are removed so that the next response starts at
            // offset 0.
            if (pending.size() >= headEnd + 4 + length) {
                out.body = pending.mid(headEnd + 4, length);
                pending.remove(0, headEnd + 4 + length);
                return true;
            }
        }
        // Checked after the parse attempt, so a response already complete in pending is returned
        // even when the time is up.
        if (timer.elapsed() > timeoutMs)
            return false;
        // waitForReadyRead() waits for new data only, so bytes the socket already buffered are
        // looked for first. The 100 ms slices let the loop get back to its own time limit.
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(100))
            pending += socket.readAll();
    }
}

// Runs one GET to its end by spinning the event loop and returns whatever body arrived, also after
// a failure. The optional outputs tell the cases apart; status is 0 when no status line was
// received.
QByteArray get(QNetworkAccessManager &nam, const QUrl &url, QNetworkReply::NetworkError *error = nullptr,
               int *status = nullptr, int idleTimeoutMs = 5000)
{
    QNetworkRequest request(url);
    // Counts time without any transfer, not the whole request, so a slow body that keeps moving is
    // not aborted. When it strikes, the reply finishes with OperationCanceledError.
    request.setTransferTimeout(idleTimeoutMs);
    QNetworkReply *reply = nam.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(10000);
    if (error)
        *error = reply->error();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace

// Each slot starts a server of its own on a free port, so no route, log entry or connection number
// carries over. The blocking sockets work here because the server answers from another thread.
class TestHttpServerTest : public QObject {
    Q_OBJECT

private slots:
    void routesQueueAndLog()
    {
        TestHttpServer server;
        QVERIFY(server.isListening());
        QVERIFY(server.port() != 0);
        server.route("GET", "/a", Reply::json(R"({"code":0})"));
        // Shares its key with the route above, so the first GET gets 500 and "first" and the
        // second falls through to the route. The first request carries a query, which shows that
        // the query plays no part in the match.
        server.enqueue("GET", "/a", Reply::json("first", 500));
        // Asks for "x-tag" while the client sends "X-Tag", so the echoed body also covers the
        // case-insensitive header lookup.
        server.route("POST", "/echo", [](const Request &r) { return Reply::text(r.body + '|' + r.header("x-tag")); });

        QNetworkAccessManager nam;
        int status = 0;
        QCOMPARE(get(nam, server.url("/a?q=C%2B%2B&x=1"), nullptr, &status), QByteArray("first"));
        QCOMPARE(status, 500);
        QCOMPARE(get(nam, server.url("/a"), nullptr, &status), QByteArray(R"({"code":0})"));
        QCOMPARE(status, 200);
        get(nam, server.url("/nothing"), nullptr, &status);
        QCOMPARE(status, 404);

        QNetworkRequest post(server.url("/echo"));
        post.setRawHeader("X-Tag", "t1");
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = nam.post(post, QByteArray("{\"k\":1}"));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->readAll(), QByteArray("{\"k\":1}|t1"));
        reply->deleteLater();

        const QList<Request> log = server.requests();
        // Two requests for /a, one for /nothing and one for /echo: a request that ended in 404 is
        // logged like the others.
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[0].method, QByteArray("GET"));
        QCOMPARE(log[0].target, QByteArray("/a?q=C%2B%2B&x=1"));
        QCOMPARE(log[0].path, QByteArray("/a"));
        QCOMPARE(log[0].queryValue("q"), QString("C++"));
        QVERIFY(log[0].hasQueryItem("x"));
        QVERIFY(!log[0].hasQueryItem("y"));
        QCOMPARE(log[3].body, QByteArray("{\"k\":1}"));
        QCOMPARE(log[3].header("content-type"), QByteArray("application/json"));
        QCOMPARE(server.requests("POST", "/echo").size(), 1);
        // QNetworkAccessManager keeps the connection: every request arrived on one.
        QCOMPARE(server.connectionCount(), 1);
        server.clearRequests();
        QCOMPARE(server.requestCount(), 0);
    }

    void keepAliveAndPipelining()
    {
        TestHttpServer server;
        server.route("GET", "/x", Reply::text("xx"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(3000));
        // Two requests in one write: both answered in order on the same connection.
        socket.write("GET /x HTTP/1.1\r\nHost: a\r\n\r\nGET /y HTTP/1.1\r\nHost: a\r\n\r\n");
        // The first call may pull both answers off the socket; the second then finds its answer in
        // pending without reading again.
        RawResponse first, second;
        QVERIFY(readResponse(socket, first));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, QByteArray("xx"));
        QVERIFY(first.head.contains("Connection: keep-alive"));
        QVERIFY(readResponse(socket, second));
        QCOMPARE(second.status, 404);
        // "Connection: close" from the client closes after the answer.
        socket.write("GET /x HTTP/1.1\r\nConnection: close\r\n\r\n");
        RawResponse third;
        QVERIFY(readResponse(socket, third));
        QVERIFY(third.head.contains("Connection: close"));
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState || !socket.waitForReadyRead(100), 3000);
        QCOMPARE(server.connectionCount(), 1);
        // Index 2 is the third request, and connection numbers start at 1. value() gives a default
        // Request with connection 0 if the entry is absent, so the comparison fails instead of the
        // program aborting.
        QCOMPARE(server.requests().value(2).connection, 1);
    }

    // Positions in the ten-byte file run from 0 to 9 and both ends of a range are inclusive, so
    // "bytes=2-4" is three bytes. A start of 10 is the first position outside the file, hence 416
    // rather than a clipped range.
    void ranges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("none") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("closed") << QByteArray("bytes=2-4") << 206 << QByteArray("234") << QByteArray("bytes 2-4/10");
        QTest::newRow("open end") << QByteArray("bytes=7-") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix") << QByteArray("bytes=-2") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
        QTest::newRow("end clipped") << QByteArray("bytes=8-100") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
        QTest::newRow("past end") << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
    }

    void ranges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        const QString dir = QStringLiteral(QUORLIN_TEST_TMP "/testhttpserver-ranges");
        QDir().mkpath(dir);
        QFile file(dir + "/clip.mp4");
        // The slot runs once per data row. WriteOnly truncates, so each row starts from the same
        // ten bytes.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
        // Closing flushes the bytes to disk before the server opens the file by its path.
        file.close();

        TestHttpServer server;
        server.serveFiles("/media/", dir);
        QNetworkAccessManager nam;
        QNetworkRequest request(server.url("/media/clip.mp4"));
        // The empty value of the "none" row means no Range header at all, which asks for the whole
        // file with status 200.
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        QNetworkReply *reply = nam.get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        // rawHeader() is empty for an absent header, so the "none" row also checks that a plain
        // 200 has no Content-Range.
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        if (status != 416) {
            QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
            QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("video/mp4"));
        }
        reply->deleteLater();
    }

    void scriptedFailures()
    {
        TestHttpServer server;
        server.route("GET", "/never", Reply::neverAnswer());
        server.route("GET", "/close", Reply::close());
        server.route("GET", "/slow", Reply::text("abcdef").trickle(2, 60));
        server.route("GET", "/late", Reply::text("late").delay(150));
        QNetworkAccessManager nam;

        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        get(nam, server.url("/never"), &error, nullptr, 300);
        QCOMPARE(error, QNetworkReply::OperationCanceledError); // idle time-out
        get(nam, server.url("/close"), &error);
        QCOMPARE(error, QNetworkReply::RemoteHostClosedError);

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(get(nam, server.url("/slow"), &error), QByteArray("abcdef"));
        QCOMPARE(error, QNetworkReply::NoError);
        // The two pauses of 60 ms add up to 120 ms; the bound sits lower to allow for timer
        // inaccuracy.
        QVERIFY(timer.elapsed() >= 100); // three chunks, two pauses
        timer.restart();
        QCOMPARE(get(nam, server.url("/late")), QByteArray("late"));
        QVERIFY(timer.elapsed() >= 140);
        // The count is a minimum over the whole log, with one path each for /never, /close, /slow
        // and /late.
        QVERIFY(server.waitForRequests(4, 1000));
    }

    // A body cut after some bytes (then the server gone: refused until it comes back on the
    // same port), and a body that stalls with the connection left open.
    void cutStalledAndGoneAway()
    {
        TestHttpServer server;
        server.route("GET", "/cut", Reply::text("0123456789").cutAfter(4).thenGoAway());
        server.route("GET", "/stall", Reply::text("0123456789").stallAfter(3));
        server.route("GET", "/ok", Reply::text("ok"));
        // Kept for the connection attempts made while the server is away, and to check that it
        // returns on the same port.
        const quint16 port = server.port();
        // Connects and sends one request without reading the answer, so the caller can watch the
        // raw bytes and the socket state.
        auto ask = [&](QTcpSocket &socket, const QByteArray &path) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (!socket.waitForConnected(3000))
                return false;
            socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
            return socket.waitForBytesWritten(3000);
        };

        QTcpSocket stalled;
        QVERIFY(ask(stalled, "/stall"));
        QByteArray got;
        // readAll() returns only what is new, so each try appends to got. The match needs the end
        // of the headers followed directly by the first three body bytes.
        QTRY_VERIFY_WITH_TIMEOUT((got += stalled.readAll()).endsWith("\r\n\r\n012"), 3000);
        QVERIFY(got.contains("Content-Length: 10"));
        // Silence alone could also mean a closed connection, so the state is checked next: a stall
        // is no data on a socket that is still connected.
        QVERIFY(!stalled.waitForReadyRead(300));
        QCOMPARE(stalled.state(), QAbstractSocket::ConnectedState);

        // The stalled socket stays open on purpose: it is the second connection that must break
        // when this request takes the server away.
        QTcpSocket cut;
        QVERIFY(ask(cut, "/cut"));
        got.clear();
        QTRY_VERIFY_WITH_TIMEOUT((got += cut.readAll(), cut.state() == QAbstractSocket::UnconnectedState), 3000);
        // Picks up bytes that came in between the last read and the state check of the loop above.
        got += cut.readAll();
        QVERIFY2(got.endsWith("\r\n\r\n0123"), got.constData());
        QVERIFY(server.isAway());
        // Gone: the stalled connection broke off too, and the address refuses.
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QAbstractSocket::UnconnectedState, 3000);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!refused.waitForConnected(3000));
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);

        QVERIFY(server.comeBack());
        QVERIFY(!server.isAway());
        QCOMPARE(server.port(), port);
        QNetworkAccessManager nam;
        // The route registered before the server went away still answers, so coming back needs no
        // new setup.
        QCOMPARE(get(nam, server.url("/ok")), QByteArray("ok"));
    }

    // A held answer waits for release() however long the test takes; a newer request is
    // answered meanwhile; released names stay open until hold() closes them again.
    void heldAnswers()
    {
        TestHttpServer server;
        // One route serves both films and decides per request whether to hold, so film b can
        // overtake film a on the same path.
        server.route("GET", "/film", [](const Request &r) {
            Reply reply = Reply::json("film " + r.queryValue("id").toUtf8());
            if (r.queryValue("id") == "a")
                reply.held("film-a");
            return reply;
        });
        QNetworkAccessManager nam;
        QNetworkReply *old = nam.get(QNetworkRequest(server.url("/film?id=a")));
        QSignalSpy oldDone(old, &QNetworkReply::finished);
        // Spinning the event loop here is also what lets the client send the request made above.
        QVERIFY(server.waitForHeld("film-a"));
        QCOMPARE(server.heldCount("film-a"), 1);
        QCOMPARE(server.heldCount("film-b"), 0);

        QCOMPARE(get(nam, server.url("/film?id=b")), QByteArray("film b"));
        // Gives a wrongly sent answer time to reach the client; without the pause the zero count
        // would prove little.
        QTest::qWait(300);
        QCOMPARE(oldDone.count(), 0);

        server.release("film-a");
        // QSignalSpy::wait() sees only a new emission, so a signal that already came must be found
        // through the count.
        QVERIFY(oldDone.count() == 1 || oldDone.wait(5000));
        QCOMPARE(old->error(), QNetworkReply::NoError);
        QCOMPARE(old->readAll(), QByteArray("film a"));
        old->deleteLater();
        QCOMPARE(server.heldCount("film-a"), 0);

        // Open: answered at once.
        QCOMPARE(get(nam, server.url("/film?id=a")), QByteArray("film a"));
        // Closed again: the next one waits; a held answer keeps its delay for after release.
        server.hold("film-a");
        server.route("GET", "/late", Reply::text("late").delay(100).held("late"));
        QNetworkReply *again = nam.get(QNetworkRequest(server.url("/film?id=a")));
        QNetworkReply *late = nam.get(QNetworkRequest(server.url("/late")));
        QSignalSpy againDone(again, &QNetworkReply::finished);
        QSignalSpy lateDone(late, &QNetworkReply::finished);
        QVERIFY(server.waitForHeld("film-a"));
        QVERIFY(server.waitForHeld("late"));
        // The four are film a, film b, film a while the name was open, and the one now held. /late
        // is not counted because its path differs. The next line waits 50 ms for a fifth that must
        // not come.
        QVERIFY(server.waitForRequests("GET", "/film", 4));
        QVERIFY(!server.waitForRequests("GET", "/film", 5, 50));
        QCOMPARE(againDone.count(), 0);
        server.release("late");
        QVERIFY(lateDone.wait(5000));
        QCOMPARE(late->readAll(), QByteArray("late"));
        // Names are independent: releasing "late" leaves the answer under "film-a" waiting.
        QCOMPARE(againDone.count(), 0);
        server.release("film-a");
        QVERIFY(againDone.count() == 1 || againDone.wait(5000));
        QCOMPARE(again->readAll(), QByteArray("film a"));
        again->deleteLater();
        late->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestHttpServerTest)
#include "tst_testhttpserver.moc"
