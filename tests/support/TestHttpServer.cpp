/*
 * Runs a scriptable HTTP/1.1 server on the loopback address, on a thread of its own inside the
 * test process. Tests set routes, queued replies, a fallback and folders under one mutex, and the
 * server thread reads them as requests come in. A connection parses a request, logs it, gets a
 * Reply for it and carries that out: sent whole, delayed, held, trickled, cut, stalled or never
 * sent. Sockets belong to the server thread, so calls that act on them are passed there. The wait
 * methods poll the shared state while the caller's event loop runs.
 */
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QProcess>
#include <QSet>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <optional>

namespace quorlin::test {

// ---- Request / Reply helpers -------------------------------------------------------------

QByteArray Request::header(const QByteArray &name) const
{
    // Names match without regard to case and the first match wins. An absent header and an empty
    // one both come back empty; hasHeader() tells them apart.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QUrlQuery Request::query() const
{
    const int q = target.indexOf('?');
    if (q < 0)
        return {};
    return QUrlQuery(QString::fromLatin1(target.mid(q + 1)));
}

// Splits at '&' and '=' before decoding, so an encoded separator stays in the value: for
// /s?q=a%26b&flag, "q" gives "a&b" and "flag" gives an empty string, as an absent name does. A '+'
// stays a '+', and of repeated names the first counts.
QString Request::queryValue(const QString &name) const
{
    const int q = target.indexOf('?');
    if (q < 0)
        return {};
    const QList<QByteArray> items = target.mid(q + 1).split('&');
    for (const QByteArray &item : items) {
        const int eq = item.indexOf('=');
        const QByteArray key = QByteArray::fromPercentEncoding(eq < 0 ? item : item.left(eq));
        if (QString::fromUtf8(key) == name)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : item.mid(eq + 1)));
    }
    return {};
}

// Tells a name without a value from an absent one, where queryValue() is empty for both.
bool Request::hasQueryItem(const QString &name) const
{
    const int q = target.indexOf('?');
    if (q < 0)
        return false;
    const QList<QByteArray> items = target.mid(q + 1).split('&');
    for (const QByteArray &item : items) {
        const int eq = item.indexOf('=');
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(eq < 0 ? item : item.left(eq))) == name)
            return true;
    }
    return false;
}

Reply Reply::json(const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.header("Content-Type", "application/json; charset=utf-8");
    return r;
}

Reply Reply::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.header("Content-Type", contentType);
    return r;
}

Reply Reply::withStatus(int status)
{
    Reply r;
    r.status = status;
    return r;
}

Reply Reply::neverAnswer()
{
    Reply r;
    r.mode = Mode::NeverAnswer;
    return r;
}

Reply Reply::close()
{
    Reply r;
    r.mode = Mode::Close;
    return r;
}

Reply Reply::redirect(int status, const QByteArray &location)
{
    Reply r;
    r.status = status;
    r.header("Location", location);
    return r;
}

// Appends and never replaces: a name given twice goes out as two lines, in the order of the calls.
Reply &Reply::header(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

// The wait is a timer on the server thread, so other connections are answered meanwhile. For a
// held reply it starts at the release.
Reply &Reply::delay(int ms)
{
    delayMs = ms;
    return *this;
}

Reply &Reply::held(const QByteArray &name)
{
    holdName = name;
    return *this;
}

// Unless the reply sets its own length, the headers still announce the full body, so the client
// can tell that it broke off. A negative count means half the body: 1001 bytes are cut after 500.
Reply &Reply::cutAfter(qint64 bytes)
{
    mode = Mode::CloseMidBody;
    cutBytes = bytes;
    return *this;
}

// Like cutAfter(), but the connection stays open and busy, so the client waits for bytes that do
// not come.
Reply &Reply::stallAfter(qint64 bytes)
{
    mode = Mode::StallMidBody;
    cutBytes = bytes;
    return *this;
}

// Acted on only for a reply cut or stalled mid-body, after its part of the body is written. The
// whole server then goes away, not just this connection.
Reply &Reply::thenGoAway()
{
    goAwayAfter = true;
    return *this;
}

// The first piece goes out at once, then one per interval. With 0 bytes the body is sent in one
// go; cut and stalled replies ignore this setting.
Reply &Reply::trickle(int bytes, int intervalMs)
{
    trickleBytes = bytes;
    trickleIntervalMs = intervalMs;
    return *this;
}

// ---- shared state ------------------------------------------------------------------------

struct TestHttpServer::Private {
    // Guards the tables, the log, the connection records and away, which both threads use. Code
    // that holds it must not run a handler or abort a socket: both can lock it again, and a QMutex
    // is not recursive by default.
    mutable QMutex mutex;
    QHash<QByteArray, Handler> routes;
    QHash<QByteArray, QList<Reply>> queued;
    Handler fallback;
    QList<QPair<QByteArray, QString>> mounts;
    QList<Request> log;
    int connections = 0;
    QSet<int> closed; // serials of connections that ended
    QHash<QByteArray, QList<std::function<void()>>> held; // name -> sends waiting for release
    QSet<QByteArray> released;

    QThread thread;
    QObject *context = nullptr;   // lives in thread: target of cross-thread calls
    QTcpServer *server = nullptr; // lives in thread
    // Set while the constructor waits for the server thread and not changed afterwards, so it is
    // read without the lock. It stays 0 when listening failed.
    quint16 port = 0;
    bool away = false;            // goAway(): not listening, every connection closed
    TlsIdentity tls;              // null: plain http

    // Server thread only.
    void goAwayNow();

    std::optional<Reply> replyFor(const Request &request);
};

// The path may carry a query, since replyFor() looks up the full target as well as the bare path.
static QByteArray routeKey(const QByteArray &method, const QByteArray &path)
{
    return method.toUpper() + ' ' + path;
}

static QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

static QByteArray mimeFor(const QString &file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("mp4") || ext == QLatin1String("m4v")) return "video/mp4";
    if (ext == QLatin1String("m3u8")) return "application/vnd.apple.mpegurl";
    if (ext == QLatin1String("ts")) return "video/mp2t";
    if (ext == QLatin1String("mkv")) return "video/x-matroska";
    if (ext == QLatin1String("webm")) return "video/webm";
    if (ext == QLatin1String("png")) return "image/png";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "image/jpeg";
    if (ext == QLatin1String("svg")) return "image/svg+xml";
    if (ext == QLatin1String("json")) return "application/json";
    return "application/octet-stream";
}

// Answers 206 with the part the Range header asks for, or 200 with the whole file when there is no
// range or it lists several parts. The part is read into memory in one go.
Reply Reply::file(const Request &request, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reply::json(R"({"code":404,"msg":"no such file"})", 404);
    const qint64 size = file.size();
    const QByteArray range = request.header("Range").trimmed();
    Reply r;
    r.header("Accept-Ranges", "bytes");
    r.header("Content-Type", mimeFor(path));
    qint64 from = 0;
    qint64 to = size - 1;
    bool partial = false;
    if (range.startsWith("bytes=") && !range.contains(',')) {
        const QByteArray rangeSet = range.mid(6).trimmed();
        const int dash = rangeSet.indexOf('-');
        bool okA = true, okB = true;
        // Of 1000 bytes, "bytes=-200" gives 800 to 999; a suffix longer than the file starts at 0.
        if (dash == 0) { // suffix range: last N bytes
            const qint64 n = rangeSet.mid(1).toLongLong(&okB);
            from = qMax<qint64>(0, size - n);
        } else if (dash > 0) {
            // Of 1000 bytes, "bytes=200-" gives 200 to 999, and "bytes=900-5000" is cut back to
            // 900 to 999. Both ends are inclusive.
            from = rangeSet.left(dash).toLongLong(&okA);
            if (dash + 1 < rangeSet.size())
                to = qMin(size - 1, rangeSet.mid(dash + 1).toLongLong(&okB));
        } else {
            okA = false;
        }
        if (okA && okB) {
            // The range starts at or past the end, or runs backwards. With an empty file even
            // "bytes=0-" ends here, as from and size are both 0.
            if (from >= size || from > to) {
                Reply bad = Reply::withStatus(416);
                bad.header("Content-Range", "bytes */" + QByteArray::number(size));
                return bad;
            }
            partial = true;
        }
    }
    file.seek(from);
    const QByteArray data = file.read(to - from + 1);
    r.status = partial ? 206 : 200;
    if (partial)
        r.header("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                                      + QByteArray::number(size));
    r.body = data;
    return r;
}

// Looks for a reply in a fixed order: for the full target a queued reply, then a route; the same
// two for the bare path; for GET and HEAD the first mounted folder whose prefix fits; the
// fallback; a JSON 404. So a route on GET /a?x=1 answers that request even while a reply is queued
// for GET /a.
std::optional<Reply> TestHttpServer::Private::replyFor(const Request &request)
{
    Handler handler;
    {
        QMutexLocker lock(&mutex);
        for (const QByteArray &key : {routeKey(request.method, request.target), routeKey(request.method, request.path)}) {
            auto q = queued.find(key);
            if (q != queued.end() && !q->isEmpty()) {
                // Removed under the lock, so each queued reply serves one request. Once the queue
                // is empty, the route with the same key answers.
                Reply r = q->takeFirst();
                return r;
            }
            auto it = routes.constFind(key);
            if (it != routes.constEnd()) {
                handler = it.value();
                break;
            }
        }
        if (!handler && (request.method == "GET" || request.method == "HEAD")) {
            for (const auto &mount : mounts) {
                if (request.path.startsWith(mount.first)) {
                    // With the prefix /media/, the path /media/a%20b.mp4 gives "a b.mp4". The
                    // check below sees the decoded name, so %2e%2e counts as ".." too.
                    const QString rel = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(mount.first.size())));
                    if (rel.contains(QLatin1String("..")))
                        return Reply::withStatus(403);
                    const QString dir = mount.second;
                    handler = [dir, rel](const Request &r) { return Reply::file(r, QDir(dir).filePath(rel)); };
                    break;
                }
            }
        }
        if (!handler)
            handler = fallback;
    }
    // Run with the lock released, so a handler may call methods that take it, such as enqueue() or
    // requests(). It runs on the server thread, so one that waits for that thread, such as
    // goAway(), would deadlock.
    if (handler)
        return handler(request);
    return Reply::json(R"({"code":404,"msg":"no route"})", 404);
}

// ---- one connection (server thread) ------------------------------------------------------

namespace {

// Serves one socket, one request at a time: m_busy is set once a reply is chosen and cleared by
// finish(), and bytes arriving in between wait in m_buffer. As a child of its socket it is
// destroyed with it, and its pending timers then do not fire.
class Connection : public QObject {
public:
    Connection(QTcpSocket *socket, TestHttpServer::Private *d, int serial)
        : QObject(socket), m_socket(socket), m_d(d), m_serial(serial)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            QMutexLocker lock(&m_d->mutex);
            m_d->closed.insert(m_serial);
        });
        // Deferred, because abort() emits this signal while send() may still be running on this
        // object.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Goes on to the next buffered request only when the reply was finished within dispatch(). A
    // reply still under way leaves m_busy set, which ends the loop.
    void pump()
    {
        m_buffer += m_socket->readAll();
        while (!m_busy) {
            Request request;
            if (!takeRequest(request))
                return;
            {
                // Logged before the reply is picked, so requests that are held or never answered
                // count in waitForRequests() too.
                QMutexLocker lock(&m_d->mutex);
                m_d->log.append(request);
            }
            const bool clientClose = request.header("Connection").toLower() == "close";
            const bool head = request.method == "HEAD";
            Reply reply = m_d->replyFor(request).value_or(Reply::withStatus(500));
            m_busy = true;
            if (reply.mode == Reply::Mode::NeverAnswer)
                return; // stays busy: nothing more is answered on this connection
            if (!reply.holdName.isEmpty()) {
                // release() marks the name and takes the list under this same lock. A reply
                // therefore either finds the name released or is on the list that release() takes,
                // and none is left behind.
                QMutexLocker lock(&m_d->mutex);
                if (!m_d->released.contains(reply.holdName)) {
                    // The client may hang up before the release, which destroys this connection;
                    // the stored send then does nothing.
                    QPointer<Connection> self(this);
                    m_d->held[reply.holdName].append([self, reply, clientClose, head] {
                        if (self)
                            self->dispatch(reply, clientClose, head);
                    });
                    return; // busy until released
                }
            }
            dispatch(reply, clientClose, head);
        }
    }

    void dispatch(const Reply &reply, bool clientClose, bool head)
    {
        if (reply.delayMs > 0) {
            QTimer::singleShot(reply.delayMs, this, [this, reply, clientClose, head] { send(reply, clientClose, head); });
        } else {
            send(reply, clientClose, head);
        }
    }

    // Moves one complete request out of m_buffer. While headers or body are incomplete it returns
    // false and leaves the buffer as it is, and the parse starts over when more bytes arrive. The
    // body length comes from Content-Length alone, 0 when absent.
    bool takeRequest(Request &request)
    {
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        const int q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.connection = m_serial;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        }
        const qint64 length = request.header("Content-Length").toLongLong();
        // With the blank line found at 100 and a Content-Length of 20, 124 bytes are needed. Bytes
        // after those belong to the next request and stay in the buffer.
        if (m_buffer.size() < end + 4 + length)
            return false;
        request.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        return true;
    }

    void send(const Reply &reply, bool clientClose, bool head)
    {
        // A delayed or held reply can get here after the client has gone.
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (reply.mode == Reply::Mode::Close) {
            m_socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        bool hasLength = false, hasConnection = false;
        bool replyClose = clientClose;
        for (const auto &h : reply.headers) {
            // A body in a transfer coding of its own (chunked) carries no length.
            if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0
                || h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                hasLength = true;
            if (h.first.compare("Connection", Qt::CaseInsensitive) == 0) {
                hasConnection = true;
                if (h.second.toLower() == "close")
                    replyClose = true;
            }
            out += h.first + ": " + h.second + "\r\n";
        }
        // Counts the full body also for HEAD, whose body is left out below, and for a reply that
        // is cut.
        if (!hasLength)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!hasConnection)
            out += replyClose ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        out += "\r\n";
        m_socket->write(out);
        const QByteArray body = head ? QByteArray() : reply.body;
        if (reply.mode == Reply::Mode::CloseMidBody || reply.mode == Reply::Mode::StallMidBody) {
            m_socket->write(body.left(reply.cutBytes < 0 ? body.size() / 2 : reply.cutBytes));
            // Pushes the bytes out before goAwayNow() can abort the socket, which drops what is
            // still buffered.
            m_socket->flush();
            if (reply.mode == Reply::Mode::CloseMidBody)
                m_socket->disconnectFromHost();
            if (reply.goAwayAfter)
                m_d->goAwayNow();
            return; // a stalled connection stays busy: nothing more goes out on it
        }
        if (reply.trickleBytes > 0 && !body.isEmpty()) {
            trickle(body, 0, reply.trickleBytes, reply.trickleIntervalMs, replyClose);
            return;
        }
        m_socket->write(body);
        finish(replyClose);
    }

    // Writes one piece and sets a timer for the next: 10 bytes by 4 go out as 4, 4 and 2. The
    // chunk must be above 0, which send() checks, or offset would never reach the end.
    void trickle(const QByteArray &body, qsizetype offset, int chunk, int interval, bool closeAfter)
    {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(body.mid(offset, chunk));
        m_socket->flush();
        offset += chunk;
        if (offset >= body.size()) {
            finish(closeAfter);
            return;
        }
        QTimer::singleShot(interval, this, [this, body, offset, chunk, interval, closeAfter] {
            trickle(body, offset, chunk, interval, closeAfter);
        });
    }

    void finish(bool closeAfter)
    {
        // Unlike abort(), disconnectFromHost() still sends what is buffered. m_busy stays set, so
        // requests already waiting on this connection get no answer.
        if (closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        // The readyRead for bytes that came while busy has already passed, so pump() is started
        // from here. Going through the event loop keeps it from nesting inside a running pump().
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { pump(); });
    }

    QTcpSocket *m_socket;
    TestHttpServer::Private *m_d;
    int m_serial;
    QByteArray m_buffer;
    bool m_busy = false;
};

} // namespace

// ---- server ------------------------------------------------------------------------------

// Spins the caller's event loop until done() holds or timeoutMs passed.
static bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The condition is tested before the deadline, so it is checked at least once even with a
    // timeout of 0.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // A client living on the calling thread needs its events handled, or it would never send
        // what is being waited for.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

namespace {

// Hands out sockets that start their TLS handshake as soon as they are accepted.
class TlsServer : public QTcpServer {
public:
    explicit TlsServer(const TlsIdentity &tls) : m_tls(tls) {}

protected:
    // Replaces the default, so it has to create the socket and queue it for
    // nextPendingConnection() itself. The server must be the parent: goAwayNow() finds the sockets
    // among its children, and deleting the server deletes them.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_tls.certificate);
        socket->setPrivateKey(m_tls.key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    TlsIdentity m_tls;
};

} // namespace

TlsIdentity TlsIdentity::loopback(const QString &dir)
{
    const QString key = dir + QStringLiteral("/loopback.key");
    const QString cert = dir + QStringLiteral("/loopback.crt");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return {};
    TlsIdentity identity;
    QFile certFile(cert);
    QFile keyFile(key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return {};
    identity.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    identity.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    return identity;
}

TestHttpServer::TestHttpServer(const TlsIdentity &tls, quint16 port) : TestHttpServer(port, tls)
{
}

TestHttpServer::TestHttpServer(quint16 port) : TestHttpServer(port, TlsIdentity{})
{
}

TestHttpServer::TestHttpServer(quint16 port, const TlsIdentity &tls) : d(std::make_unique<Private>())
{
    d->tls = tls;
    d->thread.setObjectName(QStringLiteral("TestHttpServer"));
    d->thread.start();
    Private *p = d.get();
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    // The server is created inside this call so that it belongs to the server thread. The call
    // blocks, so listening has succeeded or failed, and port is set, before the constructor
    // returns.
    QMetaObject::invokeMethod(d->context, [p, port] {
        p->server = p->tls.isNull() ? new QTcpServer : new TlsServer(p->tls);
        QObject::connect(p->server, &QTcpServer::newConnection, p->server, [p] {
            while (QTcpSocket *socket = p->server->nextPendingConnection()) {
                // No Nagle delay: like production servers, answers on a kept-alive
                // connection go out at once instead of waiting ~40 ms for a delayed ACK.
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                int serial;
                {
                    QMutexLocker lock(&p->mutex);
                    // Serials start at 1; Request::connection and closedConnections() use the same
                    // numbers.
                    serial = ++p->connections;
                }
                new Connection(socket, p, serial);
            }
        });
        // Port 0 lets the system pick a free port, which serverPort() then reports.
        if (p->server->listen(QHostAddress::LocalHost, port))
            p->port = p->server->serverPort();
    }, Qt::BlockingQueuedConnection);
}

// Stops listening before the sockets are aborted, so no new client gets in between. Routes, queued
// replies and the log are kept for comeBack().
void TestHttpServer::Private::goAwayNow()
{
    {
        QMutexLocker lock(&mutex);
        away = true;
    }
    if (!server)
        return;
    server->close();
    // The sockets are the server's children; a closed one is deleted later by its connection.
    // The others break off where they are, unsent bytes and all.
    for (QTcpSocket *socket : server->findChildren<QTcpSocket *>()) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->abort();
    }
}

void TestHttpServer::goAway()
{
    Private *p = d.get();
    QMetaObject::invokeMethod(d->context, [p] { p->goAwayNow(); }, Qt::BlockingQueuedConnection);
}

// Listens again on the port used before, so URLs already handed out keep working; clients have to
// connect anew. Returns true as well when the server was listening all along, and false when the
// port cannot be taken.
bool TestHttpServer::comeBack()
{
    Private *p = d.get();
    bool ok = false;
    QMetaObject::invokeMethod(d->context, [p, &ok] {
        ok = p->server && (p->server->isListening() || p->server->listen(QHostAddress::LocalHost, p->port));
        if (ok) {
            QMutexLocker lock(&p->mutex);
            p->away = false;
        }
    }, Qt::BlockingQueuedConnection);
    return ok;
}

bool TestHttpServer::isAway() const
{
    QMutexLocker lock(&d->mutex);
    return d->away;
}

// The server and its sockets have to be deleted on the thread they live on, so this comes before
// quit(). wait() then lets the thread end before Private, which holds the QThread, is destroyed.
TestHttpServer::~TestHttpServer()
{
    Private *p = d.get();
    QMetaObject::invokeMethod(d->context, [p] {
        delete p->server; // its sockets are children of the server: closed with it
        p->server = nullptr;
        p->context->deleteLater(); // deleted when the thread ends
    }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

// Tells whether the constructor got a port. It stays true after goAway(), which isAway() reports.
bool TestHttpServer::isListening() const { return d->port != 0; }
quint16 TestHttpServer::port() const { return d->port; }

QString TestHttpServer::baseUrl(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->tls.isNull() ? "http" : "https").arg(d->port) + path;
}

QUrl TestHttpServer::url(const QString &path) const { return QUrl(baseUrl(path)); }

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, const Reply &reply)
{
    route(method, path, Handler([reply](const Request &) { return reply; }));
}

// A second route for the same method and path replaces the first.
void TestHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->routes.insert(routeKey(method, path), std::move(handler));
}

// Replies queued for one key are used in the order they were added, each once, and ahead of a
// route for that key.
void TestHttpServer::enqueue(const QByteArray &method, const QByteArray &path, const Reply &reply)
{
    QMutexLocker lock(&d->mutex);
    d->queued[routeKey(method, path)].append(reply);
}

void TestHttpServer::setFallback(Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = std::move(handler);
}

// Prefixes are tried in the order they were added, so a longer one must come before a shorter one
// that also fits.
void TestHttpServer::serveFiles(const QByteArray &prefix, const QString &dir)
{
    QMutexLocker lock(&d->mutex);
    d->mounts.append(qMakePair(prefix, dir));
}

// Leaves the log, the held replies and the released names alone; until something new is set,
// requests get the JSON 404.
void TestHttpServer::clearRoutes()
{
    QMutexLocker lock(&d->mutex);
    d->routes.clear();
    d->queued.clear();
    d->fallback = nullptr;
    d->mounts.clear();
}

QList<Request> TestHttpServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->log;
}

// An empty method matches any. The path is compared without its query, so one given with a '?'
// finds nothing; the method must match in case.
QList<Request> TestHttpServer::requests(const QByteArray &method, const QByteArray &path) const
{
    QMutexLocker lock(&d->mutex);
    QList<Request> out;
    for (const Request &r : d->log)
        if ((method.isEmpty() || r.method == method) && r.path == path)
            out.append(r);
    return out;
}

int TestHttpServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->log.size());
}

void TestHttpServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs) const
{
    return spinUntil([&] { return requestCount() >= count; }, timeoutMs);
}

bool TestHttpServer::waitForRequests(const QByteArray &method, const QByteArray &path, int count, int timeoutMs) const
{
    return spinUntil([&] { return requests(method, path).size() >= count; }, timeoutMs);
}

// Sends what is held under the name and lets later replies with it pass until hold() is called.
// The sends are queued to the server thread, so they may not have gone out when this returns.
void TestHttpServer::release(const QByteArray &name)
{
    QList<std::function<void()>> sends;
    {
        QMutexLocker lock(&d->mutex);
        d->released.insert(name);
        sends = d->held.take(name);
    }
    if (sends.isEmpty())
        return;
    QMetaObject::invokeMethod(d->context, [sends] {
        for (const auto &send : sends)
            send();
    }, Qt::QueuedConnection);
}

// Needed only to hold a name again after its release; a name never released holds from the start.
void TestHttpServer::hold(const QByteArray &name)
{
    QMutexLocker lock(&d->mutex);
    d->released.remove(name);
}

// Counts replies whose client has since hung up as well, since they stay on the list until the
// release.
int TestHttpServer::heldCount(const QByteArray &name) const
{
    QMutexLocker lock(&d->mutex);
    return int(d->held.value(name).size());
}

bool TestHttpServer::waitForHeld(const QByteArray &name, int count, int timeoutMs) const
{
    return spinUntil([&] { return heldCount(name) >= count; }, timeoutMs);
}

int TestHttpServer::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->connections;
}

QSet<int> TestHttpServer::closedConnections() const
{
    QMutexLocker lock(&d->mutex);
    return d->closed;
}

// True once all the given connections have ended, whichever side closed them; an empty set is true
// at once.
bool TestHttpServer::waitForClosed(const QSet<int> &serials, int timeoutMs) const
{
    return spinUntil([&] { return closedConnections().contains(serials); }, timeoutMs);
}

} // namespace quorlin::test
