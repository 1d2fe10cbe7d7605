/*
 * Accepts loopback connections and gives each one an HttpConnection, which cuts requests out of a
 * byte buffer, passes them to the handler and writes the answer from memory or from a file.
 * Control runs in a loop: arriving bytes are appended, one request is parsed, the head is written,
 * a file body follows as the socket drains, and then the buffer is searched for the next request.
 * m_busy stays set from the moment a request is cut until its answer has been handed to the
 * socket, which keeps pipelined answers in request order. Once m_closeAfter is set, no further
 * request is parsed on that connection.
 */
#include "HttpServer.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Checked against the declared Content-Length, so an oversized body is refused before it is waited
// for.
constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;
constexpr qint64 kChunkBytes = 256 * 1024;
// File data is topped up while less than this is queued in the socket. With chunks of 256 KiB the
// queue stays below 1.25 MiB, however large the file is.
constexpr qint64 kSocketHighWater = 1024 * 1024;

// Parses "bytes=a-b", "bytes=a-" and "bytes=-n" for a file of `size` bytes. Gives false for
// a header that does not name one satisfiable range; `valid` tells a malformed header (which
// is ignored, as the protocol asks) from an unsatisfiable one (416).
bool parseRange(const QByteArray &header, qint64 size, qint64 &first, qint64 &last, bool &valid)
{
    valid = false;
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes="))
        return false;
    const QByteArray rangeSet = value.mid(6).trimmed();
    if (rangeSet.contains(','))
        return false;  // several ranges: answered whole
    const qsizetype dash = rangeSet.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArray a = rangeSet.left(dash).trimmed();
    const QByteArray b = rangeSet.mid(dash + 1).trimmed();
    bool okA = false, okB = false;
    // Suffix form: the last n bytes. For size 1000, "bytes=-300" gives 700 to 999, and an n larger
    // than the file is clamped to the whole file.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n < 0)
            return false;
        // The syntax is good from here on, so a false return now means unsatisfiable: zero bytes
        // were asked for, or the file is empty.
        valid = true;
        if (n == 0 || size == 0)
            return false;
        first = qMax<qint64>(0, size - n);
        last = size - 1;
        return true;
    }
    first = a.toLongLong(&okA);
    if (!okA || first < 0)
        return false;
    if (b.isEmpty()) {
        last = size - 1;
    } else {
        last = b.toLongLong(&okB);
        if (!okB || last < first)
            return false;
    }
    // Set before the size check so that a start at or past the end is reported as 416 and not
    // ignored. An empty file ends up here for every start.
    valid = true;
    if (first >= size)
        return false;
    // An end past the file is cut back: "bytes=900-2000" of 1000 bytes gives 900 to 999.
    last = qMin(last, size - 1);
    return true;
}

// Chooses the type by a case-sensitive suffix match; anything unmatched is sent as plain binary
// data.
QByteArray contentTypeFor(const QString &path)
{
    if (path.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (path.endsWith(QLatin1String(".ts")))
        return "video/mp2t";
    if (path.endsWith(QLatin1String(".mp4")))
        return "video/mp4";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    return "application/octet-stream";
}

// The C locale keeps day and month names in English whatever the system language, as the HTTP date
// format requires. The time is taken in UTC because "GMT" is a fixed literal here.
QByteArray httpDate()
{
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

// Gives an empty array when the header is absent, so callers cannot tell a missing header from an
// empty one. Repeated headers are joined in the order they arrived.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    QByteArray out;
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (!out.isEmpty())
                out += ", ";
            out += h.second;
        }
    }
    return out;
}

// Replaces the first header whose name matches in any case, keeping its existing spelling, or
// appends a new one. This lets sendResponse override values the handler has already set without
// sending them twice.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::text(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", "text/plain; charset=utf-8");
    return r;
}

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status outside the table still gets a phrase, so the status line keeps its usual three
    // parts.
    default: return "Status";
    }
}

HttpServer::HttpServer(HttpHandler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(quint16 port)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_server.serverPort();
}

QString HttpServer::errorString() const
{
    return m_server.errorString();
}

void HttpServer::onNewConnection()
{
    // Drains the queue, since several connections may be waiting by the time this runs.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new HttpConnection(socket, m_handler, this);
}

HttpConnection::HttpConnection(QTcpSocket *socket, HttpHandler handler, QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler))
{
    // The connection takes the socket over from the server, so both are destroyed together.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    // Each drain of the socket's queue pulls more of the file. Without this, streaming would stop
    // at the first full queue.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_file)
            sendFilePart();
    });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected raise no new signal for this object, so
    // they are picked up here.
    onReadyRead();
}

void HttpConnection::onReadyRead()
{
    // Data is collected even while a request is being answered; finishResponse returns to it
    // later.
    m_buffer += m_socket->readAll();
    if (!m_busy)
        tryNextRequest();
}

void HttpConnection::fail(int status, const QByteArray &message)
{
    HttpRequest none;
    none.method = "GET";
    m_busy = true;
    m_buffer.clear();
    HttpResponse r = HttpResponse::text(status, message);
    r.closeAfter = true;
    sendResponse(none, r);
}

// Cuts at most one complete request from the front of the buffer. Until the body is complete
// nothing is removed, so an early return leaves the bytes in place and the head is parsed again
// when more data arrives.
void HttpConnection::tryNextRequest()
{
    if (m_busy || m_closeAfter)
        return;
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeaderBytes)
            fail(400, "header too large\n");
        return;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/")) {
        fail(400, "bad request line\n");
        return;
    }
    HttpRequest req;
    req.method = requestLine[0];
    req.target = requestLine[1];
    req.version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400, "bad header line\n");
            return;
        }
        req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    qint64 length = 0;
    // Repeated Content-Length headers come back joined, for example "5, 5", which fails the number
    // conversion and is answered with 400.
    const QByteArray lengthHeader = req.header("Content-Length");
    if (!lengthHeader.isEmpty()) {
        bool ok = false;
        length = lengthHeader.toLongLong(&ok);
        if (!ok || length < 0) {
            fail(400, "bad content length\n");
            return;
        }
        if (length > kMaxBodyBytes) {
            fail(413, "body too large\n");
            return;
        }
    }
    if (!req.header("Transfer-Encoding").isEmpty()) {
        fail(400, "chunked bodies are not accepted\n");
        return;
    }
    // The 4 is the length of the blank-line separator "\r\n\r\n".
    if (m_buffer.size() < end + 4 + length)
        return;  // the body is still arriving
    req.body = m_buffer.mid(end + 4, length);
    // Whatever remains is the beginning of the next pipelined request.
    m_buffer.remove(0, end + 4 + length);

    // The target normally holds just path and query, so a fixed host is put in front to let QUrl
    // split them. A target of "?a=1" leaves the path empty, hence the fallback to "/".
    const QUrl url = QUrl::fromEncoded(QByteArray("http://127.0.0.1") + req.target);
    req.path = url.path(QUrl::FullyDecoded);
    if (req.path.isEmpty())
        req.path = QStringLiteral("/");
    req.query = QUrlQuery(url);

    const QByteArray connection = req.header("Connection").toLower();
    // HTTP/1.1 connections persist unless "close" is sent; HTTP/1.0 ones close unless "keep-alive"
    // is sent.
    m_closeAfter = connection.contains("close") ||
                   (req.version == "HTTP/1.0" && !connection.contains("keep-alive"));

    // Must be set before the handler is called, because the handler may respond at once, and the
    // responder ignores calls made while m_busy is false.
    m_busy = true;
    const quint64 generation = ++m_generation;
    QPointer<HttpConnection> self(this);
    m_handler(req, [self, generation, req](HttpResponse response) {
        // The answer may come after the connection has been destroyed, or after a later request
        // has begun. The QPointer catches the first case and the generation number the second.
        if (!self || self->m_generation != generation || !self->m_busy)
            return;
        self->sendResponse(req, std::move(response));
    });
}

void HttpConnection::sendResponse(const HttpRequest &request, HttpResponse response)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    // Copied before the file branch, which may replace the whole response with a 404 and lose the
    // flag.
    if (response.closeAfter)
        m_closeAfter = true;
    const bool head = request.method == "HEAD";
    qint64 bodyLength = response.body.size();

    if (!response.filePath.isEmpty()) {
        auto file = std::make_unique<QFile>(response.filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            response = HttpResponse::text(404, "not found\n");  // filePath is empty now
            bodyLength = response.body.size();
        } else {
            const qint64 size = file->size();
            qint64 first = 0, last = size - 1;
            bool valid = false;
            const QByteArray range = request.header("Range");
            response.setHeader("Accept-Ranges", "bytes");
            response.setHeader("Content-Type", contentTypeFor(response.filePath));
            if (!range.isEmpty()) {
                if (parseRange(range, size, first, last, valid)) {
                    response.status = 206;
                    response.setHeader("Content-Range", QByteArray("bytes ") + QByteArray::number(first) + '-' +
                                                            QByteArray::number(last) + '/' + QByteArray::number(size));
                } else if (valid) {
                    // The 416 answer has no body: first 0 and last -1 give a length of 0, and
                    // filePath stays set, so response.body is not written either.
                    response.status = 416;
                    response.setHeader("Content-Range", QByteArray("bytes */") + QByteArray::number(size));
                    file.reset();
                    first = 0;
                    last = -1;
                } else {
                    // A malformed or multiple range is ignored: the whole file is sent and the
                    // handler's status is kept.
                    first = 0;
                    last = size - 1;
                }
            }
            // Both ends are inclusive: 900 to 999 is 100 bytes. An empty file has last = -1, which
            // gives 0.
            bodyLength = last - first + 1;
            // A HEAD request still gets the Content-Length computed above, but no file is kept for
            // streaming.
            if (file && !head && bodyLength > 0) {
                file->seek(first);
                m_file = std::move(file);
                m_fileRemaining = bodyLength;
            }
        }
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + httpReasonPhrase(response.status) + "\r\n";
    response.setHeader("Content-Length", QByteArray::number(qMax<qint64>(0, bodyLength)));
    response.setHeader("Date", httpDate());
    response.setHeader("Server", "quorlin-content-server");
    response.setHeader("Connection", m_closeAfter ? "close" : "keep-alive");
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    if (!head && response.filePath.isEmpty())
        out += response.body;
    m_socket->write(out);
    if (m_file)
        sendFilePart();
    else
        finishResponse();
}

// Runs once from sendResponse and again on each bytesWritten, until m_fileRemaining reaches 0. It
// returns with the file still open when the socket's queue is full.
void HttpConnection::sendFilePart()
{
    while (m_file && m_fileRemaining > 0 && m_socket->bytesToWrite() < kSocketHighWater) {
        const QByteArray chunk = m_file->read(qMin(kChunkBytes, m_fileRemaining));
        if (chunk.isEmpty()) {
            // The file shrank under us: the promised length cannot be kept, so drop the line.
            m_file.reset();
            m_socket->disconnectFromHost();
            return;
        }
        m_fileRemaining -= chunk.size();
        m_socket->write(chunk);
    }
    if (m_file && m_fileRemaining <= 0) {
        // The file is released before finishResponse, since that call may start the next request
        // and store a new file in m_file.
        m_file.reset();
        finishResponse();
    }
}

// Called once the whole answer is queued in the socket. disconnectFromHost lets queued data go out
// before closing. Otherwise a request already in the buffer is started here, as no new readyRead
// may come for it.
void HttpConnection::finishResponse()
{
    m_busy = false;
    if (m_closeAfter) {
        m_socket->disconnectFromHost();
        return;
    }
    if (!m_buffer.isEmpty())
        tryNextRequest();
}
