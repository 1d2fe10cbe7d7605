#pragma once
// Small helpers of the client tests: a success envelope around a payload, and the JSON body
// of a logged request.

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

} // namespace quorlin::test
