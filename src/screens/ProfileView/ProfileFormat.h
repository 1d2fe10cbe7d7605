#pragma once

#include "ApiModels.h"
#include "RecordListModel.h"

#include <QString>

#include <vector>

// Texts of the account and library screen built from its records, kept apart from the view
// model so they can be checked without a window or an application state.
namespace quorlin::profile {

// The progress line of a history row: the episode ("第N集" counted from 1 unless the entry
// carries a label), " · 已看 ", the watched share as a whole number and "%" — "已看 0%" when
// nothing (or less than 1 %) was watched.
QString historyProgressText(const WatchHistoryItem &item);

// The tab chips: "观看历史 (N)", "我的收藏 (N)".
QString historyTabLabel(qsizetype count);
QString favoritesTabLabel(qsizetype count);

// The member row: the nickname, else the e-mail; the e-mail with " · VIP 会员" or " · 普通会员".
QString memberName(const MemberProfile &member);
QString memberLine(const MemberProfile &member);

// Status lines of the account card.
QString historyDeletedText(const QString &title);
QString favoriteDeletedText(const QString &title);

// What a history row shows beside its entry: "progressText" and "hasSourceName".
std::vector<RecordList<WatchHistoryItem>::Role> historyRoles();

} // namespace quorlin::profile
