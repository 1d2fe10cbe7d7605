#include "SearchView.h"

#include "AppState.h"
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "SearchFormat.h"

#include <QTimer>

#include <utility>
#include <vector>

namespace search = quorlin::search;

namespace {
// The field takes the keyboard focus this long after the screen appears.
constexpr int focusDelayMs = 100;
} // namespace

SearchView::SearchView(QObject *parent) : QObject(parent) {}

SearchView::SearchView(AppState *appState, QObject *parent) : QObject(parent), m_appState(appState) {}

SearchView::~SearchView() = default;

void SearchView::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    emit appStateChanged();
}

QuorlinClient *SearchView::client() const
{
    return m_appState ? m_appState->client() : nullptr;
}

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
    switch (search::siteView(m_siteLoading, m_siteError.has_value(), !m_siteResults.isEmpty())) {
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

void SearchView::appear()
{
    if (LocalStore *s = store())
        setHistory(s->searchHistory());
    QPointer<SearchView> self(this);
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
        setHistory(s->searchHistory());
    }
    if (m_activeTab == MacSearchTab::AllResources) {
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

void SearchView::resetResults()
{
    // Answers still under way belong to a query that no longer counts.
    ++m_siteGeneration;
    ++m_allGeneration;
    m_lastSiteQuery.clear();
    m_lastAllQuery.clear();
    m_siteResults.clear();
    m_siteTotal = 0;
    m_siteError.reset();
    m_sourceGroups.clear();
    m_allError.reset();
    m_allLoading = false;
    m_siteLoading = false;
    m_allCompleted = 0;
    m_allTotalSources = 0;
    emit siteResultsChanged();
    emit sourceGroupsReset();
    emit viewStateChanged();
}

void SearchView::selectSiteTab()
{
    setActiveTab(MacSearchTab::Site);
    const QString q = search::trimmedQuery(m_query);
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

void SearchView::searchAllResources()
{
    setActiveTab(MacSearchTab::AllResources);
    const QString q = search::trimmedQuery(m_query);
    if (!q.isEmpty())
        performAllResourcesSearch(q);
}

void SearchView::searchRecent(const QString &term)
{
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
    if (!m_appState || index < 0 || index >= m_siteResults.size())
        return;
    m_appState->openDetail(m_siteResults.at(index));
}

void SearchView::openGroupItem(int groupIndex, int itemIndex)
{
    if (!m_appState || groupIndex < 0 || groupIndex >= m_sourceGroups.size())
        return;
    const MacVodSourceGroup &group = m_sourceGroups.at(groupIndex);
    if (itemIndex < 0 || itemIndex >= group.items.size())
        return;
    m_appState->openVodDetail(group.source, group.items.at(itemIndex));
}

// ---- searches -----------------------------------------------------------------------------

QCoro::Task<Result<FilmPageData>> SearchView::requestFilms(QString keyword)
{
    QuorlinClient *c = client();
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->searchFilms(std::move(keyword), search::sitePage, search::siteLimit);
}

QCoro::Task<Result<QList<VodSourceInfo>>> SearchView::requestSources()
{
    QuorlinClient *c = client();
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->getVodSources();
}

QCoro::Task<Result<QList<VodDramaItem>>> SearchView::requestSiteItems(QString sourceKey, QString keyword)
{
    QuorlinClient *c = client();
    if (!c)
        co_return QuorlinError::invalidURL();
    co_return co_await c->searchVodBySource(std::move(sourceKey), std::move(keyword), search::resourcePage,
                                            search::resourceLimit);
}

QCoro::Task<> SearchView::performSiteSearch(QString keyword)
{
    QPointer<SearchView> self(this);
    const quint64 generation = ++m_siteGeneration;
    m_lastSiteQuery = keyword;
    m_siteLoading = true;
    m_siteError.reset();
    emit viewStateChanged();

    Result<FilmPageData> page = co_await requestFilms(keyword);
    if (!self || m_siteGeneration != generation)
        co_return;
    if (page) {
        m_siteResults = std::move(page.value().items);
        m_siteTotal = page->total;
        m_siteLoading = false;
        emit siteResultsChanged();
    } else {
        m_siteLoading = false;
        m_siteError = page.error().description();
    }
    emit viewStateChanged();
}

QCoro::Task<> SearchView::performAllResourcesSearch(QString keyword)
{
    QPointer<SearchView> self(this);
    const quint64 generation = ++m_allGeneration;
    m_lastAllQuery = keyword;
    m_allLoading = true;
    m_allError.reset();
    m_allCompleted = 0;
    emit viewStateChanged();

    Result<QList<VodSourceInfo>> sites = co_await requestSources();
    if (!self || m_allGeneration != generation)
        co_return;
    if (!sites || sites->isEmpty()) {
        m_allLoading = false;
        m_allError = sites ? search::noSitesText() : sites.error().description();
        emit viewStateChanged();
        co_return;
    }

    m_allTotalSources = int(sites->size());
    m_sourceGroups = search::loadingGroups(*sites);
    emit sourceGroupsReset();
    emit viewStateChanged();

    // Every site is asked at once; each child applies its own answer when it arrives.
    std::vector<QCoro::Task<>> children;
    children.reserve(sites->size());
    for (const VodSourceInfo &site : *sites)
        children.push_back(searchOneSite(generation, site.key, keyword));
    for (QCoro::Task<> &child : children) {
        co_await child;
        if (!self)
            co_return;
    }
    if (m_allGeneration != generation)
        co_return;
    m_allLoading = false;
    emit viewStateChanged();
}

QCoro::Task<> SearchView::searchOneSite(quint64 generation, QString sourceKey, QString keyword)
{
    QPointer<SearchView> self(this);
    Result<QList<VodDramaItem>> items = co_await requestSiteItems(sourceKey, keyword);
    if (!self || m_allGeneration != generation)
        co_return;
    ++m_allCompleted;
    const int index = search::firstGroupWithKey(m_sourceGroups, sourceKey);
    if (index >= 0) {
        search::applySiteAnswer(m_sourceGroups, sourceKey, items ? items.value() : QList<VodDramaItem>());
        emit sourceGroupChanged(index);
    }
    emit viewStateChanged();
}
