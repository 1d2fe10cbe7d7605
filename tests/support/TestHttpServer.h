#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests. It runs in a thread of its own, so a test
// can block on (or spin an event loop for) the client under test while the server answers.
//
//   quorlin::test::TestHttpServer server;            // listens on a free port at once
//   server.route("GET", "/api/tv/home", Reply::json(R"({"code":0,"data":{}})"));
//   server.route("POST", "/api/tv/vod/parse", [](const Request &r) { return Reply::json(...); });
//   server.enqueue("GET", "/api/tv/favorites", Reply::status(500));   // one-shot, used first
//   server.serveFiles("/media/", dir);               // GET/HEAD with Range (206) support
//   ... drive the client ...
//   QVERIFY(server.waitForRequests(3, 5000));
//   const QList<Request> log = server.requests();    // every request, in arrival order
//
// Routes match on method and path (the target without its query). A route whose path holds
// "?" matches the whole raw target instead. One-shot answers (enqueue) are used before the
// route of the same key, first in, first out. A request nothing matches gets 404 with an
// envelope {"code":404,"msg":"no route"}.
//
// Answers can be scripted beyond status, headers and body: a delay before anything is sent,
// a trickled body (a few bytes at a time), no answer at all (the connection stays open), a
// closed connection (before anything, or after the headers and part of the body), a body that
// stops after some bytes with the connection left open, and a server that goes away (every
// connection closed, the address refusing connections) until it comes back.
// Connections are kept alive unless the request or the reply says "Connection: close".
//
// Held answers make races deterministic: an answer marked held("film-a") is not sent when
// its request arrives; it waits until the test calls release("film-a") (any delay or trickle
// of the answer starts then). waitForHeld() tells the test the request has arrived and is
// waiting. After release() the name stays open (later answers under it go out at once) until
// hold() closes it again.
//
//   server.route("GET", "/api/tv/vod/detail", Reply::json(old).held("film-a"));
//   ... start the request ...
//   QVERIFY(server.waitForHeld("film-a"));     // arrived, still unanswered
//   ... let a newer request finish ...
//   server.release("film-a");                  // the old answer now arrives late
//
// All methods are thread-safe; handlers run on the server's thread.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace quorlin::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QByteArray target;   // raw request target as sent, e.g. "/api/tv/search?q=C%2B%2B&page=1"
    QByteArray path;     // the target before "?" (still percent-encoded)
    HeaderList headers;  // in the order received, names as sent
    QByteArray body;
    int connection = 0;  // serial number of the TCP connection that carried it (1, 2, ...)

    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The decoded query (QUrlQuery over the raw query; values via queryValue()).
    QUrlQuery query() const;
    // One query value, fully percent-decoded ("%2B" -> "+", "+" stays "+").
    QString queryValue(const QString &name) const;
    bool hasQueryItem(const QString &name) const;
};

struct Reply {
    enum class Mode {
        Normal,        // send status, headers and body
        NeverAnswer,   // read the request, send nothing, keep the connection open
        Close,         // close the connection without sending anything
        CloseMidBody,  // send headers (full Content-Length) and half the body, then close
        StallMidBody,  // send headers (full Content-Length) and part of the body, then nothing
    };
    int status = 200;
    HeaderList headers;     // Content-Length and Connection are added unless given here; a
                            // Transfer-Encoding given here sends no Content-Length (the body
                            // is then sent as given, already in that coding)
    QByteArray body;
    int delayMs = 0;        // wait this long before sending anything
    int trickleBytes = 0;   // > 0: send the body this many bytes at a time ...
    int trickleIntervalMs = 0; // ... with this pause between chunks
    Mode mode = Mode::Normal;
    QByteArray holdName;    // non-empty: wait for TestHttpServer::release(holdName)
    qint64 cutBytes = -1;   // CloseMidBody / StallMidBody: body bytes sent first (-1: half)
    bool goAwayAfter = false; // after the cut the server goes away (TestHttpServer::goAway)

    static Reply json(const QByteArray &body, int status = 200);
    static Reply text(const QByteArray &body, int status = 200,
                      const QByteArray &contentType = "text/plain; charset=utf-8");
    static Reply withStatus(int status);   // empty body
    static Reply neverAnswer();
    static Reply close();
    static Reply redirect(int status, const QByteArray &location);
    // What serveFiles answers for the file at path (206 for a Range request), for a handler
    // that shapes a file's answer further.
    static Reply file(const Request &request, const QString &path);

    Reply &header(const QByteArray &name, const QByteArray &value);
    Reply &delay(int ms);
    Reply &trickle(int bytes, int intervalMs);
    Reply &held(const QByteArray &name);
    // The connection breaks after that many bytes of the body (CloseMidBody) ...
    Reply &cutAfter(qint64 bytes);
    // ... or goes silent after them, left open (StallMidBody).
    Reply &stallAfter(qint64 bytes);
    // The cut also takes the server away: every connection closes and the address refuses
    // connections from then on, as when a server goes down mid-stream.
    Reply &thenGoAway();
};

using Handler = std::function<Reply(const Request &)>;

// A certificate and key that a server speaks TLS with.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    bool isNull() const { return certificate.isNull() || key.isNull(); }
    // A self-signed certificate for 127.0.0.1, made in dir with the openssl tool; null when
    // the tool is missing or fails. A client trusts it once it is added to its CA list.
    static TlsIdentity loopback(const QString &dir);
};

class TestHttpServer {
public:
    // Listens on 127.0.0.1:port (0: a free port) at once; check isListening().
    explicit TestHttpServer(quint16 port = 0);
    // The same server speaking https with that identity; baseUrl() then starts "https://".
    explicit TestHttpServer(const TlsIdentity &tls, quint16 port = 0);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (or "https://...") followed by path (which should start with "/" when given).
    QString baseUrl(const QString &path = {}) const;
    QUrl url(const QString &path = {}) const;

    void route(const QByteArray &method, const QByteArray &path, const Reply &reply);
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void enqueue(const QByteArray &method, const QByteArray &path, const Reply &reply);
    // Answers every request nothing else matched (instead of the 404).
    void setFallback(Handler handler);
    // Serves files of dir below the path prefix (e.g. "/media/"), GET and HEAD, with
    // "Accept-Ranges: bytes" and single Range requests (206, 416 when unsatisfiable).
    void serveFiles(const QByteArray &prefix, const QString &dir);
    // Drops every route, queued answer, fallback and served folder.
    void clearRoutes();

    QList<Request> requests() const;
    // The logged requests whose path equals path (any method when method is empty).
    QList<Request> requests(const QByteArray &method, const QByteArray &path) const;
    int requestCount() const;
    void clearRequests();
    // Spins the caller's event loop until at least count requests arrived or timeoutMs passed.
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Like waitForRequests, counting only the requests of that method (any when empty) and path.
    bool waitForRequests(const QByteArray &method, const QByteArray &path, int count, int timeoutMs = 5000) const;

    // Sends every answer held under name (in arrival order) and lets later ones go out at once.
    void release(const QByteArray &name);
    // Closes name again after release(): its later answers are held once more.
    void hold(const QByteArray &name);
    // Answers under name that arrived and still wait for release().
    int heldCount(const QByteArray &name) const;
    // Spins the caller's event loop until at least count answers wait under name.
    bool waitForHeld(const QByteArray &name, int count = 1, int timeoutMs = 5000) const;

    // Goes away as a server that went down: every open connection is closed and the port no
    // longer listens, so connecting to the address is refused. comeBack() listens on the same
    // port again (false when that port cannot be had).
    void goAway();
    bool comeBack();
    bool isAway() const;

    // Number of TCP connections accepted so far.
    int connectionCount() const;
    // Serial numbers (Request::connection) of the connections closed so far, by either side.
    QSet<int> closedConnections() const;
    // Spins the caller's event loop until every connection of serials is closed.
    bool waitForClosed(const QSet<int> &serials, int timeoutMs = 5000) const;

    struct Private;

private:
    TestHttpServer(quint16 port, const TlsIdentity &tls);
    std::unique_ptr<Private> d;
};

} // namespace quorlin::test
