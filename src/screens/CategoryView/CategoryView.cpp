/*
 * Drives one channel's grid of titles, its genre and header filters, and its loading page by page.
 * Becoming current with a path not yet started clears the screen, fetches the channel list for the
 * filter entries, then the first page; a filter choice goes straight to the first page, and the
 * last card coming into view asks for the next. Both loads are coroutines: they take a flow before
 * waiting and write nothing once it no longer holds. What the screen shows is derived from the
 * loading flag, the error and the grid, so updateContentState must follow a change to any of them.
 */
#include "CategoryView.h"

#include "AppState.h"
#include "CatalogQuery.h"
#include "CategoryRules.h"
#include "QuorlinClient.h"
#include "TextRules.h"

#include <limits>
#include <utility>

namespace rules = quorlin::category;

namespace {

// The header's menus, in the order of CategoryView::Filter: a new filter is one more entry.
struct FilterDefinition {
    const char *key;
    const char *name;
    // Builds the menu's entries from the presets, again at each rebuild.
    QList<rules::FilterOption> (*options)(const FilterPresets &);
    // Where the chosen value goes in a query: for the "region" row, query.*field is query.region.
    QString FilmQuery::*field;
};
// Row i here and record i of m_filters are the same menu: rebuildFilters and loadFilms index both
// with one counter.
const FilterDefinition filterDefinitions[] = {
    {"year", "年份", rules::yearMenu, &FilmQuery::year},
    {"region", "地区", rules::regionMenu, &FilmQuery::region},
    {"sort", "排序", rules::sortMenu, &FilmQuery::sort},
};

} // namespace

// ---- the screen -------------------------------------------------------------------------------

CategoryView::CategoryView(QObject *parent)
    : ScreenModel(parent),
      m_filters(new RecordList<rules::ChannelFilter>(
          {{"key", [](const rules::ChannelFilter &f) { return QVariant(f.key); }},
           {"title", [](const rules::ChannelFilter &f) { return QVariant(f.title()); }},
           {"entries", [](const rules::ChannelFilter &f) { return QVariant(f.entries()); }},
           {"active", [](const rules::ChannelFilter &f) { return QVariant(f.active()); }}},
          this)),
      m_films(new RecordList<FilmCard>({}, this))
{
    // loadFilms reads one record for each definition, so the menus must exist before any load.
    rebuildFilters(true);
}

void CategoryView::setChannelPath(const QString &path)
{
    // Setting the path loads nothing; onBecameCurrent compares it with the path last started.
    if (m_channelPath == path)
        return;
    m_channelPath = path;
    emit channelPathChanged();
}

void CategoryView::setChannelTitle(const QString &title)
{
    if (m_channelTitle == title)
        return;
    m_channelTitle = title;
    emit channelTitleChanged();
}

void CategoryView::onBecameCurrent()
{
    // Coming back to the same channel keeps its grid and filters; only a first visit or a changed
    // path starts over.
    if (!m_startedPath || *m_startedPath != m_channelPath)
        startChannel();
}

void CategoryView::startChannel()
{
    clearForChannel();
    // Recorded before the answers arrive, so a failed load is not started again by merely
    // returning to the screen; retry() does that.
    m_startedPath = m_channelPath;
    loadMetaAndFilms();
}

void CategoryView::clearForChannel()
{
    // Answers still on their way belong to the old channel.
    ++m_channelGeneration;
    ++m_gridGeneration;
    m_genre.clear();
    m_presets = {};
    m_subCategories.clear();
    rebuildFilters(true);
    m_films->setRecords({});
    m_total = 0;
    m_page = 1;
    m_totalPages = 1;
    m_loading = true;
    m_loadingMore = false;
    m_errorMsg.reset();
    m_moreError.reset();
    m_moreRearmed = false;
    m_pagingEnded = false;
    // Sent only once every field is cleared, so a handler that reads several properties finds
    // nothing left of the old channel.
    emit selectionChanged();
    emit optionsChanged();
    emit pagingChanged();
    emit loadStateChanged();
    updateContentState();
}

QCoro::Task<> CategoryView::loadMetaAndFilms()
{
    const Flow flow = startFlow(m_channelGeneration);
    const quint64 gridGeneration = m_gridGeneration;
    setLoading(true);
    if (QuorlinClient *client = this->client()) {
        const Result<ChannelsData> channels = co_await client->getChannels();
        if (!flow)
            co_return;
        if (channels) {
            // A failed list leaves the presets and sub-categories as they were.
            m_presets = channels.value().filters;
            // Emptied before the search: when the list lacks this path, the genres fall back to
            // the presets.
            m_subCategories.clear();
            for (const TvChannel &c : channels.value().channels) {
                if (quorlin::text::textEquals(c.path, m_channelPath)) {
                    m_subCategories = c.subCategories;
                    break;
                }
            }
            // Only the entries change here; the selected values are carried over.
            rebuildFilters(false);
            emit optionsChanged();
        }
        // A filter chosen meanwhile has already asked for the first page.
        if (m_gridGeneration != gridGeneration)
            co_return;
    }
    // Reached even when the list failed or there is no client; loadFilms then reports the missing
    // client as an error.
    co_await loadFilms(true);
}

QCoro::Task<> CategoryView::loadFilms(bool reset)
{
    const Flow flow = startFlow(m_gridGeneration);
    m_gridScope.renew();
    qint64 pageToFetch = 1;
    if (reset) {
        // A next page still on its way is superseded by this load, and paging starts afresh.
        m_loadingMore = false;
        m_moreError.reset();
        m_moreRearmed = false;
        m_pagingEnded = false;
        setLoading(true);
        setErrorMsg(std::nullopt);
        // The setters above signal only on a change of their own field; this covers the paging
        // fields written directly.
        emit loadStateChanged();
    } else {
        // m_page is the page of the last good answer, so a failure does not advance it: after page
        // 2, a failed page 3 is asked for as page 3 again.
        pageToFetch = m_page + 1;
        m_moreError.reset();
        m_moreRearmed = false;
        setLoadingMore(true);
    }
    QuorlinClient *client = this->client();
    // Pages are counted in 64 bits but asked for as an int; a number beyond its range is refused
    // rather than cut down by the cast.
    if (!client || pageToFetch > std::numeric_limits<int>::max()) {
        failLoad(reset, QuorlinError::invalidURL().description());
        co_return;
    }
    FilmQuery query;
    query.channel = m_channelPath;
    query.genre = m_genre;
    // A menu with nothing chosen puts an empty text into its field.
    for (int i = 0; i < int(std::size(filterDefinitions)); ++i)
        query.*filterDefinitions[i].field = m_filters->at(i).selected;
    const Result<FilmPageData> answer = co_await client->getFilms(query, int(pageToFetch), pageSize, m_gridScope);
    // A superseded load leaves the loading flags alone: they now describe the load that took its
    // place.
    if (!flow)
        co_return;
    if (!answer) {
        failLoad(reset, answer.error().description());
        co_return;
    }
    const FilmPageData &data = answer.value();
    m_total = data.total;
    m_page = data.page;
    m_totalPages = data.totalPages;
    // Written directly, not through setLoading: that would update the content state before the
    // records arrive and briefly show an empty grid as Empty.
    m_loading = false;
    m_loadingMore = false;
    bool grew = true;
    if (reset) {
        m_films->setRecords(data.items);
    } else {
        QList<FilmCard> grown = m_films->records();
        grew = rules::appendPage(grown, data.items) > 0;
        m_films->setRecords(std::move(grown));
        // A page with nothing new (the same page again, an empty page) ends paging: a server
        // that answers every page with its first is not asked in a loop.
        m_pagingEnded = !grew;
    }
    emit pagingChanged();
    emit loadStateChanged();
    updateContentState();
    // A first page sends this even when it holds no titles, a next page only when it added some.
    if (grew)
        emit gridSettled();
}

void CategoryView::failLoad(bool reset, const QString &message)
{
    // The grid and the paging stay as they were. A failed next page holds the paging until the
    // user asks again; the footer shows why.
    if (!reset) {
        m_moreError = message;
        m_moreRearmed = false;
    }
    m_loading = false;
    m_loadingMore = false;
    // Set for a failed next page too, but the content state turns to Error only while the grid is
    // empty.
    m_errorMsg = message;
    emit loadStateChanged();
    updateContentState();
}

void CategoryView::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadStateChanged();
    updateContentState();
}

void CategoryView::setLoadingMore(bool loadingMore)
{
    if (m_loadingMore == loadingMore)
        return;
    m_loadingMore = loadingMore;
    // The content state does not depend on this flag, so it is not updated here, unlike in
    // setLoading.
    emit loadStateChanged();
}

void CategoryView::setErrorMsg(std::optional<QString> msg)
{
    if (m_errorMsg == msg)
        return;
    m_errorMsg = std::move(msg);
    emit loadStateChanged();
    updateContentState();
}

void CategoryView::updateContentState()
{
    // Titles already in the grid win over loading and errors: with 40 titles shown, a reload or a
    // failed page 2 still gives Grid. An empty grid that is loading gives Loading even if an error
    // is set.
    const bool empty = m_films->records().isEmpty();
    ContentState next = Empty;
    if (m_loading && empty)
        next = Loading;
    else if (m_errorMsg && empty)
        next = Error;
    else if (!empty)
        next = Grid;
    if (next == m_contentState)
        return;
    m_contentState = next;
    emit contentStateChanged();
}

// ---- options and selections -------------------------------------------------------------------

QStringList CategoryView::genreList() const { return rules::genreList(m_subCategories, m_presets); }

void CategoryView::rebuildFilters(bool clear)
{
    QList<rules::ChannelFilter> menus;
    for (int i = 0; i < int(std::size(filterDefinitions)); ++i) {
        const FilterDefinition &definition = filterDefinitions[i];
        rules::ChannelFilter menu;
        menu.key = QString::fromUtf8(definition.key);
        menu.name = QString::fromUtf8(definition.name);
        menu.options = definition.options(m_presets);
        // The old menus are read by position while the new ones are built, and replaced only after
        // the loop.
        if (!clear && i < m_filters->records().size())
            menu.selected = m_filters->at(i).selected;
        menus << std::move(menu);
    }
    m_filters->setRecords(std::move(menus));
}

bool CategoryView::hasSelection() const
{
    if (!m_genre.isEmpty())
        return true;
    for (const rules::ChannelFilter &f : m_filters->records()) {
        if (f.active())
            return true;
    }
    return false;
}

QString CategoryView::countText() const { return rules::countText(m_total); }

void CategoryView::reloadGrid()
{
    // The load is started, not awaited: it runs up to its first wait before this returns, so the
    // loading state has already been updated.
    emit selectionChanged();
    loadFilms(true);
}

void CategoryView::chooseGenre(const QString &genre)
{
    // Not compared with the current genre, so choosing the same one again reloads the first page.
    m_genre = genre;
    reloadGrid();
}

void CategoryView::chooseFilter(int filter, int entry)
{
    // Indexes outside the menus or their entries are ignored, with no reload. Filter 1, entry 0
    // sets the region to the empty value, which lifts that filter.
    if (filter < 0 || filter >= m_filters->records().size())
        return;
    rules::ChannelFilter menu = m_filters->at(filter);
    if (entry < 0 || entry >= menu.options.size())
        return;
    menu.selected = menu.options.at(entry).value;
    m_filters->replaceAt(filter, std::move(menu));
    reloadGrid();
}

void CategoryView::resetFilters()
{
    m_genre.clear();
    // The entries come from the presets already held; only the choices are lost.
    rebuildFilters(true);
    reloadGrid();
}

// Asks for the first page with the current filters; the channel list is not fetched again.
void CategoryView::retry() { loadFilms(true); }

void CategoryView::cardShown(const QString &stableId)
{
    // After a failed next page, only the end of the grid coming back into view asks again.
    const bool askAgain = m_moreError.has_value() && m_moreRearmed && !m_pagingEnded;
    const bool stopped = pagingStopped() && !askAgain;
    // m_loading stands for the reload in flight: the old grid stays in view meanwhile, and its
    // last card must not ask for a next page.
    if (rules::shouldLoadMore(stableId, m_films->records(),
                              rules::Paging{m_page, m_totalPages, m_loadingMore, m_loading, stopped}))
        loadFilms(false);
}

void CategoryView::gridEndHidden()
{
    // Page 3 fails and the last card is shown again: nothing is asked. Once the grid's end has
    // been hidden, that card's next showing asks for page 3, and loadFilms clears both the error
    // and this mark.
    if (m_moreError.has_value())
        m_moreRearmed = true;
}

void CategoryView::retryMore()
{
    // Works only after a failed next page and needs no scrolling away first. A load already
    // running is left to finish, so a second press starts no second request.
    if (!m_moreError || m_loadingMore || m_loading)
        return;
    loadFilms(false);
}

void CategoryView::openFilm(int row)
{
    // The row is checked before at(), which needs a valid index.
    if (appState() && row >= 0 && row < m_films->records().size())
        appState()->openDetail(m_films->at(row));
}
