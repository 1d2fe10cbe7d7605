#pragma once

// Answers of the content server for the search screen's tests (kept apart from the test's
// source, whose moc pass does not read raw string literals).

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

} // namespace search_fixtures
