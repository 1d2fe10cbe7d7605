/*
 * Turns history and member records, titles and counts into finished display lines. Record text
 * that is joined to fixed wording passes through text::isolated first, and the list role calls the
 * same progress function that other callers use.
 */
#include "ProfileFormat.h"

#include "SourceRules.h"
#include "TextRules.h"

namespace quorlin::profile {

QString historyProgressText(const WatchHistoryItem &item)
{
    return text::isolated(quorlin::source::episodeLabel(item.episodeLabel, item.episode)) + QStringLiteral(" · 已看 ")
        + QString::number(item.computedPercent()) + QLatin1Char('%');
}

QString historyTabLabel(qsizetype count)
{
    return QStringLiteral("观看历史 (") + QString::number(count) + QLatin1Char(')');
}

QString favoritesTabLabel(qsizetype count)
{
    return QStringLiteral("我的收藏 (") + QString::number(count) + QLatin1Char(')');
}

QString memberName(const MemberProfile &member)
{
    // Returned without text::isolated, unlike the text in memberLine; when both fields are empty
    // the result is empty too.
    return member.nickname.isEmpty() ? member.email : member.nickname;
}

QString memberLine(const MemberProfile &member)
{
    return text::isolated(member.email) + (member.isVip ? QStringLiteral(" · VIP 会员") : QStringLiteral(" · 普通会员"));
}

QString historyDeletedText(const QString &title)
{
    return QStringLiteral("已删除《") + text::isolated(title) + QStringLiteral("》的观看记录");
}

QString favoriteDeletedText(const QString &title)
{
    return QStringLiteral("已取消收藏《") + text::isolated(title) + QStringLiteral("》");
}

std::vector<RecordList<WatchHistoryItem>::Role> historyRoles()
{
    // The lambdas capture nothing and work only from the entry they are given, so they stay usable
    // after this function returns.
    return {
        {"progressText", [](const WatchHistoryItem &h) { return QVariant(historyProgressText(h)); }},
        {"hasSourceName", [](const WatchHistoryItem &h) { return QVariant(!h.sourceName.isEmpty()); }},
    };
}

} // namespace quorlin::profile
