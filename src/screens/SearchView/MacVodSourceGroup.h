#pragma once

// One resource site's part of a cross-site search: the site, whether its answer is still
// awaited, and the items it found (in the site's order). A group is identified by its site's
// key. The list of groups follows the server's order of sites, never the order of the answers.

#include "ApiModels.h"

#include <QList>
#include <QString>

#include <optional>

struct MacVodSourceGroup
{
    VodSourceInfo source;
    // True from the group's creation until the site's answer has been applied.
    bool loading = true;
    // Empty until the answer arrives, and when the site found nothing or its request failed.
    QList<VodDramaItem> items;
    // Never set by the search; kept for a site-level failure text.
    std::optional<QString> error;

    const QString &id() const { return source.key; }
    friend bool operator==(const MacVodSourceGroup &a, const MacVodSourceGroup &b);
};

namespace quorlin::search {

// One loading, empty group per site, in the order of the sites; nothing filtered or reordered.
QList<MacVodSourceGroup> loadingGroups(const QList<VodSourceInfo> &sites);

// The number of items over every group, shown or not; 0 without groups.
int allItemsCount(const QList<MacVodSourceGroup> &groups);

// The index of the first group whose site key equals `key` (text equality: case counts,
// canonically equivalent texts are equal); -1 when there is none.
int firstGroupWithKey(const QList<MacVodSourceGroup> &groups, const QString &key);

// Applies one site's answer to the first group with its key: that group stops loading and
// takes the items (an empty list too), replacing what it held. A second group with the same
// key is left as it is. False when no group has the key.
bool applySiteAnswer(QList<MacVodSourceGroup> &groups, const QString &key, const QList<VodDramaItem> &items);

// The indexes of the groups that are shown: exactly those with items, in list order.
QList<int> shownGroupIndexes(const QList<MacVodSourceGroup> &groups);

} // namespace quorlin::search
