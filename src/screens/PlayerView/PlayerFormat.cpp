/*
 * Builds the texts and chip rows the player shows, from plain values and without keeping any
 * state. Small formatters for times, speeds and names are shared by the messages, drawer titles
 * and chips, so the same value reads alike wherever it appears. Chip builders keep the order of
 * their input and mark the selection by position, or by value for speeds.
 */
#include "PlayerFormat.h"

#include "PlayerDrawerTab.h"
#include "TextRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorlin::player {

QString invalidAddressText()
{
    return QStringLiteral("播放地址无效");
}

QString playbackFailedText()
{
    return QStringLiteral("当前源播放失败，可重试或切换其他资源站");
}

QString noEpisodesText()
{
    return QStringLiteral("暂无可播放的剧集");
}

QString switchFailedText(const QString &siteName)
{
    return QStringLiteral("切换「") + text::isolated(siteName) + QStringLiteral("」失败，暂无剧集");
}

// Falls back to the key, so a site without a name still gets a label.
QString siteName(const VodMatchResult &match)
{
    return match.sourceName.isEmpty() ? match.sourceKey : match.sourceName;
}

// Drops fractions and adds an hours field from 3600 seconds on: 3599.9 gives "59:59", 3725 gives
// "1:02:05". Negative, NaN and infinite input gives "00:00", which covers a duration that is not
// known yet.
QString formatTime(double x)
{
    if (!std::isfinite(x) || x < 0)
        return QStringLiteral("00:00");
    constexpr double limit = 9.2233720368547748e18;
    // Casting a double beyond the range of qint64 is undefined behaviour, so such values are
    // capped first.
    const qint64 s = x >= limit ? std::numeric_limits<qint64>::max() : qint64(std::trunc(x));
    char buf[64];
    if (s < 3600)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", (long long)((s % 3600) / 60),
                      (long long)(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)(s / 3600),
                      (long long)((s % 3600) / 60), (long long)(s % 60));
    return QString::fromLatin1(buf);
}

QString formatSpeed(const char *format, float speed)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, double(speed));
    return QString::fromUtf8(buf);
}

QString speedChip(float speed)
{
    return formatSpeed("%.2gx", speed);
}

QString speedMessage(float speed)
{
    return formatSpeed("倍速 %.2gx", speed);
}

QString speedOption(float speed)
{
    return formatSpeed("%.2gx 倍速", speed);
}

QString titleLine(const QString &title, const QString &episodeName)
{
    // Without an episode name the separator is dropped too, and the title is returned unchanged.
    if (episodeName.isEmpty())
        return title;
    return text::isolated(title) + QStringLiteral(" · ") + text::isolated(episodeName);
}

QString statusText(const QString &resolutionLabel, bool playing)
{
    return resolutionLabel + QStringLiteral(" · ")
           + (playing ? QStringLiteral("播放中") : QStringLiteral("已暂停"));
}

QString resolutionLabel(int height)
{
    // The limits lie below the nominal heights, so a slightly cropped picture keeps its class:
    // 1040 lines still give 1080P. Everything under 700, including an unknown height of 0, reads
    // HD.
    return height >= 2000   ? QStringLiteral("4K")
           : height >= 1000 ? QStringLiteral("1080P")
           : height >= 700  ? QStringLiteral("720P")
                            : QStringLiteral("HD");
}

QString timeText(double shown, double duration)
{
    return formatTime(shown) + QStringLiteral(" / ") + formatTime(duration);
}

QString pausedMessage()
{
    return QStringLiteral("已暂停");
}

QString resumedMessage()
{
    return QStringLiteral("继续播放");
}

QString seekMessage(double offset, double target)
{
    // The sign only picks the wording, and the number is the whole seconds of the distance: offset
    // -10 with target 95 gives "快退 10秒 · 01:35". NaN or a huge offset shows the largest qint64
    // instead of reaching an undefined cast.
    const double whole = std::trunc(std::fabs(offset));
    const QString seconds = std::isfinite(whole) && whole < 9.2e18
                                ? QString::number(qint64(whole))
                                : QString::number(std::numeric_limits<qint64>::max());
    return (offset > 0 ? QStringLiteral("快进") : QStringLiteral("快退")) + QLatin1Char(' ')
           + seconds + QStringLiteral("秒 · ") + formatTime(target);
}

QString volumeMessage(float volume)
{
    // Single precision: from 1.0, two steps of -0.1 give 0.79999995, shown as 79 %.
    const float percent = volume * 100.0f;
    return QStringLiteral("音量 ") + QString::number(qint64(std::trunc(percent)))
           + QLatin1Char('%');
}

QString switchedMessage(const QString &siteName)
{
    return QStringLiteral("已切换至 ") + text::isolated(siteName);
}

QString drawerTitle(int tab, qint64 episodeCount)
{
    switch (tab) {
    case PlayerDrawerTab::Episodes:
        // Uses the dock chip's own label, so the drawer title and the chip show the same count.
        return episodesChipLabel(episodeCount);
    case PlayerDrawerTab::Sources:
        return QStringLiteral("切换资源站");
    case PlayerDrawerTab::Speed:
        return QStringLiteral("播放倍速");
    case PlayerDrawerTab::Related:
        return QStringLiteral("为你推荐");
    default:
        // None and unknown values have no title.
        return {};
    }
}

QString episodeChipLabel(const QString &name, qint64 index)
{
    if (!name.isEmpty())
        return name;
    // index counts from zero while viewers count from one: an unnamed episode at index 0 becomes
    // "第1集".
    return QStringLiteral("第") + QString::number(index + 1) + QStringLiteral("集");
}

QString sourceChipLabel(const std::optional<VodMatchResult> &activeMatch)
{
    // Before a site has been chosen, the chip shows a general label.
    return activeMatch ? siteName(*activeMatch) : QStringLiteral("资源站");
}

QString episodesChipLabel(qint64 episodeCount)
{
    return QStringLiteral("选集 (") + QString::number(episodeCount) + QLatin1Char(')');
}

QList<PlayerChip> episodeChips(const QList<VodEpisode> &episodes, qint64 current)
{
    QList<PlayerChip> out;
    out.reserve(episodes.size());
    // Selection compares positions, not names, so episodes with equal names stay distinct. A
    // current outside the list, such as -1, leaves every chip unselected.
    for (qsizetype i = 0; i < episodes.size(); ++i)
        out.append({episodeChipLabel(episodes.at(i).name, i), i == current});
    return out;
}

QList<PlayerChip> sourceChips(const QList<VodMatchResult> &matches, qint64 current)
{
    QList<PlayerChip> out;
    out.reserve(matches.size());
    for (qsizetype i = 0; i < matches.size(); ++i)
        out.append({siteName(matches.at(i)), i == current});
    return out;
}

QList<PlayerChip> speedChips(float current)
{
    QList<PlayerChip> out;
    for (float rate : speeds)
        out.append({speedOption(rate), current == rate});
    return out;
}

QList<PlayerDrawerChip> drawerChips(const std::optional<VodMatchResult> &activeMatch,
                                    qint64 episodeCount, float speed, bool hasRelated)
{
    // The dock's order differs from the order of the tabs in the enum. Each chip carries its tab
    // value, so its position in this list must not be used as the tab.
    QList<PlayerDrawerChip> out{
        {PlayerDrawerTab::Sources, sourceChipLabel(activeMatch), QStringLiteral("hd.circle"),
         QStringLiteral("sourceChip")},
        {PlayerDrawerTab::Episodes, episodesChipLabel(episodeCount), QStringLiteral("list.bullet"),
         QStringLiteral("episodesChip")},
        {PlayerDrawerTab::Speed, speedChip(speed), QStringLiteral("gauge.with.needle"),
         QStringLiteral("speedChip")},
    };
    // Appended last, so the other chips keep their places whether or not there are
    // recommendations.
    if (hasRelated)
        out.append({PlayerDrawerTab::Related, QStringLiteral("推荐"), QStringLiteral("sparkles"),
                    QStringLiteral("relatedChip")});
    return out;
}

} // namespace quorlin::player
