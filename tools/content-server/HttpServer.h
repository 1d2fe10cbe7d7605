#pragma once

// A small HTTP/1.1 server on QTcpServer: persistent connections, one request at a time per
// connection (pipelined requests wait their turn), bodies by Content-Length, answers from
// memory or streamed from a file with byte ranges.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>

struct HttpRequest
{
    QByteArray method;
    QByteArray target;   // as sent on the request line
    QByteArray version;  // "HTTP/1.1"
    QString path;        // decoded path, always beginning with "/"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;  // names as sent
    QByteArray body;

    QByteArray header(const QByteArray &name) const;  // case-insensitive; joined with ", "
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body is this file (or the requested range of it) instead of `body`.
    QString filePath;
    bool closeAfter = false;

    void setHeader(const QByteArray &name, const QByteArray &value);
    static HttpResponse json(int status, const QByteArray &body);
    static HttpResponse text(int status, const QByteArray &body);
};

// Called once per request; the answer may come later through `respond` (or never, for a
// request that is meant to hang). `respond` is safe to call after the connection is gone.
using HttpResponder = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest &, HttpResponder)>;

QByteArray httpReasonPhrase(int status);

class HttpConnection;

class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);
    bool listen(quint16 port);  // 127.0.0.1 only
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();

    QTcpServer m_server;
    HttpHandler m_handler;
};

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpHandler handler, QObject *parent);

private:
    void onReadyRead();
    void tryNextRequest();
    void sendResponse(const HttpRequest &request, HttpResponse response);
    void sendFilePart();
    void finishResponse();
    void fail(int status, const QByteArray &message);

    QTcpSocket *m_socket;
    HttpHandler m_handler;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closeAfter = false;
    quint64 m_generation = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileRemaining = 0;
};
