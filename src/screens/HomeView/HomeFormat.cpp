/*
 * Turns feed values into the home screen's texts and bar fills without keeping state; the role
 * table runs an entry's computed percent through both percent helpers, so label and bar follow one
 * number.
 */
#include "HomeFormat.h"

#include "SourceRules.h"
#include "TextRules.h"

#include <algorithm>

namespace quorlin::home {

QString metaLine(const QString &cleanRate, const QStringList &genres, const QString &year,
                 const QString &region, const QString &episodeInfo)
{
    QStringList parts;
    const QString rate = text::isolated(cleanRate);
    // Checked before the star goes on, since a star without a rating would count as a present
    // part.
    if (!rate.isEmpty())
        parts << QStringLiteral("★ ") + rate;
    // `mid` copes with fewer than two genres.
    parts << text::joinIsolated(genres.mid(0, 2), QStringLiteral(" / ")) << year << region << episodeInfo;
    return text::joinPresentIsolated(parts, QStringLiteral(" \u00B7 "));
}

QString metaLine(const FilmCard &film)
{
    return metaLine(film.cleanRate(), film.genres, film.year, film.region, film.episodeInfo);
}

QString percentText(int percent)
{
    // Zero and negatives give no text; there is no upper limit, so 120 reads "120%" while the bar
    // stops at 1.0.
    if (percent < 1)
        return {};
    return QString::number(percent) + QLatin1Char('%');
}

double progressFraction(int percent)
{
    // Dividing by a double keeps the fraction: 37 gives 0.37, where integer division would give 0.
    return std::clamp(percent, 0, 100) / 100.0;
}

std::vector<RecordList<WatchHistoryItem>::Role> continueWatchingRoles()
{
    return {
        {"episodeLabel",
         [](const WatchHistoryItem &h) { return QVariant(quorlin::source::episodeLabel(h.episodeLabel, h.episode)); }},
        {"percentText",
         [](const WatchHistoryItem &h) { return QVariant(percentText(h.computedPercent())); }},
        {"progress",
         [](const WatchHistoryItem &h) { return QVariant(progressFraction(h.computedPercent())); }},
    };
}

} // namespace quorlin::home
