/*
 * Builds the per-site groups of a cross-site search and fills them as answers come in.
 * loadingGroups makes the list, then applySiteAnswer updates one group at a time through
 * firstGroupWithKey. Counts and shown indexes are worked out from the items on each call. Nothing
 * here removes or moves a group, so an index stays valid while answers arrive.
 */
#include "MacVodSourceGroup.h"

#include "TextRules.h"

bool operator==(const MacVodSourceGroup &a, const MacVodSourceGroup &b)
{
    return a.source == b.source && a.loading == b.loading && a.items == b.items && a.error == b.error;
}

namespace quorlin::search {

QList<MacVodSourceGroup> loadingGroups(const QList<VodSourceInfo> &sites)
{
    QList<MacVodSourceGroup> groups;
    groups.reserve(sites.size());
    for (const VodSourceInfo &site : sites)
        groups.append(MacVodSourceGroup{site, true, {}, std::nullopt});
    return groups;
}

int allItemsCount(const QList<MacVodSourceGroup> &groups)
{
    int count = 0;
    for (const MacVodSourceGroup &g : groups)
        count += int(g.items.size());
    return count;
}

int firstGroupWithKey(const QList<MacVodSourceGroup> &groups, const QString &key)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (text::textEquals(groups[i].source.key, key))
            return int(i);
    }
    return -1;
}

bool applySiteAnswer(QList<MacVodSourceGroup> &groups, const QString &key, const QList<VodDramaItem> &items)
{
    const int i = firstGroupWithKey(groups, key);
    if (i < 0)
        return false;
    groups[i].loading = false;
    groups[i].items = items;
    return true;
}

QList<int> shownGroupIndexes(const QList<MacVodSourceGroup> &groups)
{
    QList<int> shown;
    // Groups holding 0, 3 and 5 items give the indexes 1 and 2; loading plays no part.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (!groups[i].items.isEmpty())
            shown.append(int(i));
    }
    return shown;
}

} // namespace quorlin::search
