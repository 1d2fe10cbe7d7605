#pragma once
// Small helpers of the client tests: a success envelope around a payload, the JSON body of a
// logged request, and the card a title is looked up or matched by.

#include "ApiModels.h"
#include "TestHttpServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorlin::test {

inline QByteArray envelope(const QByteArray &data)
{
    return R"({"code":0,"msg":"","data":)" + data + "}";
}

inline QJsonObject bodyOf(const Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// A catalogue card with only the fields the film detail and the match send.
inline FilmCard titleCard(qint64 id, const QString &doubanId, const QString &title, const QString &year = {})
{
    FilmCard card;
    card.id = id;
    card.doubanId = doubanId;
    card.title = title;
    card.year = year;
    return card;
}

} // namespace quorlin::test
