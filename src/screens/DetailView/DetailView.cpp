/*
 * Loads the detail screen's target and holds the view state that its bindings and site panel read.
 * A new target or a retry raises the generation, which makes running coroutines stale, then one of
 * two loaders fills the state through setters that emit the signals of the values they affect. A
 * catalogue title waits for its server answer before it replaces the old one, while a
 * resource-site item shows at once and is enriched as answers arrive. Setters that compare first
 * stay silent on an unchanged value, and code that derives values reads the fields afresh on each
 * call.
 */
#include "DetailView.h"

#include "AppState.h"
#include "DetailFormat.h"
#include "QuorlinClient.h"
#include "TextRules.h"

#include <QVariantMap>

namespace fmt = quorlin::detail;

DetailView::DetailView(QObject *parent)
    : ScreenModel(parent), m_related(new RecordList<FilmCard>({}, this))
{
    // Created in the body because the panel is handed this model, whose members all have their
    // initial values by now.
    m_sitePanel = new DetailSitePanelModel(this);
}

DetailView::~DetailView() = default;

void DetailView::setTarget(const DetailTarget &target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

void DetailView::onBecameCurrent()
{
    // Before the first load m_loadedTarget is empty and an empty optional equals no target, so
    // even a default-constructed target loads once. Coming back to the same target keeps what is
    // on screen.
    if (m_loadedTarget == m_target)
        return;
    startLoad();
}

DetailView::TitleFlow DetailView::titleFlow() const
{
    // Copies the current generation without raising it, so several actions on one title can run
    // side by side. If a flow is taken at generation 4 and a retry moves the model to 5, the flow
    // turns false.
    TitleFlow flow;
    flow.m_alive = guard();
    flow.m_view = this;
    flow.m_generation = m_generation;
    return flow;
}

// ---- loading ---------------------------------------------------------------------------------

void DetailView::startLoad()
{
    // Recorded before the outcome is known, so a failed load counts too: becoming current again
    // with this target does not repeat it, and it takes retry() to do so.
    m_loadedTarget = m_target;
    loadTarget();
}

QCoro::Task<> DetailView::loadTarget()
{
    // The generation has to move before overviewChanged goes out. The bindings then reread
    // playEnabled and favoriteEnabled, which compare it with m_detailGeneration and turn false for
    // the title still shown.
    const Flow flow = startFlow(m_generation);
    m_loadScope.renew();
    // The shown title (if any) now belongs to an earlier target: its buttons go disabled.
    emit overviewChanged();
    setLoading(true);
    setErrorMsg(std::nullopt);
    // The site selection and cached candidates go at once, but m_detail, m_sources and m_matches
    // stay until the loader replaces them, which keeps the previous title and its rail visible.
    setActiveSourceKey(std::nullopt);
    clearSourceResults();
    setSelectedVodItem(std::nullopt);
    setSelectedVodDetail(std::nullopt);
    if (!client())
        co_return;
    // Both branches are started here and run on their own; nothing follows them.
    if (m_target.isFilm())
        loadFilm(flow, m_target);
    else
        loadVodItem(flow, m_target);
}

QCoro::Task<> DetailView::loadFilm(Flow flow, DetailTarget target)
{
    QuorlinClient *api = client();
    // Started together; applied in this order.
    QCoro::Task<Result<FilmDetailData>> filmTask = api->getFilmDetail(target.lookupCard(), m_loadScope);
    // A QCoro task starts running when it is called, so both requests are already out before the
    // first co_await and the waiting times overlap.
    QCoro::Task<Result<QList<VodSourceInfo>>> sitesTask = api->getVodSources();

    Result<FilmDetailData> film = co_await std::move(filmTask);
    if (!flow)
        co_return;
    if (!film) {
        // A failed load never leaves an earlier title under this target's route.
        replaceDetail(std::nullopt);
        setMatches({});
        setSources({});
        setLoading(false);
        setErrorMsg(film.error().description());
        co_return;
    }

    const Result<QList<VodSourceInfo>> sites = co_await std::move(sitesTask);
    if (!flow)
        co_return;
    const FilmDetailData &answer = film.value();
    // The matches and the favourite mark are copied out first, because answer refers to the value
    // that is moved into replaceDetail below.
    const QList<VodMatchResult> matches = answer.vodMatches;
    const bool favorited = answer.isFavorited;
    replaceDetail(std::move(film.value()));
    setMatches(matches);
    // A failed site request is not an error for the screen: the rail is then built from an empty
    // site list and the title's matches.
    setSources(fmt::mergeSources(sites ? sites.value() : QList<VodSourceInfo>{}, matches));
    // Has to follow replaceDetail, which resets the mark to false.
    setFavorited(favorited);
    setLoading(false);
}

QCoro::Task<> DetailView::loadVodItem(Flow flow, DetailTarget target)
{
    const VodSourceInfo source = target.source;
    const VodDramaItem item = target.item;
    const VodMatchResult own = fmt::itemMatch(source, item);

    // The item shows at once, with its site's panel and the item as the chosen candidate.
    replaceDetail(fmt::itemDetail(source, item));
    setMatches({own});
    setSources({source});
    setActiveSourceKey(source.key);
    setSourceResults(source.key, {item});
    setSelectedVodItem(item);
    setLoading(false);
    // The item's episodes are on their way: the site panel shows them as loading.
    setLoadingEpisodes(true);

    // Not checked for null here: loadTarget did so just before, and nothing has been awaited
    // since.
    QuorlinClient *api = client();
    QCoro::Task<Result<QList<VodSourceInfo>>> sitesTask = api->getVodSources();
    QCoro::Task<Result<VodDetailData>> itemTask = api->getVodDetail(VodItemRef::of(source.key, item), m_loadScope);
    // The catalogue title of the same work, looked up by the item's Douban id and name.
    QCoro::Task<Result<FilmDetailData>> filmTask = api->getFilmDetail(target.lookupCard(), m_loadScope);

    const Result<QList<VodSourceInfo>> sites = co_await std::move(sitesTask);
    if (!flow)
        co_return;
    const QList<VodSourceInfo> siteList = sites ? sites.value() : QList<VodSourceInfo>{};

    // The three answers are applied in the order sites, item, film, whichever arrives first, so a
    // slow site list also holds back the episodes.
    Result<VodDetailData> itemDetail = co_await std::move(itemTask);
    if (!flow)
        co_return;
    // Only while this site and this item are still the chosen ones: a candidate picked
    // meanwhile keeps its own detail and loading flag.
    if (isActiveSource(source.key) && m_selectedVodItem && m_selectedVodItem->id == item.id) {
        if (itemDetail)
            setSelectedVodDetail(std::move(itemDetail.value()));
        // Cleared on failure as well, so the panel stops showing the episodes as loading and the
        // chosen item is left without a detail.
        setLoadingEpisodes(false);
    }

    Result<FilmDetailData> film = co_await std::move(filmTask);
    if (!flow)
        co_return;
    // Without a catalogue answer the item's own detail stays on screen and no error is set. The
    // rail still gains the sites that were loaded.
    if (!film) {
        setSources(fmt::mergeSources(siteList, {own}));
        co_return;
    }
    const QList<VodMatchResult> merged = fmt::mergeItemMatches(own, film.value().vodMatches);
    const bool favorited = film.value().isFavorited;
    // Uses setDetail and not replaceDetail: this is the same work with fuller data, so a candidate
    // load or an automatic search begun since the item appeared keeps its flags.
    setDetail(std::move(film.value()));
    setMatches(merged);
    setSources(fmt::mergeSources(siteList, merged));
    setFavorited(favorited);
}

void DetailView::replaceDetail(std::optional<FilmDetailData> detail)
{
    // Coroutines of the previous title return on their stale flow without resetting their flags,
    // so that is done here. m_favoriteBusy is left out because runFavoriteToggle clears it itself,
    // even after the title has changed.
    setDetail(std::move(detail));
    setFavorited(false);
    setLoadingSource(false);
    setLoadingEpisodes(false);
    setQuickPlaying(false);
    setQuickPlayError(std::nullopt);
}

// ---- actions ---------------------------------------------------------------------------------

void DetailView::retry()
{
    // Goes past the comparison in onBecameCurrent, so an unchanged target loads again.
    startLoad();
}

void DetailView::showOverview()
{
    setActiveSourceKey(std::nullopt);
    // A site's search or a candidate's episodes still on their way no longer show: their
    // answers are stored or dropped, and their loading marks go.
    setLoadingSource(false);
    setLoadingEpisodes(false);
}

void DetailView::selectSite(const QString &key)
{
    // While the next title loads, the previous one's rail still shows: a site picked there
    // would search for the wrong title.
    if (!detailIsCurrent())
        return;
    selectSource(key);
}

void DetailView::play()
{
    if (!playEnabled())
        return;
    // The detail is passed by value, so the run keeps its own copy if m_detail is replaced while
    // it waits.
    playFromBestSource(*m_detail);
}

void DetailView::toggleFavorite()
{
    if (!favoriteEnabled())
        return;
    runFavoriteToggle(m_detail->film);
}

QCoro::Task<> DetailView::runFavoriteToggle(FilmCard card)
{
    if (m_favoriteBusy || !client())
        co_return;
    // Two guards with different reach. If the user moves from title A to B during the request,
    // alive still holds and the busy mark is cleared, but sameTitle is false and B's favourite
    // mark is left alone. With one title guard for both, the button would stay disabled on B.
    const Flow alive = guard();
    const TitleFlow sameTitle = titleFlow();
    setFavoriteBusy(true);
    const bool favorited = co_await client()->toggleFavorite(std::move(card));
    if (!alive)
        co_return;
    setFavoriteBusy(false);
    if (sameTitle)
        setFavorited(favorited);
}

void DetailView::openRelated(int index)
{
    // The index comes from the view: with 5 related titles, 0 to 4 are accepted and the rest is
    // ignored.
    if (!appState() || !m_detail || index < 0 || index >= m_detail->related.size())
        return;
    appState()->openDetail(m_detail->related.at(index));
}

// ---- display values --------------------------------------------------------------------------

bool DetailView::detailIsCurrent() const
{
    // Both parts are needed. A title set in generation 3 stops being current when a retry starts
    // 4, until setDetail stamps 4; a failed load stamps the generation too, but with no title.
    return m_detail.has_value() && m_detailGeneration == m_generation;
}

DetailView::BodyState DetailView::bodyState() const
{
    // A title on screen wins over loading and error, so loading the next target does not blank the
    // body.
    if (m_loading && !m_detail)
        return Loading;
    if (m_errorMsg && !m_detail)
        return Error;
    if (m_detail)
        return Content;
    return Nothing;
}

QVariantList DetailView::railEntries() const
{
    // Keeps the order of m_sources, because activeRailIndex returns a position in that list.
    QVariantList out;
    out.reserve(m_sources.size());
    for (const VodSourceInfo &s : m_sources)
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("title"), fmt::railTitle(s)}});
    return out;
}

int DetailView::activeRailIndex() const
{
    if (!m_activeSourceKey)
        return -1;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (quorlin::text::textEquals(m_sources.at(i).key, *m_activeSourceKey))
            return int(i);
    }
    // Also reached when a key is selected that no site of the rail carries.
    return -1;
}

QString DetailView::activeSourceName() const
{
    return m_activeSourceKey ? fmt::siteName(m_sources, *m_activeSourceKey) : QString();
}

QString DetailView::activeBackdropURL() const
{
    return fmt::activeBackdropURL(m_activeSourceKey.has_value(), m_selectedVodDetail,
                                  m_selectedVodItem, m_detail);
}

QString DetailView::title() const
{
    return m_detail ? m_detail->film.title : QString();
}

QString DetailView::posterUrl() const
{
    return m_detail ? fmt::posterOrBackdrop(m_detail->film) : QString();
}

QString DetailView::factLine() const
{
    return m_detail ? fmt::factLine(m_detail->film) : QString();
}

QString DetailView::synopsis() const
{
    return m_detail ? m_detail->film.synopsis : QString();
}

QString DetailView::directorsLine() const
{
    return m_detail ? fmt::directorsLine(m_detail->film.directors) : QString();
}

QString DetailView::actorsLine() const
{
    return m_detail ? fmt::actorsLine(m_detail->film.actors) : QString();
}

QString DetailView::playLabel() const
{
    return fmt::playButtonLabel(m_quickPlaying,
                                m_detail ? m_detail->watchHistory : std::nullopt);
}

bool DetailView::playEnabled() const
{
    return detailIsCurrent() && !m_quickPlaying;
}

QString DetailView::favoriteTitle() const
{
    return m_isFavorited ? fmt::favoritedText : fmt::favoriteText;
}

QString DetailView::favoriteSymbol() const
{
    return m_isFavorited ? fmt::favoritedSymbol : fmt::favoriteSymbol;
}

bool DetailView::favoriteEnabled() const
{
    return detailIsCurrent() && !m_favoriteBusy;
}

std::optional<QList<VodDramaItem>> DetailView::sourceResults(const QString &key) const
{
    // Looked up by the same normalised key that setSourceResults stores under; a raw key could
    // miss its entry and cause a second search.
    const auto it = m_sourceResultsMap.constFind(quorlin::text::nfc(key));
    if (it == m_sourceResultsMap.constEnd())
        return std::nullopt;
    return *it;
}

bool DetailView::isActiveSource(const QString &key) const
{
    return m_activeSourceKey && quorlin::text::textEquals(*m_activeSourceKey, key);
}

// ---- view state (write) ----------------------------------------------------------------------

void DetailView::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit bodyStateChanged();
}

void DetailView::setDetail(std::optional<FilmDetailData> detail)
{
    // Compared before the move. bodyState depends on whether a title exists, not on which one, so
    // swapping one title for another sends no bodyStateChanged.
    const bool presenceChanged = m_detail.has_value() != detail.has_value();
    m_detail = std::move(detail);
    // Stamped before the signals below, since their receivers reread detailIsCurrent through the
    // button states.
    m_detailGeneration = m_generation;
    m_related->setRecords(m_detail ? m_detail->related : QList<FilmCard>{});
    emit overviewChanged();
    emit selectionChanged(); // the backdrop falls back to the title's images
    emit sitePanelChanged();
    if (presenceChanged)
        emit bodyStateChanged();
}

void DetailView::setSources(QList<VodSourceInfo> sources)
{
    if (m_sources == sources)
        return;
    m_sources = std::move(sources);
    emit railChanged();
    // The active index and site name are derived from m_sources, so they can change although the
    // selected key does not.
    emit selectionChanged();
    emit sitePanelChanged();
}

void DetailView::setMatches(QList<VodMatchResult> matches)
{
    // Emits nothing because no property of this model is computed from the matches; code that
    // needs them reads the list as it stands at that moment.
    m_matches = std::move(matches);
}

void DetailView::setFavorited(bool favorited)
{
    if (m_isFavorited == favorited)
        return;
    m_isFavorited = favorited;
    emit overviewChanged();
    emit sitePanelChanged();
}

void DetailView::setErrorMsg(std::optional<QString> text)
{
    if (m_errorMsg == text)
        return;
    m_errorMsg = std::move(text);
    emit bodyStateChanged();
}

void DetailView::setActiveSourceKey(std::optional<QString> key)
{
    if (m_activeSourceKey == key)
        return;
    m_activeSourceKey = std::move(key);
    emit selectionChanged();
    emit sitePanelChanged();
}

void DetailView::setSourceResults(const QString &key, QList<VodDramaItem> items)
{
    m_sourceResultsMap.insert(quorlin::text::nfc(key), std::move(items));
    emit sitePanelChanged();
}

void DetailView::clearSourceResults()
{
    // Done before the early return, as a site can be under search with no list cached yet. A stale
    // search leaves without removing its mark, and a leftover one would make selectSource wait for
    // an answer that is dropped.
    m_searchingSites.clear();
    if (m_sourceResultsMap.isEmpty())
        return;
    m_sourceResultsMap.clear();
    emit sitePanelChanged();
}

void DetailView::setLoadingSource(bool loading)
{
    if (m_loadingSource == loading)
        return;
    m_loadingSource = loading;
    emit sitePanelChanged();
}

void DetailView::setSelectedVodItem(std::optional<VodDramaItem> item)
{
    m_selectedVodItem = std::move(item);
    emit selectionChanged();
    emit sitePanelChanged();
}

void DetailView::setSelectedVodDetail(std::optional<VodDetailData> detail)
{
    m_selectedVodDetail = std::move(detail);
    emit selectionChanged();
    emit sitePanelChanged();
}

void DetailView::setLoadingEpisodes(bool loading)
{
    if (m_loadingEpisodes == loading)
        return;
    m_loadingEpisodes = loading;
    emit sitePanelChanged();
}

void DetailView::setQuickPlaying(bool running)
{
    if (m_quickPlaying == running)
        return;
    m_quickPlaying = running;
    emit overviewChanged();
}

void DetailView::setQuickPlayError(std::optional<QString> text)
{
    if (m_quickPlayError == text)
        return;
    m_quickPlayError = std::move(text);
    emit overviewChanged();
}

void DetailView::setFavoriteBusy(bool busy)
{
    if (m_favoriteBusy == busy)
        return;
    m_favoriteBusy = busy;
    // One flag serves the overview's button and the panel's, so both are told.
    emit overviewChanged();
    emit sitePanelChanged();
}
