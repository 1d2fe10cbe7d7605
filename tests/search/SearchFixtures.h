#pragma once

// Answers of the content server for the search screen's tests (kept apart from the test's
// source, whose moc pass does not read raw string literals).

#include "TestHttpServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace search_fixtures {

inline QByteArray envelope(const QByteArray &data) { return R"({"code":0,"data":)" + data + "}"; }

// A page of n catalogue titles (ids from firstId) with the server's total.
inline QByteArray filmPage(int n, qint64 total, qint64 firstId = 1)
{
    QByteArray list = "[";
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i)
            + R"(,"title":"片)" + QByteArray::number(firstId + i) + "\"}";
    return envelope(R"({"items":)" + list + R"(],"total":)" + QByteArray::number(total) + "}");
}

// The resource sites, as (key, name) pairs in the server's order.
inline QByteArray sources(const QList<QPair<QByteArray, QByteArray>> &sites)
{
    QByteArray list = "[";
    for (qsizetype i = 0; i < sites.size(); ++i)
        list += (i ? "," : "") + QByteArray(R"({"key":")") + sites[i].first + R"(","name":")"
            + sites[i].second + "\"}";
    return envelope(R"({"sources":)" + list + "]}");
}

// One site's search answer: n items with ids from firstId.
inline QByteArray vodList(int n, qint64 firstId)
{
    QByteArray list = "[";
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i)
            + R"(,"name":"剧)" + QByteArray::number(firstId + i) + R"(","pic":"http://127.0.0.1:9/p.jpg"})";
    return envelope(R"({"list":)" + list + "]}");
}

inline QByteArray failure(const QByteArray &msg) { return R"({"code":500,"msg":")" + msg + "\"}"; }

// The "source_key" of a site search's JSON body.
inline QString sourceKeyOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("source_key")).toString();
}

// Three sites in this order: "fast" (快站) answers 2 items (ids 100…) at once, "slow" (慢站)
// answers 3 items (ids 200…) held under "slow", "down" (坏站) fails with 500.
inline void routeFastSlowDown(quorlin::test::TestHttpServer &server)
{
    using quorlin::test::Reply;
    server.route("GET", "/api/tv/vod/sources", Reply::json(sources({{"fast", "快站"}, {"slow", "慢站"}, {"down", "坏站"}})));
    server.route("POST", "/api/tv/vod/search", [](const quorlin::test::Request &r) {
        const QString key = sourceKeyOf(r.body);
        if (key == QLatin1String("fast"))
            return Reply::json(vodList(2, 100));
        if (key == QLatin1String("slow"))
            return Reply::json(vodList(3, 200)).held("slow");
        return Reply::json(failure("维护"), 500);
    });
}

} // namespace search_fixtures
