/*
 * Runs the search screen's two independent searches, one over the site's catalogue and one over
 * all resource sites. Each has its own generation, cancel scope, last keyword, loading flag and
 * error, so restarting one leaves the other alone. An action trims the query and starts a
 * coroutine, which drops its answer if its flow no longer holds after an await. The cross-site
 * search keeps the groups, their card lists and the model rows in parallel under the same index;
 * setSourceGroups rebuilds all three and applySiteAnswer updates one position. Views re-read most
 * of the state on the single viewStateChanged signal.
 */
#include "SearchView.h"

#include "AppState.h"
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "SearchFormat.h"

#include <QTimer>

#include <utility>
#include <vector>

namespace search = quorlin::search;

SearchView::SearchView(QObject *parent)
    : ScreenModel(parent),
      m_siteResults(new RecordList<FilmCard>({}, this)),
      m_groupRows(new RecordList<search::SearchGroupRow>(search::groupRowRoles(), this))
{
}

SearchView::~SearchView() = default;

// Null when there is no client, so callers test the result; searching then still works through the
// same path, just without a stored history.
LocalStore *SearchView::store() const
{
    QuorlinClient *c = client();
    return c ? c->store() : nullptr;
}

// ---- view state ---------------------------------------------------------------------------

void SearchView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The content area and the not-found texts are computed from m_query, so they change with each
    // edit even though no search has run.
    emit viewStateChanged();
}

void SearchView::setActiveTab(MacSearchTab::Tab tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    emit viewStateChanged();
}

void SearchView::setHistory(QStringList history)
{
    if (history == m_history)
        return;
    m_history = std::move(history);
    emit historyChanged();
}

void SearchView::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    emit searchFocusedChanged();
}

int SearchView::allItemsCount() const
{
    return search::allItemsCount(m_sourceGroups);
}

SearchView::ContentView SearchView::content() const
{
    // Maps the rule's enum to the one this class exposes. The last case leaves the switch and
    // returns below it, so every path yields a value.
    switch (search::contentFor(m_query, m_activeTab)) {
    case search::Content::EmptyQuery:
        return EmptyQuery;
    case search::Content::SiteResults:
        return SiteResults;
    case search::Content::AllResources:
        break;
    }
    return AllResources;
}

SearchView::SiteState SearchView::siteState() const
{
    switch (search::siteView(m_siteLoading, m_siteError.has_value(), !m_siteResults->records().isEmpty())) {
    case search::SiteView::Loading:
        return SiteLoading;
    case search::SiteView::Error:
        return SiteError;
    case search::SiteView::Results:
        return SiteFound;
    case search::SiteView::NotFound:
        break;
    }
    return SiteNotFound;
}

SearchView::AllState SearchView::allState() const
{
    // Computed from the groups at each call rather than stored, so the first site to answer with
    // items switches the view while the others are still loading.
    const bool anyItems = !search::shownGroupIndexes(m_sourceGroups).isEmpty();
    switch (search::allView(m_allError.has_value(), anyItems, m_allLoading)) {
    case search::AllView::Error:
        return AllError;
    case search::AllView::Groups:
        return AllGroups;
    case search::AllView::Loading:
        return AllLoading;
    case search::AllView::NoMatch:
        break;
    }
    return AllNoMatch;
}

bool SearchView::showsClearButton() const
{
    return search::showsClearButton(m_query);
}

QString SearchView::siteChipLabel() const
{
    return search::siteChipLabel(m_siteTotal);
}

QString SearchView::allChipLabel() const
{
    return search::allChipLabel(allItemsCount());
}

bool SearchView::showsProgress() const
{
    return search::showsProgress(m_activeTab, m_allLoading, m_allTotalSources);
}

QString SearchView::progressText() const
{
    return search::progressText(m_allCompleted, m_allTotalSources);
}

QString SearchView::siteNotFoundText() const
{
    return search::siteNotFoundText(m_query);
}

QString SearchView::allNoMatchText() const
{
    return search::allNoMatchText(m_query);
}

// ---- actions ------------------------------------------------------------------------------

void SearchView::onBecameCurrent()
{
    if (LocalStore *s = store())
        setHistory(s->searchHistory());
    QPointer<SearchView> self(this);
    // Passing this as the context makes Qt drop the call if the screen is destroyed before the
    // delay has passed.
    QTimer::singleShot(focusDelayMs, this, [self] {
        if (self)
            self->setSearchFocused(true);
    });
}

void SearchView::submitSearch()
{
    const QString q = search::trimmedQuery(m_query);
    if (q.isEmpty())
        return;
    if (LocalStore *s = store()) {
        s->addSearchHistory(q);
        // Read back from the store instead of edited here, so the shown list is exactly what the
        // store holds after adding the term.
        setHistory(s->searchHistory());
    }
    if (m_activeTab == MacSearchTab::AllResources) {
        // Forgets the other tab's keyword. After submitting "abc" on this tab, a click on the site
        // chip finds "abc" different from the empty text and searches again, even if "abc" had
        // been searched there before.
        m_lastSiteQuery.clear();
        emit viewStateChanged();
        performAllResourcesSearch(q); // runs to its end on its own
    } else {
        m_lastAllQuery.clear();
        emit viewStateChanged();
        performSiteSearch(q);
    }
}

void SearchView::clearQuery()
{
    setQuery(QString());
    resetResults();
}

// Returns both searches to their initial state in one go. The loading flags have to be cleared
// here: an outdated coroutine returns at its flow test before it reaches the line that would clear
// them, and the screen would show loading for good.
void SearchView::resetResults()
{
    // Answers still under way belong to a query that no longer counts.
    ++m_siteGeneration;
    ++m_allGeneration;
    m_siteScope.renew();
    m_allScope.renew();
    m_lastSiteQuery.clear();
    m_lastAllQuery.clear();
    m_siteResults->setRecords({});
    m_siteTotal = 0;
    m_siteError.reset();
    setSourceGroups({});
    m_allError.reset();
    m_allLoading = false;
    m_siteLoading = false;
    m_allCompleted = 0;
    m_allTotalSources = 0;
    emit viewStateChanged();
}

void SearchView::selectSiteTab()
{
    setActiveTab(MacSearchTab::Site);
    const QString q = search::trimmedQuery(m_query);
    // The keyword is remembered when a search starts, not when it succeeds. Returning to this tab
    // with the same text therefore neither repeats a finished search nor restarts a running one.
    if (search::chipSearches(q, m_lastSiteQuery))
        performSiteSearch(q);
}

void SearchView::selectAllTab()
{
    setActiveTab(MacSearchTab::AllResources);
    const QString q = search::trimmedQuery(m_query);
    if (search::chipSearches(q, m_lastAllQuery))
        performAllResourcesSearch(q);
}

// Unlike the chip, this does not compare with the last keyword, so it searches again even for the
// same text.
void SearchView::searchAllResources()
{
    setActiveTab(MacSearchTab::AllResources);
    const QString q = search::trimmedQuery(m_query);
    if (!q.isEmpty())
        performAllResourcesSearch(q);
}

void SearchView::searchRecent(const QString &term)
{
    // The field is set first because submitSearch takes its keyword from m_query, not from an
    // argument.
    setQuery(term);
    submitSearch();
}

void SearchView::clearHistory()
{
    if (LocalStore *s = store())
        s->setSearchHistory({});
    setHistory({});
}

void SearchView::openSiteResult(int index)
{
    if (!appState() || index < 0 || index >= m_siteResults->records().size())
        return;
    appState()->openDetail(m_siteResults->at(index));
}

void SearchView::openGroupItem(int groupIndex, int itemIndex)
{
    // The index counts all groups, not just the visible rows. If group 0 is empty and group 1 has
    // items, the first visible row carries groupIndex 1, and that is the value expected here.
    if (!appState() || groupIndex < 0 || groupIndex >= m_sourceGroups.size())
        return;
    const MacVodSourceGroup &group = m_sourceGroups.at(groupIndex);
    if (itemIndex < 0 || itemIndex >= group.items.size())
        return;
    appState()->openVodDetail(group.source, group.items.at(itemIndex));
}

// ---- searches -----------------------------------------------------------------------------

QCoro::Task<Result<FilmPageData>> SearchView::requestFilms(QString keyword, CancelToken cancel)
{
    QuorlinClient *c = client();
    // A missing client becomes an ordinary error result, so the search ends through its normal
    // failure branch and the loading flag is cleared.
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->searchFilms(std::move(keyword), search::sitePage, search::siteLimit, std::move(cancel));
}

QCoro::Task<Result<QList<VodSourceInfo>>> SearchView::requestSources()
{
    QuorlinClient *c = client();
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->getVodSources();
}

QCoro::Task<Result<QList<VodDramaItem>>> SearchView::requestSiteItems(QString sourceKey, QString keyword,
                                                                      CancelToken cancel)
{
    QuorlinClient *c = client();
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->searchVodBySource(std::move(sourceKey), std::move(keyword), search::resourcePage,
                                            search::resourceLimit, std::move(cancel));
}

// The keyword is taken by value, so it outlives the caller's local string while the request is
// suspended. Everything up to the first co_await runs within the call, so the loading state is
// already set when the caller continues.
QCoro::Task<> SearchView::performSiteSearch(QString keyword)
{
    const Flow flow = startFlow(m_siteGeneration);
    m_siteScope.renew();
    m_lastSiteQuery = keyword;
    m_siteLoading = true;
    m_siteError.reset();
    emit viewStateChanged();

    Result<FilmPageData> page = co_await requestFilms(keyword, m_siteScope);
    if (!flow)
        co_return;
    if (page) {
        // Only the items are moved out of the page; its total is still intact for the next line.
        m_siteResults->setRecords(std::move(page.value().items));
        m_siteTotal = page->total;
        m_siteLoading = false;
    } else {
        m_siteLoading = false;
        // The previous results and total are kept; siteView puts the error ahead of them.
        m_siteError = page.error().description();
    }
    emit viewStateChanged();
}

QCoro::Task<> SearchView::performAllResourcesSearch(QString keyword)
{
    const Flow flow = startFlow(m_allGeneration);
    m_allScope.renew();
    m_lastAllQuery = keyword;
    m_allLoading = true;
    m_allError.reset();
    m_allCompleted = 0;
    emit viewStateChanged();

    Result<QList<VodSourceInfo>> sites = co_await requestSources();
    if (!flow)
        co_return;
    // A failed request and an empty list both end the search here, each with its own text. The
    // groups of the previous search are not touched, but allView shows the error before them.
    if (!sites || sites->isEmpty()) {
        m_allLoading = false;
        m_allError = sites ? search::noSitesText() : sites.error().description();
        emit viewStateChanged();
        co_return;
    }

    // The total, the failure counters and the groups have to be ready before the first child is
    // created: a QCoro task starts running at once, and its answer is applied to them.
    m_allTotalSources = int(sites->size());
    m_allFailed = 0;
    m_allFirstFailure.reset();
    setSourceGroups(search::loadingGroups(*sites));
    emit viewStateChanged();

    // Every site is asked at once; each one applies its own answer when it arrives.
    std::vector<QCoro::Task<>> children;
    children.reserve(sites->size());
    for (const VodSourceInfo &site : *sites)
        children.push_back(searchOneSite(flow, site.key, keyword));
    // Awaits the children in the order of the sites, which does not delay any of them: each has
    // already been started and updates its own row. The loop only establishes when the last one is
    // done.
    for (QCoro::Task<> &child : children) {
        co_await child;
        if (!flow)
            co_return; // the other children run to their end and drop their answers
    }
    m_allLoading = false;
    // With 5 sites and 5 failures the first failure's text is shown. With 4 failures and one empty
    // answer no error is set, and the view says that nothing matched.
    if (m_allFailed == m_allTotalSources && m_allFirstFailure)
        m_allError = search::allFailedText(*m_allFirstFailure); // no site answered: not "no match"
    emit viewStateChanged();
}

QCoro::Task<> SearchView::searchOneSite(Flow flow, QString sourceKey, QString keyword)
{
    Result<QList<VodDramaItem>> items = co_await requestSiteItems(sourceKey, keyword, m_allScope);
    // Tested before any counter is touched, so a late answer from an earlier search cannot add to
    // the progress of the current one.
    if (!flow)
        co_return;
    ++m_allCompleted;
    if (!items) {
        ++m_allFailed;
        if (!m_allFirstFailure)
            m_allFirstFailure = items.error().description();
    }
    // A failure is applied as an empty list, so the group stops loading and its row stays hidden.
    applySiteAnswer(sourceKey, items ? items.value() : QList<VodDramaItem>());
    emit viewStateChanged();
}

void SearchView::applySiteAnswer(const QString &sourceKey, const QList<VodDramaItem> &items)
{
    // A false result means that no group has this key; returning here keeps the index below from
    // being -1.
    if (!search::applySiteAnswer(m_sourceGroups, sourceKey, items))
        return;
    const int index = search::firstGroupWithKey(m_sourceGroups, sourceKey);
    // The cards are filled before the row is replaced, so the list is complete when the row turns
    // visible. The row keeps the same card list object.
    m_groupCards.at(index)->setRecords(items);
    m_groupRows->replaceAt(index, rowOf(index));
}

search::SearchGroupRow SearchView::rowOf(int groupIndex) const
{
    return {groupIndex, m_sourceGroups.at(groupIndex), m_groupCards.at(groupIndex)};
}

void SearchView::setSourceGroups(QList<MacVodSourceGroup> groups)
{
    // The rows change first: the views let go of the old card lists before they go.
    const QList<RecordList<VodDramaItem> *> oldCards = std::exchange(m_groupCards, {});
    m_sourceGroups = std::move(groups);
    QList<search::SearchGroupRow> rows;
    rows.reserve(m_sourceGroups.size());
    for (qsizetype i = 0; i < m_sourceGroups.size(); ++i) {
        // Even an empty group gets its own list, so m_groupCards has an entry for each index of
        // m_sourceGroups.
        auto *cards = new RecordList<VodDramaItem>(search::groupCardRoles(), this);
        cards->setRecords(m_sourceGroups.at(i).items);
        m_groupCards.append(cards);
        rows.append({int(i), m_sourceGroups.at(i), cards});
    }
    m_groupRows->setRecords(std::move(rows));
    // Being children of this object, the old lists would otherwise pile up with every search until
    // the screen goes. deleteLater puts their end off to the event loop, after the current signal
    // handlers have returned.
    for (RecordList<VodDramaItem> *cards : oldCards)
        cards->deleteLater();
}
