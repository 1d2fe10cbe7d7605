/*
 * Turns the server's filter lists into menu entries and decides how pages of titles join the grid,
 * in functions that keep no state. Genres, years and regions pass through one cleaning step; sort
 * entries have their own, because a label and a value must be judged together. Each menu builder
 * puts an entry with an empty value first, and ChannelFilter reads that empty value as nothing
 * chosen.
 */
#include "CategoryRules.h"

#include "TextRules.h"

#include <QSet>

#include <unordered_set>

namespace quorlin::category {

namespace {

// Must agree with TextSame: texts it calls equal need the same hash, or the set would let repeats
// through.
struct TextKey {
    size_t operator()(const QString &s) const noexcept { return text::textHash(s); }
};
struct TextSame {
    bool operator()(const QString &a, const QString &b) const { return text::textEquals(a, b); }
};
using TextSet = std::unordered_set<QString, TextKey, TextSame>;

bool isDefaultLabel(const QString &label)
{
    const QString t = text::trimmed(label);
    return text::textEquals(t, QStringLiteral("默认")) || text::textEquals(t, QStringLiteral("默认排序"));
}

} // namespace

QStringList genreExclusions()
{
    return {QStringLiteral("全部"), QStringLiteral("全部类型"), QStringLiteral("全部分类")};
}

QStringList yearExclusions() { return {QStringLiteral("全部"), QStringLiteral("全部年份")}; }

QStringList regionExclusions() { return {QStringLiteral("全部"), QStringLiteral("全部地区")}; }

QStringList cleanFilterOptions(const QStringList &texts, const QStringList &excluding)
{
    // Starting the set with the excluded texts lets one insert test for both exclusions and
    // repeats. With the year exclusions, "全部", " 2024 ", "2024" leaves just "2024".
    TextSet seen(excluding.cbegin(), excluding.cend());
    QStringList kept;
    for (const QString &raw : texts) {
        QString t = text::trimmed(raw);
        if (t.isEmpty() || !seen.insert(t).second)
            continue;
        // The set holds its own copy by now, so the text can be moved out.
        kept << std::move(t);
    }
    return kept;
}

QStringList genreList(const QList<TvSubCategory> &subCategories, const FilterPresets &filters)
{
    QStringList titles;
    for (const TvSubCategory &s : subCategories) {
        if (!s.title.isEmpty())
            titles << s.title;
    }
    return cleanFilterOptions(titles.isEmpty() ? filters.genres : titles, genreExclusions());
}

QStringList yearOptions(const FilterPresets &filters)
{
    // The empty entry is added after the cleaning, which would drop it as an empty text.
    return QStringList{QString()} + cleanFilterOptions(filters.years, yearExclusions());
}

QStringList regionOptions(const FilterPresets &filters)
{
    return cleanFilterOptions(filters.regions, regionExclusions());
}

QList<SortOption> sortOptions(const QList<SortOption> &sorts)
{
    TextSet values;
    QList<SortOption> kept;
    for (const SortOption &s : sorts) {
        const QString value = text::trimmed(s.value);
        // The value is recorded last, so an entry skipped for its label does not use it up: a "默认"
        // entry with value "hot" leaves room for a later entry with "hot" and another label.
        if (value.isEmpty() || isDefaultLabel(s.label) || !values.insert(value).second)
            continue;
        kept << s;
    }
    return kept;
}

QString entryTitle(const QString &entry)
{
    return entry.isEmpty() ? QStringLiteral("全部") : entry;
}

QList<FilterOption> yearMenu(const FilterPresets &filters)
{
    QList<FilterOption> menu;
    for (const QString &y : yearOptions(filters))
        menu.append({entryTitle(y), y});
    return menu;
}

QList<FilterOption> regionMenu(const FilterPresets &filters)
{
    QList<FilterOption> menu{{entryTitle({}), QString()}};
    for (const QString &r : regionOptions(filters))
        menu.append({r, r});
    return menu;
}

QList<FilterOption> sortMenu(const FilterPresets &filters)
{
    QList<FilterOption> menu{{QStringLiteral("默认排序"), QString()}};
    for (const SortOption &s : sortOptions(filters.sorts))
        menu.append({s.label, s.value});
    return menu;
}

QString ChannelFilter::title() const
{
    if (selected.isEmpty())
        return name;
    // The chosen value may be absent after the entries were rebuilt; the name is then shown
    // although active() is still true.
    for (const FilterOption &o : options) {
        if (text::textEquals(o.value, selected))
            return o.label;
    }
    return name;
}

QStringList ChannelFilter::entries() const
{
    QStringList labels;
    labels.reserve(options.size());
    for (const FilterOption &o : options)
        labels << o.label;
    return labels;
}

QString countText(qint64 total)
{
    if (total < 1)
        return {};
    return QString::number(total) + QStringLiteral(" 部");
}

qsizetype appendPage(QList<FilmCard> &films, const QList<FilmCard> &page)
{
    // Holds the ids of the grid and of the page's titles added so far. A grid of a, b and a page
    // of b, c, c gains one c, and 1 is returned.
    QSet<QString> ids;
    ids.reserve(films.size() + page.size());
    for (const FilmCard &f : films)
        ids.insert(f.stableId());
    const qsizetype before = films.size();
    for (const FilmCard &f : page) {
        QString id = f.stableId();
        if (ids.contains(id))
            continue;
        ids.insert(std::move(id));
        films << f;
    }
    return films.size() - before;
}

bool shouldLoadMore(const QString &shownId, const QList<FilmCard> &films, const Paging &paging)
{
    // The emptiness test comes first because constLast() needs an element. With page 3 of 3 the
    // answer is false, whichever card is shown.
    return !films.isEmpty() && films.constLast().stableId() == shownId
        && paging.page < paging.totalPages && !paging.loadingMore && !paging.resetInFlight
        && !paging.stopped;
}

} // namespace quorlin::category
