#pragma once
// Lenient reading of the service's JSON and strict writing of the records we store.
//
// Reading: every field has a default; a missing key or a JSON null gives it; a value of an
// unexpected JSON type gives it too. Only a record whose JSON value is not an object fails.
// `KeyedReader` reads one JSON object by keys with the four lenient reads (text, platform
// integer, 64-bit integer, real) and the boolean, list and nested-record rules.
//
// Lists: `decodeList` / `decodeStringList` give a `DecodedList` that says whether the list was
// present and decoded completely (`status`), so a caller can tell "the server sent an empty
// list" from "the server sent no list or a broken one". The list itself is empty in the last
// two cases; a list is never cut down to its good elements.
//
// Writing: `JsonWriter` puts fields into a QJsonObject; a real that is not finite makes the
// whole write fail (Qt's writer would silently emit null), so a caller keeps what it had.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "FastJson.h"

#include <cstdint>
#include <optional>

namespace quorlin::json {

// The rules applied to one JSON value, a QJsonValue or a reference into an object or array
// (QJsonValueConstRef, which reads without copying the value out). std::nullopt when the rule
// gives no value, so the caller's default applies.
template <typename V> std::optional<QString> readText(const V &v);     // text rule
template <typename V> std::optional<qint64> readInteger(const V &v);   // integer rule
template <typename V> std::optional<double> readReal(const V &v);      // real rule
template <typename V> bool readBool(const V &v);                       // boolean rule
// A JSON number whose value is whole and in the signed 64-bit range (no text step).
template <typename V> std::optional<qint64> wholeNumber(const V &v);

// Integer text: optional single sign then ASCII digits only, in the signed 64-bit range,
// after trimming white space and line breaks at both ends.
std::optional<qint64> parseIntegerText(QStringView text);
// Real text in the C locale: sign, digits with an optional fraction, optional exponent; the
// whole trimmed text must be consumed. Infinity, not-a-number and hexadecimal give nothing.
std::optional<double> parseRealText(QStringView text);

// Text of a JSON number that is not a whole number in range: the shortest text that reads back
// as the same double (plain decimal for fractions of magnitude 0.0001 and more).
QString realText(double d);

template <typename V>
std::optional<qint64> wholeNumber(const V &v)
{
    if (v.type() != QJsonValue::Double)
        return std::nullopt;
    // toInteger gives its default only when the stored number is not a whole value in range;
    // two different defaults tell that case apart from a real value equal to a default.
    const qint64 a = v.toInteger(0);
    if (a != 0)
        return a;
    if (v.toInteger(1) == 0)
        return qint64(0);
    return std::nullopt;
}

template <typename V>
std::optional<QString> readText(const V &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        if (const std::optional<qint64> whole = wholeNumber(v))
            return QString::number(*whole);
        return realText(v.toDouble());
    default:
        return std::nullopt;
    }
}

template <typename V>
std::optional<qint64> readInteger(const V &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return wholeNumber(v);
    case QJsonValue::String:
        return parseIntegerText(v.toString());
    default:
        return std::nullopt;
    }
}

template <typename V>
std::optional<double> readReal(const V &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::String:
        return parseRealText(v.toString());
    default:
        return std::nullopt;
    }
}

template <typename V>
bool readBool(const V &v)
{
    if (v.type() == QJsonValue::Bool)
        return v.toBool();
    if (const std::optional<qint64> n = wholeNumber(v))
        return *n != 0;
    return false;
}

enum class ListStatus {
    Absent,    // key missing or JSON null
    Malformed, // not an array, or one element failed
    Complete,  // an array whose every element decoded
};

template <typename T>
struct DecodedList {
    QList<T> items;
    ListStatus status = ListStatus::Absent;
    bool complete() const { return status == ListStatus::Complete; }
};

class KeyedReader
{
public:
    explicit KeyedReader(const QJsonObject &object) : m_object(object) {}

    QJsonValue value(QLatin1StringView key) const { return m_object.value(key); }

    QString decodeString(QLatin1StringView key, const QString &defaultValue = {}) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            return defaultValue;
        return readText(QJsonValueConstRef(*it)).value_or(defaultValue);
    }
    qint64 decodeInt(QLatin1StringView key, qint64 defaultValue = 0) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            return defaultValue;
        return readInteger(QJsonValueConstRef(*it)).value_or(defaultValue);
    }
    qint64 decodeInt64(QLatin1StringView key, qint64 defaultValue = 0) const
    {
        return decodeInt(key, defaultValue);
    }
    double decodeDouble(QLatin1StringView key, double defaultValue = 0.0) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            return defaultValue;
        return readReal(QJsonValueConstRef(*it)).value_or(defaultValue);
    }
    bool decodeBool(QLatin1StringView key) const
    {
        const auto it = m_object.constFind(key);
        return it != m_object.constEnd() && readBool(QJsonValueConstRef(*it));
    }

    DecodedList<QString> decodeStringList(QLatin1StringView key) const;

    // T needs `static T fromObject(const QJsonObject &)`.
    template <typename T>
    DecodedList<T> decodeList(QLatin1StringView key) const;

    // Nested-record rule: absent when the key is missing, null, or T's decoding fails.
    template <typename T>
    std::optional<T> decodeNested(QLatin1StringView key) const
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return T::decode(v);
    }

private:
    const QJsonObject &m_object;
};

// The same reads over a body parsed by FastDocument (the client's answers).
class FastReader
{
public:
    explicit FastReader(FastValue object) : m_object(object) {}

    QString decodeString(QLatin1StringView key, const QString &defaultValue = {}) const
    {
        return readText(m_object.member(key)).value_or(defaultValue);
    }
    qint64 decodeInt(QLatin1StringView key, qint64 defaultValue = 0) const
    {
        return readInteger(m_object.member(key)).value_or(defaultValue);
    }
    qint64 decodeInt64(QLatin1StringView key, qint64 defaultValue = 0) const
    {
        return decodeInt(key, defaultValue);
    }
    double decodeDouble(QLatin1StringView key, double defaultValue = 0.0) const
    {
        return readReal(m_object.member(key)).value_or(defaultValue);
    }
    bool decodeBool(QLatin1StringView key) const { return readBool(m_object.member(key)); }

    DecodedList<QString> decodeStringList(QLatin1StringView key) const
    {
        DecodedList<QString> out;
        const FastValue v = m_object.member(key);
        if (v.isUndefined() || v.isNull())
            return out;
        out.status = ListStatus::Malformed;
        if (!v.isArray())
            return out;
        QList<QString> items;
        items.reserve(v.size());
        for (const FastValue element : v) {
            if (element.type() != QJsonValue::String)
                return out;
            items.append(element.toString());
        }
        out.items = std::move(items);
        out.status = ListStatus::Complete;
        return out;
    }

    // T needs `static std::optional<T> decode(const FastValue &)`.
    template <typename T>
    DecodedList<T> decodeList(QLatin1StringView key) const
    {
        DecodedList<T> out;
        const FastValue v = m_object.member(key);
        if (v.isUndefined() || v.isNull())
            return out;
        out.status = ListStatus::Malformed;
        if (!v.isArray())
            return out;
        QList<T> items;
        items.reserve(v.size());
        for (const FastValue element : v) {
            std::optional<T> item = T::decode(element);
            if (!item)
                return out;
            items.append(std::move(*item));
        }
        out.items = std::move(items);
        out.status = ListStatus::Complete;
        return out;
    }

    template <typename T>
    std::optional<T> decodeNested(QLatin1StringView key) const
    {
        const FastValue v = m_object.member(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return T::decode(v);
    }

private:
    FastValue m_object;
};

class JsonWriter
{
public:
    void put(QLatin1StringView key, const QString &v) { m_object.insert(key, v); }
    void put(QLatin1StringView key, qint64 v) { m_object.insert(key, v); }
    void put(QLatin1StringView key, int v) { m_object.insert(key, qint64(v)); }
    void put(QLatin1StringView key, bool v) { m_object.insert(key, v); }
    void putReal(QLatin1StringView key, double v);
    void put(QLatin1StringView key, const QStringList &v);
    void put(QLatin1StringView key, const QJsonArray &v) { m_object.insert(key, v); }
    void put(QLatin1StringView key, const QJsonObject &v) { m_object.insert(key, v); }
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

    std::optional<QJsonObject> result() const
    {
        if (m_failed)
            return std::nullopt;
        return m_object;
    }

private:
    QJsonObject m_object;
    bool m_failed = false;
};

// Writes a list of records (T needs `std::optional<QJsonObject> encode() const`); fails as a
// whole when one element fails.
template <typename T>
std::optional<QJsonArray> encodeList(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items) {
        std::optional<QJsonObject> o = item.encode();
        if (!o)
            return std::nullopt;
        out.append(*o);
    }
    return out;
}

// The list rule applied to one JSON value (a key's value, or a stored array). T needs
// `static T fromObject(const QJsonObject &)`.
template <typename T>
DecodedList<T> decodeListValue(const QJsonValue &v)
{
    DecodedList<T> out;
    if (v.isUndefined() || v.isNull())
        return out;
    out.status = ListStatus::Malformed;
    if (!v.isArray())
        return out;
    const QJsonArray array = v.toArray();
    QList<T> items;
    items.reserve(array.size());
    for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it) {
        const QJsonValueConstRef element = *it;
        if (element.type() != QJsonValue::Object)
            return out;
        items.append(T::fromObject(element.toObject()));
    }
    out.items = std::move(items);
    out.status = ListStatus::Complete;
    return out;
}

DecodedList<QString> decodeStringListValue(const QJsonValue &v);

// A record's decoding from one JSON value: T::fromObject on an object, std::nullopt otherwise.
template <typename T>
std::optional<T> decodeRecord(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    return T::fromObject(v.toObject());
}

template <typename T>
DecodedList<T> KeyedReader::decodeList(QLatin1StringView key) const
{
    return decodeListValue<T>(m_object.value(key));
}

} // namespace quorlin::json
