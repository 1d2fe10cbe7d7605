/*
 * Turns stored or loosely checked input into values the player can use: item ids from text,
 * episode labels, start positions and complete requests. The functions keep no state and replace
 * bad input with a fallback or an empty result instead of failing. playbackRequest passes its
 * start time through startPosition, and matchOfHistory relies on parseVodId.
 */
#include "SourceRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorlin::source {

std::optional<qint64> parseVodId(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which gives the exact lower bound: with -922337203685477580 so far, a next digit 8
        // just fits and 9 is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // refused here.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

QString episodeLabel(const QString &storedLabel, qint64 episodeIndex)
{
    if (!storedLabel.isEmpty())
        return storedLabel;
    // Counted from 1; computed unsigned so the largest index does not overflow.
    const QString number = episodeIndex >= 0 ? QString::number(quint64(episodeIndex) + 1)
                                             : QString::number(episodeIndex + 1);
    return QStringLiteral("第") + number + QStringLiteral("集");
}

double startPosition(double seconds)
{
    // NaN and infinities fail the finite test and become 0, as do negative times.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

VodMatchResult matchOfHistory(const WatchHistoryItem &item)
{
    VodMatchResult match;
    match.sourceKey = item.sourceKey;
    match.sourceName = item.sourceName.isEmpty() ? item.sourceKey : item.sourceName;
    match.vodId = parseVodId(item.vodId).value_or(0);
    match.vodName = item.title;
    return match;
}

PlaybackRequest playbackRequest(FilmCard film, QList<VodMatchResult> matches, QList<VodEpisode> episodes,
                                qint64 episodeIndex, double startSeconds, QList<FilmCard> related)
{
    // Must be worked out before episodes is moved away below. With 12 episodes, index 20 becomes
    // 11 and -3 becomes 0; the outer max keeps the upper bound at 0 for an empty list, since clamp
    // needs low <= high.
    const qint64 last = std::max<qint64>(0, episodes.size() - 1);
    const qint64 index = std::clamp<qint64>(episodeIndex, 0, last);
    return PlaybackRequest(std::move(film), std::move(matches), 0, std::move(episodes), index,
                           startPosition(startSeconds), std::move(related));
}

} // namespace quorlin::source
