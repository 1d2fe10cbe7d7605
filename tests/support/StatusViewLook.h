#pragma once

// What a screen's error or empty view (MacStatusView) shows, read from its items, so a test
// states the look its screen's state has in one comparison.

#include "QuickTestSupport.h"

#include <QColor>
#include <QDebug>
#include <QQuickItem>
#include <QString>

namespace quorlin::test {

struct StatusLook {
    QString symbol;       // "" when no symbol shows
    QColor symbolColor;   // invalid when no symbol shows
    QColor textColor;
    qreal spacing = 0;
    QString retryTitle;   // "" when no retry button shows
    QString retrySymbol;  // the retry button's symbol, "" for none

    bool operator==(const StatusLook &o) const
    {
        return symbol == o.symbol && symbolColor == o.symbolColor && textColor == o.textColor
            && qFuzzyCompare(spacing + 1, o.spacing + 1) && retryTitle == o.retryTitle
            && retrySymbol == o.retrySymbol;
    }
};

inline QDebug operator<<(QDebug d, const StatusLook &l)
{
    QDebugStateSaver saver(d);
    d.nospace() << "StatusLook(symbol " << l.symbol << " " << l.symbolColor.name(QColor::HexArgb) << ", text "
                << l.textColor.name(QColor::HexArgb) << ", spacing " << l.spacing << ", retry " << l.retryTitle
                << " " << l.retrySymbol << ")";
    return d;
}

// QCOMPARE's text for a look that differs.
inline char *toString(const StatusLook &l)
{
    QString out;
    QDebug(&out) << l;
    return qstrdup(out.toUtf8().constData());
}

inline StatusLook statusLook(QQuickItem *view)
{
    StatusLook look;
    if (!view)
        return look;
    QQuickItem *symbol = findItem(view, QStringLiteral("statusSymbol"));
    if (shown(symbol)) {
        look.symbol = symbol->property("name").toString();
        look.symbolColor = symbol->property("color").value<QColor>();
    }
    if (QQuickItem *text = findItem(view, QStringLiteral("statusText")))
        look.textColor = text->property("color").value<QColor>();
    if (QQuickItem *column = findItem(view, QStringLiteral("statusColumn")))
        look.spacing = column->property("spacing").toReal();
    QQuickItem *retry = findItem(view, QStringLiteral("retryButton"));
    if (shown(retry)) {
        look.retryTitle = retry->property("title").toString();
        look.retrySymbol = retry->property("systemImage").toString();
    }
    return look;
}

} // namespace quorlin::test
