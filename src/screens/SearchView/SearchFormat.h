#pragma once

// The search screen's rules over its view state and the texts it builds from it, kept apart
// from the model so they can be checked without a window, a server or an application state.

#include "ApiModels.h"
#include "MacSearchTab.h"
#include "MacVodSourceGroup.h"
#include "RecordListModel.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace quorlin::search {

// Request sizes: page 1 only, 36 titles of the site's own catalogue, 20 items per site.
inline constexpr int sitePage = 1;
inline constexpr int siteLimit = 36;
inline constexpr int resourcePage = 1;
inline constexpr int resourceLimit = 20;

// The error of a cross-site search over a service that lists no resource site.
QString noSitesText();

// The query as searched: white space and line breaks removed at both ends.
QString trimmedQuery(const QString &query);

// What the content area shows. It follows the field on every keystroke: the recent searches
// while the trimmed query is empty, else the selected tab's results.
enum class Content { EmptyQuery, SiteResults, AllResources };
Content contentFor(const QString &query, MacSearchTab::Tab tab);

// The site tab's view: the first case that holds.
enum class SiteView { Loading, Error, Results, NotFound };
SiteView siteView(bool siteLoading, bool hasSiteError, bool hasResults);

// The all tab's view: the first case that holds. Groups with items show as soon as there is
// one, even while other sites are still asked.
enum class AllView { Error, Groups, Loading, NoMatch };
AllView allView(bool hasAllError, bool anyGroupHasItems, bool allLoading);

// Whether a tab chip searches after selecting its tab: only for a non-empty trimmed query
// that differs from the tab's last searched keyword (text equality, case counts).
bool chipSearches(const QString &trimmedQuery, const QString &lastQuery);

// The clear button shows for any text in the field, blanks included.
bool showsClearButton(const QString &query);

// "站内搜索", or "站内搜索 (N)" with the server's total of matches from 1 on.
QString siteChipLabel(qint64 siteTotal);
// "全部资源", or "全部资源 (N)" with the number of items received from 1 on.
QString allChipLabel(int allItemsCount);

// The progress line shows on the all tab while a cross-site search that listed sites runs.
bool showsProgress(MacSearchTab::Tab tab, bool allLoading, int allTotalSources);
// "正在检索资源站 k/n…".
QString progressText(int completed, int totalSources);

// "站内未找到「<query>」相关影片", quoting the field as typed.
QString siteNotFoundText(const QString &query);
// "全部资源站均未匹配到「<query>」", quoting the field as typed: sites answered, none matched.
QString allNoMatchText(const QString &query);
// The error of a cross-site search in which no site answered (every request failed):
// "全部资源站检索失败：" and the first failure's text.
QString allFailedText(const QString &firstFailure);

// A group's header: the site's name (its key when the name is empty) and " (N)".
QString groupTitle(const VodSourceInfo &source, int itemCount);

// One row of the cross-site results: the group at `groupIndex` of the groups, and the cards
// of its items. Every group has a row, in the groups' order; a row shows only while its group
// has items, so rows keep their place while the answers arrive.
struct SearchGroupRow {
    int groupIndex = -1;
    MacVodSourceGroup group;
    RecordListModel *cards = nullptr;

    friend bool operator==(const SearchGroupRow &a, const SearchGroupRow &b)
    {
        return a.groupIndex == b.groupIndex && a.cards == b.cards && a.group == b.group;
    }
};

// Roles of a group row: "title" (groupTitle), "shown" (the group has items), "groupIndex" and
// "cards" (the row's card list).
std::vector<RecordList<SearchGroupRow>::Role> groupRowRoles();
// Roles of a group's card: "film", the item as a catalogue card (VodDramaItem::toFilmCard).
std::vector<RecordList<VodDramaItem>::Role> groupCardRoles();

} // namespace quorlin::search

Q_DECLARE_METATYPE(quorlin::search::SearchGroupRow)
