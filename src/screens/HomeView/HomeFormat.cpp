#include "HomeFormat.h"

#include <algorithm>
#include <cmath>

namespace quorlin::home {

QString metaLine(const QString &cleanRate, const QStringList &genres, const QString &year,
                 const QString &region, const QString &episodeInfo)
{
    QStringList parts;
    if (!cleanRate.isEmpty())
        parts << QStringLiteral("★ ") + cleanRate;
    const QString genreText = genres.mid(0, 2).join(QStringLiteral(" / "));
    if (!genreText.isEmpty())
        parts << genreText;
    for (const QString *s : {&year, &region, &episodeInfo}) {
        if (!s->isEmpty())
            parts << *s;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString percentText(int percent)
{
    if (percent < 1)
        return {};
    return QString::number(percent) + QLatin1Char('%');
}

double progressFraction(int percent)
{
    return std::clamp(percent, 0, 100) / 100.0;
}

RowScroll rowScroll(double pixelX, double pixelY, double angleX, double angleY, bool shift)
{
    // A wheel notch is 120 units of angle; it moves a row by 120 pixels.
    constexpr double pixelsPerAngleUnit = 1.0;
    const bool pixels = pixelX != 0 || pixelY != 0;
    const double x = pixels ? pixelX : angleX;
    const double y = pixels ? pixelY : angleY;
    double along = 0;
    if (std::abs(x) > std::abs(y))
        along = x;
    else if (shift)
        along = y != 0 ? y : x;
    if (along == 0)
        return {};
    // Deltas point the way the content moves; the row's position moves the other way.
    return {pixels ? -along : -along * pixelsPerAngleUnit, !pixels};
}

} // namespace quorlin::home
