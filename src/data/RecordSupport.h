/*
 * Gives the record sources one shared way to read, compare and hash their fields. A record's
 * readFields pulls lists through stringList and recordList, its operator== uses textEquals and
 * textListEquals, and its qHash chains the fields through a Hasher. Equality and hashing of text
 * come as a pair, textEquals with textHash, and must stay paired for equal records to hash alike.
 */
#pragma once
// Inside the record sources: field keys, hashing in field order, text-list equality, list
// reading, and the definition of the decoding entry points.

#include "RecordCommon.h"
#include "TextRules.h"

#include <QHashFunctions>

namespace quorlin::records {

using quorlin::text::textEquals;
using quorlin::text::textHash;

// The view copies nothing, so `key` must outlive it; callers pass string literals.
inline QLatin1StringView K(const char *key) { return QLatin1StringView(key); }

// Hash combination in field order.
struct Hasher
{
    size_t seed;
    Hasher &add(const QString &s) noexcept
    {
        seed = combine(textHash(s));
        return *this;
    }
    Hasher &add(const QStringList &list) noexcept
    {
        // The length goes in first so that neighbouring lists keep their border: ["a"], ["b", "c"]
        // and ["a", "b"], ["c"] feed different sequences.
        seed = combine(size_t(list.size()));
        for (const QString &s : list)
            add(s);
        return *this;
    }
    Hasher &add(qint64 v) noexcept
    {
        seed = combine(qHash(v));
        return *this;
    }
    Hasher &add(bool v) noexcept
    {
        seed = combine(qHash(v));
        return *this;
    }
    Hasher &add(double v) noexcept
    {
        seed = combine(qHash(v == 0.0 ? 0.0 : v)); // -0.0 == 0.0
        return *this;
    }
    // For lists of records, each item hashed by its own qHash. A QStringList is a QList<QString>
    // in Qt 6, yet it takes the plain overload above, so its strings go through textHash.
    template <typename T>
    Hasher &add(const QList<T> &list) noexcept
    {
        seed = combine(size_t(list.size()));
        for (const T &item : list)
            seed = combine(qHash(item, 0));
        return *this;
    }
    size_t combine(size_t h) const noexcept
    {
        // The old seed enters shifted as well as plain, which makes the result depend on the order
        // of the calls.
        return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};

inline bool textListEquals(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!textEquals(a[i], b[i]))
            return false;
    return true;
}

template <typename R>
QStringList stringList(const R &r, const char *key)
{
    return r.decodeStringList(K(key)).items;
}

template <typename T, typename R>
QList<T> recordList(const R &r, const char *key)
{
    return r.template decodeList<T>(K(key)).items;
}

inline QString trimmedRate(const QString &rate)
{
    // After trimming, exactly "0" and "0.0" count as no rating and become empty; "0.00" or "7.5"
    // pass unchanged.
    QString t = quorlin::text::trimmed(rate);
    if (t == QLatin1StringView("0") || t == QLatin1StringView("0.0"))
        return {};
    return t;
}

} // namespace quorlin::records

// Defines a record's decoding entry points (RecordCommon.h) from its readFields.
#define QUORLIN_DEFINE_DECODING(Type)                                                          \
    Type Type::fromObject(const QJsonObject &object)                                           \
    {                                                                                          \
        return readFields(quorlin::json::KeyedReader(object));                                 \
    }                                                                                          \
    std::optional<Type> Type::decode(const quorlin::json::FastValue &value)                    \
    {                                                                                          \
        if (!value.isObject())                                                                 \
            return std::nullopt;                                                               \
        return readFields(quorlin::json::FastReader(value));                                   \
    }
