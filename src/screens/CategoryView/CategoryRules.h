#pragma once

#include "ApiModels.h"

#include <QList>
#include <QString>
#include <QStringList>

// The channel screen's rules over the channel list and the pages of titles: which filter
// entries are offered, what the header shows, how a next page joins the grid and when a
// next page may be asked for. Kept apart from the view model so they can be checked without
// a window or an application state.
namespace quorlin::category {

// Entries that mean "no filter" in the server's lists; the screen offers its own empty entry
// instead.
QStringList genreExclusions();  // "全部", "全部类型", "全部分类"
QStringList yearExclusions();   // "全部", "全部年份"
QStringList regionExclusions(); // "全部", "全部地区"

// Every text trimmed of white space and line breaks; empty texts, excluded texts (compared
// after trimming) and repeats of a kept text dropped; the order kept.
QStringList cleanFilterOptions(const QStringList &texts, const QStringList &excluding);

// The sidebar's genres: the non-empty titles of the channel's sub-categories (checked before
// trimming, so titles of blanks alone still win over the presets and clean away to nothing),
// or the presets' genres when no title is left; then cleaned.
QStringList genreList(const QList<TvSubCategory> &subCategories, const FilterPresets &filters);

// The year menu: the empty entry (all years) followed by the cleaned years.
QStringList yearOptions(const FilterPresets &filters);

// The cleaned regions, without the empty entry; the region menu puts it in front.
QStringList regionOptions(const FilterPresets &filters);

// The sort entries offered: those whose value is not blank and whose label is neither
// "默认" nor "默认排序" (both compared trimmed), the first one of each trimmed value only.
// Kept entries are returned untouched: their value is sent as the server gave it.
QList<SortOption> sortOptions(const QList<SortOption> &sorts);

// The title of a menu entry: the text, or "全部" for the empty entry.
QString entryTitle(const QString &entry);

// One entry of a header menu: its text and the value the film list is asked with ("" for the
// entry that filters nothing).
struct FilterOption {
    QString label;
    QString value;
    friend bool operator==(const FilterOption &, const FilterOption &) = default;
};

// The menus' entries, each starting with the entry that filters nothing: the year menu
// ("全部", then each of yearOptions), the region menu ("全部", then each of regionOptions) and
// the sort menu ("默认排序", then the label and value of each of sortOptions).
QList<FilterOption> yearMenu(const FilterPresets &filters);
QList<FilterOption> regionMenu(const FilterPresets &filters);
QList<FilterOption> sortMenu(const FilterPresets &filters);

// One menu of the channel header: which filter it is, its entries and the value chosen.
struct ChannelFilter {
    Q_GADGET
public:
    QString key;                 // names the menu in the view ("year": "yearMenu")
    QString name;                // the menu's title while nothing is chosen ("年份")
    QList<FilterOption> options; // the menu's entries; the first filters nothing
    QString selected;            // the value chosen; "" for none

    // The name while nothing is chosen; else the label of the first entry with the chosen
    // value (compared as sent, not trimmed), or the name when no entry has it.
    QString title() const;
    QStringList entries() const;
    bool active() const { return !selected.isEmpty(); }

    friend bool operator==(const ChannelFilter &, const ChannelFilter &) = default;
};

// The header count: "N 部" from 1 title on, empty otherwise.
QString countText(qint64 total);

// Appends the titles of a next page that are not in the grid yet (by `FilmCard::stableId`),
// in their order; a title twice in the page is added once. Returns how many were added.
qsizetype appendPage(QList<FilmCard> &films, const QList<FilmCard> &page);

// Where the grid's paging stands.
struct Paging {
    qint64 page = 1;
    qint64 totalPages = 1;
    bool loadingMore = false;  // a next page is being fetched
    bool resetInFlight = false; // the first page of the grid is being fetched again
    bool stopped = false;       // a next page failed or added no title: the grid asks no more
};

// Whether the card with `shownId`, just come on screen, asks for the next page: it is the
// grid's last card, pages remain, no page load of this grid runs and paging has not stopped.
bool shouldLoadMore(const QString &shownId, const QList<FilmCard> &films, const Paging &paging);

} // namespace quorlin::category
