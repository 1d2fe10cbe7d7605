/*
 * Sends one HTTP request at a time and hands back the outcome as a plain value, so a test can read
 * like straight-line code. The get and post calls all end in run(), which waits in a local event
 * loop until the reply finishes or a timer fires, then copies status, body and headers out of the
 * reply. A token set earlier goes with each later request until it is replaced.
 */
#pragma once

// Blocking HTTP calls for the server's tests, through QNetworkAccessManager on a real socket,
// each with a time-out.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

struct ProbeAnswer
{
    int status = 0;          // 0: no answer (time-out or transport error)
    bool timedOut = false;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    qint64 elapsedMs = 0;

    QJsonObject envelope() const { return QJsonDocument::fromJson(body).object(); }
    QJsonValue data() const { return envelope().value(QLatin1String("data")); }
};

class HttpProbe
{
public:
    explicit HttpProbe(QString base) : m_base(std::move(base)) {}

    void setToken(const QString &token) { m_token = token; }

    ProbeAnswer get(const QString &target, const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeoutMs = 10000)
    {
        return run("GET", target, QByteArray(), headers, timeoutMs);
    }
    ProbeAnswer post(const QString &target, const QJsonObject &body, int timeoutMs = 10000)
    {
        return run("POST", target, QJsonDocument(body).toJson(QJsonDocument::Compact), {}, timeoutMs);
    }
    ProbeAnswer postRaw(const QString &target, const QByteArray &body, int timeoutMs = 10000)
    {
        return run("POST", target, body, {}, timeoutMs);
    }

    ProbeAnswer run(const QByteArray &method, const QString &target, const QByteArray &body,
                    const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs)
    {
        QNetworkRequest request(QUrl(target.startsWith(QLatin1String("http")) ? target : m_base + target));
        request.setRawHeader("Accept", "application/json");
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        if (method == "POST")
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Set last, so a caller's header replaces a default of the same name.
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        // Both the reply and the timer quit this loop; which one did is read from the reply
        // afterwards.
        loop.exec();
        ProbeAnswer answer;
        answer.elapsedMs = clock.elapsed();
        if (!reply->isFinished()) {
            answer.timedOut = true;
            reply->abort();
        } else {
            // Without an HTTP answer the attribute is an invalid QVariant, whose toInt() gives 0,
            // so a refused connection shows as status 0 with timedOut still false.
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.body = reply->readAll();
            for (const auto &pair : reply->rawHeaderPairs())
                answer.headers.insert(pair.first.toLower(), pair.second);
        }
        // Deleted by a later event loop pass, so it outlives this function's use of it.
        reply->deleteLater();
        return answer;
    }

private:
    QString m_base;
    QString m_token;
    QNetworkAccessManager m_nam;
};
