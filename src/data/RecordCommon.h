#pragma once
// What every record header shares: the includes of a record and the declaration of its
// decoding entry points (ApiModels.h describes the records).

#include "LenientJson.h"
#include "RecordsQml.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

// Decoding entry points of every record: from a QJsonValue (stored records, tests) and from a
// FastValue (answer bodies); both read the same fields by the same rules (`readFields`).
#define QUORLIN_RECORD_DECODING(Type)                                                          \
    template <typename Reader>                                                                 \
    static Type readFields(const Reader &r);                                                   \
    static Type fromObject(const QJsonObject &object);                                         \
    static std::optional<Type> decode(const QJsonValue &value)                                 \
    {                                                                                          \
        return quorlin::json::decodeRecord<Type>(value);                                       \
    }                                                                                          \
    static std::optional<Type> decode(const quorlin::json::FastValue &value);
