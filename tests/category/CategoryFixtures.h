#pragma once

// Answers of the channel list and of the paged title list for the channel screen's tests,
// built as JSON so that every test states only what it varies.

#include "TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace categorytest {

inline QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "success"}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The error envelope of a failed answer.
inline QByteArray errorAnswer(int code, const QString &msg)
{
    return QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}, {"data", QJsonValue()}})
        .toJson(QJsonDocument::Compact);
}

struct ChannelSpec {
    QString path;
    QStringList subTitles;
};

struct PresetSpec {
    QStringList genres;
    QStringList years;
    QStringList regions;
    QList<QPair<QString, QString>> sorts; // label, value
};

inline QByteArray channelsAnswer(const QList<ChannelSpec> &channels, const PresetSpec &presets)
{
    QJsonArray list;
    int id = 1;
    for (const ChannelSpec &c : channels) {
        QJsonArray subs;
        for (const QString &t : c.subTitles)
            subs.append(QJsonObject{{"id", id++}, {"title", t}, {"key", "k" + QString::number(id)},
                                    {"kind", "genre"}});
        list.append(QJsonObject{{"id", id++}, {"title", c.path.toUpper()}, {"path", c.path},
                                {"sub_categories", subs}});
    }
    QJsonArray sorts;
    for (const auto &[label, value] : presets.sorts)
        sorts.append(QJsonObject{{"label", label}, {"value", value}});
    const QJsonObject filters{{"genres", QJsonArray::fromStringList(presets.genres)},
                              {"years", QJsonArray::fromStringList(presets.years)},
                              {"regions", QJsonArray::fromStringList(presets.regions)},
                              {"sorts", sorts}};
    return envelope(QJsonObject{{"channels", list}, {"filters", filters}});
}

// A film of the grid: a catalogue id and its title "片<id>".
inline QJsonObject filmJson(qint64 id)
{
    return QJsonObject{{"id", id}, {"title", QStringLiteral("片%1").arg(id)}, {"year", "2024"}};
}

// One page of titles with the given ids and the reported paging.
inline QByteArray pageAnswer(const QList<qint64> &ids, qint64 total, qint64 page, qint64 totalPages)
{
    QJsonArray items;
    for (qint64 id : ids)
        items.append(filmJson(id));
    return envelope(QJsonObject{{"items", items}, {"total", total}, {"page", page},
                                {"page_size", 25}, {"total_pages", totalPages}});
}

// A channel of `count` titles (ids from `firstId`), paged by the request's "page" and
// "limit" as the content service does.
inline quorlin::test::Handler pagedFilms(int count, qint64 firstId = 1)
{
    return [count, firstId](const quorlin::test::Request &r) {
        const int limit = std::max(1, r.queryValue("limit").toInt());
        const int page = std::max(1, r.queryValue("page").toInt());
        const int pages = std::max(1, (count + limit - 1) / limit);
        QList<qint64> ids;
        for (int i = (page - 1) * limit; i < std::min(count, page * limit); ++i)
            ids << firstId + i;
        return quorlin::test::Reply::json(pageAnswer(ids, count, page, pages));
    };
}

inline QList<qint64> idRange(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 i = first; i <= last; ++i)
        ids << i;
    return ids;
}

} // namespace categorytest
