#pragma once

// Rules and texts of the detail screen that depend only on values: the rail's site list, the
// match list of a resource-site item, the backdrop choice and the overview's texts. Kept apart
// from the view model so they can be checked without a window, a server or an application
// state.
//
// Emptiness is a character count (nothing is trimmed) unless a function says otherwise. Key
// equality is text equality (canonically equivalent texts are the same key, TextRules.h).

#include "ApiModels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorlin::detail {

// ---- texts ----------------------------------------------------------------------------------
inline const QString favoriteText = QStringLiteral("收藏");
inline const QString favoritedText = QStringLiteral("已收藏");
inline const QString favoriteSymbol = QStringLiteral("heart");
inline const QString favoritedSymbol = QStringLiteral("heart.fill");
inline const QString playNowText = QStringLiteral("立即播放");
inline const QString matchingText = QStringLiteral("正在匹配片源…");
inline const QString resumePrefix = QStringLiteral("继续播放 · ");
inline const QString directorsPrefix = QStringLiteral("导演：");
inline const QString actorsPrefix = QStringLiteral("主演：");
// Separators: facts " · ", genres " / ", people "、".
inline const QString factSeparator = QStringLiteral(" \u00B7 ");
inline const QString genreSeparator = QStringLiteral(" / ");
inline const QString peopleSeparator = QStringLiteral("\u3001");

// A watch-history position above this many seconds is resumed.
inline constexpr double resumeThresholdSeconds = 5.0;
// How many genres the fact line names and how many actors the actors line lists.
inline constexpr int factGenreCount = 3;
inline constexpr int listedActorCount = 8;

// ---- the rail -------------------------------------------------------------------------------

// The rail's site list: the server's sites in the server's order (sites with an empty key are
// left out, a repeated key keeps its first site), then one entry per site that only the
// matches name, in match order (name: the match's site name, or its key when that is empty;
// priority and sort order 0, no type). Keys in the result are unique and never empty.
QList<VodSourceInfo> mergeSources(const QList<VodSourceInfo> &enabled,
                                  const QList<VodMatchResult> &matches);

// The site name of a rail entry: its name, or its key when the name is empty.
QString railTitle(const VodSourceInfo &source);

// The name a site key is shown by: the rail title of the first listed site with that key, or
// the key itself when the list has no such site.
QString siteName(const QList<VodSourceInfo> &sources, const QString &key);

// ---- a resource-site item as the shown title ------------------------------------------------

// The item's own match on its site: the site's key and name (its key when the name is empty),
// the item's id and name, no confidence.
VodMatchResult itemMatch(const VodSourceInfo &source, const VodDramaItem &item);

// The title shown before any answer: the item's card, its own match, no related titles, not a
// favourite, no watch history.
FilmDetailData itemDetail(const VodSourceInfo &source, const VodDramaItem &item);

// The match list of a resource-site item once its catalogue title is known: its own match
// first, then the catalogue's matches in their order; a match whose id ("<key>:<vod id>") was
// taken before is dropped, so the own match stays first and repeats inside the catalogue's
// list go too.
QList<VodMatchResult> mergeItemMatches(const VodMatchResult &own,
                                       const QList<VodMatchResult> &catalogue);

// ---- images ---------------------------------------------------------------------------------

// The film's backdrop, or its poster when the backdrop is empty.
QString backdropOrPoster(const FilmCard &film);
// The film's poster, or its backdrop when the poster is empty (the poster frame).
QString posterOrBackdrop(const FilmCard &film);

// The backdrop address behind the screen ("" for none). With a site selected: the selected
// candidate's detail's slide picture, its picture, the candidate's slide picture, its
// picture, the first that is not empty (blank addresses count); then, as without a site, the
// shown title's backdrop or poster, or "" when no title is shown.
QString activeBackdropURL(bool siteSelected, const std::optional<VodDetailData> &selectedDetail,
                          const std::optional<VodDramaItem> &selectedItem,
                          const std::optional<FilmDetailData> &detail);

// ---- the overview's texts -------------------------------------------------------------------

// "★ <clean rate>", the year, the first three genres joined by " / ", the region and the
// duration, each only when not empty, joined by " · "; "" when none is present.
QString factLine(const FilmCard &film);

// "导演：" and every director joined by "、"; "" for no directors.
QString directorsLine(const QStringList &directors);
// "主演：" and the first eight actors joined by "、"; "" for no actors.
QString actorsLine(const QStringList &actors);

// The main play button's title: "正在匹配片源…" while the automatic source search runs; else
// "继续播放 · " and the entry's episode label (or "第N集", N counted from 1) when the title has a
// watch-history entry past 5 s; else "立即播放". A position that is not a number is not past 5 s.
QString playButtonLabel(bool quickPlaying, const std::optional<WatchHistoryItem> &history);

// ---- the automatic source search ------------------------------------------------------------

// The keyword of the automatic search's per-site title search: the title trimmed of white
// space and newlines at both ends. (A site chosen by hand is searched with the title as it is.)
QString quickPlayKeyword(const QString &title);

// The one item of a site's search list the automatic search tries: the first whose name,
// trimmed, equals the keyword ignoring case, else the first item; nothing for an empty list.
// Points into `items`.
const VodDramaItem *pickSearchItem(const QList<VodDramaItem> &items, const QString &keyword);

} // namespace quorlin::detail
