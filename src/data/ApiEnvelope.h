#pragma once
// The envelope every answer comes in: its code, its messages and its payload.

#include "RecordCommon.h"

// The payload of answers whose payload the client does not read. Decodes from every JSON value.
struct EmptyPayload
{
    static std::optional<EmptyPayload> decode(const QJsonValue &) { return EmptyPayload{}; }
    static std::optional<EmptyPayload> decode(const quorlin::json::FastValue &)
    {
        return EmptyPayload{};
    }
};

template <typename T>
struct ApiEnvelope
{
    qint64 code = 200;
    QString msg;
    QString message;
    std::optional<T> data;

    // `msg` when not empty, else `message` when not empty, else "请求失败 (<code>)".
    QString errorText() const
    {
        if (!msg.isEmpty())
            return msg;
        if (!message.isEmpty())
            return message;
        return QStringLiteral("请求失败 (") + QString::number(code) + QLatin1Char(')');
    }

    template <typename Reader>
    static ApiEnvelope readFields(const Reader &r)
    {
        ApiEnvelope e;
        e.code = r.decodeInt(QLatin1StringView("code"), 200);
        e.msg = r.decodeString(QLatin1StringView("msg"));
        e.message = r.decodeString(QLatin1StringView("message"));
        e.data = r.template decodeNested<T>(QLatin1StringView("data"));
        return e;
    }

    static std::optional<ApiEnvelope> decode(const QJsonValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        return readFields(quorlin::json::KeyedReader(object));
    }

    static std::optional<ApiEnvelope> decode(const quorlin::json::FastValue &value)
    {
        if (!value.isObject())
            return std::nullopt;
        return readFields(quorlin::json::FastReader(value));
    }

    // An answer body. Fails when it is not valid JSON or its top level is not an object.
    static std::optional<ApiEnvelope> decode(const QByteArray &body)
    {
        const std::optional<quorlin::json::FastDocument> doc =
            quorlin::json::FastDocument::parse(body);
        if (!doc)
            return std::nullopt;
        return decode(doc->root());
    }
};

namespace quorlin::json {
// Parses a body with QJsonDocument; std::nullopt unless it is valid JSON with an object at the
// top (for stored values; answers go through ApiEnvelope::decode).
std::optional<QJsonObject> parseObject(const QByteArray &body);
} // namespace quorlin::json
