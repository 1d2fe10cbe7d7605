/*
 * Turns raw bytes into a JSON object, giving nothing when parsing fails or the top level is
 * another type.
 */
#include "ApiEnvelope.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quorlin::json {

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace quorlin::json
