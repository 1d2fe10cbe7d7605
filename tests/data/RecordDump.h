/*
 * Turns a record into one line of text by recursion: dump wraps the record in a QVariant,
 * dumpVariant picks a form for the value's type, and dumpGadget goes back to dumpVariant for the
 * properties of a record. Strings, invalid values and nested records get different spellings, so a
 * difference in kind shows as well as one in value. The result depends on the declared order of
 * the properties and is meant for comparing, not for parsing back.
 */
#pragma once
// A canonical text of any record, read through its Q_GADGET properties (nested records and
// lists included), so that two decodings can be compared field by field.
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quorlin::testing {

// Declared ahead because dumpGadget and dumpVariant call one another.
inline QString dumpVariant(const QVariant &v);

inline QString dumpGadget(const QMetaObject *mo, const void *gadget)
{
    QString out = QStringLiteral("{");
    // Starting at propertyOffset leaves out properties inherited from a base gadget.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (qstrcmp(p.name(), "id") == 0 && qstrcmp(mo->className(), "PlaybackRequest") == 0)
            continue; // random per request
        out += QLatin1StringView(p.name()) + QLatin1Char('=') + dumpVariant(p.readOnGadget(gadget))
            + QLatin1Char(';');
    }
    return out + QLatin1Char('}');
}

inline QString dumpText(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F || c == u'"' || c == u'\\')
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

inline QString dumpVariant(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("<none>");
    const QMetaType t = v.metaType();
    // Gadgets have ids registered at run time, so they cannot be cases of the switch.
    if (t.flags() & QMetaType::IsGadget)
        return QLatin1StringView(t.name()) + dumpGadget(t.metaObject(), v.constData());
    switch (t.id()) {
    case QMetaType::QVariantList: {
        QString out = QStringLiteral("[");
        for (const QVariant &e : v.toList())
            out += dumpVariant(e) + QLatin1Char(',');
        return out + QLatin1Char(']');
    }
    case QMetaType::QStringList: {
        QString out = QStringLiteral("[");
        for (const QString &e : v.toStringList())
            out += dumpText(e) + QLatin1Char(',');
        return out + QLatin1Char(']');
    }
    case QMetaType::Double:
        // 17 significant digits keep two different doubles from printing alike.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return dumpText(v.toString());
    default:
        return v.toString();
    }
}

template <typename T>
QString dump(const T &record)
{
    return dumpVariant(QVariant::fromValue(record));
}

} // namespace quorlin::testing
