#include "HomeFormat.h"

#include <algorithm>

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

QString episodeLabel(const QString &storedLabel, int episodeIndex)
{
    if (!storedLabel.isEmpty())
        return storedLabel;
    return QStringLiteral("第") + QString::number(qint64(episodeIndex) + 1) + QStringLiteral("集");
}

QString percentText(int percent)
{
    if (percent < 1)
        return {};
    return QString::number(percent) + QLatin1Char('%');
}

double progressWidth(double trackWidth, int percent)
{
    return std::max(0.0, trackWidth) * std::clamp(percent, 0, 100) / 100.0;
}

} // namespace quorlin::home
