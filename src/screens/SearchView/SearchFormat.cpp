/*
 * Turns the search screen's state into decisions and display texts through free functions that
 * keep no state of their own. SearchView passes in its flags, counts and query and maps the
 * returned enums to its own. The order of the tests in siteView and allView decides what the user
 * sees when several conditions hold at once. The role tables at the end tell the list models how
 * to read a row.
 */
#include "SearchFormat.h"

#include "TextRules.h"

namespace quorlin::search {

QString noSitesText()
{
    return QStringLiteral("当前站点暂未配置可用资源站");
}

QString trimmedQuery(const QString &query)
{
    return text::trimmed(query);
}

Content contentFor(const QString &query, MacSearchTab::Tab tab)
{
    // Tests the trimmed query, so a field holding only blanks still shows the recent searches.
    if (trimmedQuery(query).isEmpty())
        return Content::EmptyQuery;
    return tab == MacSearchTab::Site ? Content::SiteResults : Content::AllResources;
}

SiteView siteView(bool siteLoading, bool hasSiteError, bool hasResults)
{
    // Loading comes first because a new search leaves the old results in place until its answer
    // arrives. The error has to precede the results for a similar reason: a failed search does not
    // clear the earlier records, which would otherwise hide the failure.
    if (siteLoading)
        return SiteView::Loading;
    if (hasSiteError)
        return SiteView::Error;
    if (hasResults)
        return SiteView::Results;
    return SiteView::NotFound;
}

AllView allView(bool hasAllError, bool anyGroupHasItems, bool allLoading)
{
    if (hasAllError)
        return AllView::Error;
    if (anyGroupHasItems)
        return AllView::Groups;
    // Reached only while no group has items. NoMatch therefore means that the search has ended,
    // not that answers are still awaited.
    if (allLoading)
        return AllView::Loading;
    return AllView::NoMatch;
}

bool chipSearches(const QString &trimmedQuery, const QString &lastQuery)
{
    // With "abc" searched last, "abc" gives false and "abcd" gives true. An emptied lastQuery
    // differs from any non-empty query, which is how submitSearch makes the other tab search
    // again.
    return !trimmedQuery.isEmpty() && !text::textEquals(trimmedQuery, lastQuery);
}

bool showsClearButton(const QString &query)
{
    return !query.isEmpty();
}

QString siteChipLabel(qint64 siteTotal)
{
    if (siteTotal < 1)
        return QStringLiteral("站内搜索");
    return QStringLiteral("站内搜索 (") + QString::number(siteTotal) + QLatin1Char(')');
}

QString allChipLabel(int allItemsCount)
{
    if (allItemsCount < 1)
        return QStringLiteral("全部资源");
    return QStringLiteral("全部资源 (") + QString::number(allItemsCount) + QLatin1Char(')');
}

bool showsProgress(MacSearchTab::Tab tab, bool allLoading, int allTotalSources)
{
    // A total of 0 hides the line, so it never reads "0/0".
    return tab == MacSearchTab::AllResources && allLoading && allTotalSources >= 1;
}

QString progressText(int completed, int totalSources)
{
    return QStringLiteral("正在检索资源站 ") + QString::number(completed) + QLatin1Char('/')
        + QString::number(totalSources) + QStringLiteral("…");
}

QString siteNotFoundText(const QString &query)
{
    return QStringLiteral("站内未找到「") + query + QStringLiteral("」相关影片");
}

QString allNoMatchText(const QString &query)
{
    return QStringLiteral("全部资源站均未匹配到「") + query + QStringLiteral("」");
}

QString allFailedText(const QString &firstFailure)
{
    return QStringLiteral("全部资源站检索失败：") + firstFailure;
}

QString groupTitle(const VodSourceInfo &source, int itemCount)
{
    // Both branches are members of source, so the reference binds without a copy. With an empty
    // name, key "k1" and 3 items, the title is built from "k1" and " (3)".
    const QString &name = source.name.isEmpty() ? source.key : source.name;
    return text::isolated(name) + QStringLiteral(" (") + QString::number(itemCount) + QLatin1Char(')');
}

std::vector<RecordList<SearchGroupRow>::Role> groupRowRoles()
{
    // The title and the shown flag come from the copy of the group inside the row, so a changed
    // group becomes visible only once its row is replaced.
    return {
        {"title", [](const SearchGroupRow &r) { return QVariant(groupTitle(r.group.source, int(r.group.items.size()))); }},
        {"shown", [](const SearchGroupRow &r) { return QVariant(!r.group.items.isEmpty()); }},
        {"groupIndex", [](const SearchGroupRow &r) { return QVariant(r.groupIndex); }},
        {"cards", [](const SearchGroupRow &r) { return QVariant::fromValue<QObject *>(r.cards); }},
    };
}

std::vector<RecordList<VodDramaItem>::Role> groupCardRoles()
{
    return {
        {"film", [](const VodDramaItem &item) { return QVariant::fromValue(item.toFilmCard()); }},
    };
}

} // namespace quorlin::search
