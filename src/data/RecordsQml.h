#pragma once
// The one conversion between record lists and the QVariantList that QML sees.
//
// Every record is a Q_GADGET registered as a QML value type, so a QVariant holding one is
// readable in QML (`card.title`) and can be passed back to a Q_INVOKABLE taking the record.
// Screens hand lists to QML with `toVariantList` and take them back with `fromVariantList`;
// nobody copies record lists by hand.

#include <QList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace quorlin {

template <typename T>
QVariantList toVariantList(const QList<T> &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const T &item : items)
        out.append(QVariant::fromValue(item));
    return out;
}

// Elements that do not hold a T are skipped.
template <typename T>
QList<T> fromVariantList(const QVariantList &values)
{
    QList<T> out;
    out.reserve(values.size());
    for (const QVariant &v : values)
        if (v.canConvert<T>())
            out.append(v.value<T>());
    return out;
}

template <typename T>
QVariant toVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace quorlin
