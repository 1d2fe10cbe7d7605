/*
 * Turns the detail screen's view state into the values its site panel shows, and the panel's
 * buttons into calls on the view. The view's change signals lead to refresh, which builds a
 * complete new set of values, refills the two list models and emits changed when the values
 * differ. Playback does not rely on those stored values: a click reads the view again, builds a
 * request from what it holds at that moment and passes it to openPlayer. Favourite clicks and
 * candidate picks go to the view, whose signals then bring the result back here.
 */
#include "DetailSitePanelModel.h"

#include "AppState.h"
#include "DetailFormat.h"
#include "DetailView.h"
#include "SourceRules.h"

namespace fmt = quorlin::detail;

// The view must have its own members ready before it creates this object, because the refresh at
// the end already reads them. Both list models are children of this object.
DetailSitePanelModel::DetailSitePanelModel(DetailView *view)
    : QObject(view),
      m_view(view),
      m_candidates(new RecordList<FilmCard>({}, this)),
      m_episodes(new RecordList<QString>({}, this))
{
    connect(view, &DetailView::sitePanelChanged, this, &DetailSitePanelModel::refresh);
    // The overview signal matters too: loadTarget sends it when a new load makes the shown title
    // outdated, and the play and favourite buttons here depend on that.
    connect(view, &DetailView::overviewChanged, this, &DetailSitePanelModel::refresh);
    refresh();
}

// No selected site and a site without a stored answer both give an empty list, so a caller that
// must tell them apart has to look at the key or the loading mark.
QList<VodDramaItem> DetailSitePanelModel::candidateList() const
{
    const std::optional<QString> &key = m_view->activeSourceKey();
    return key ? m_view->sourceResults(*key).value_or(QList<VodDramaItem>{}) : QList<VodDramaItem>{};
}

void DetailSitePanelModel::refresh()
{
    // Starting from defaults means a field that the current state does not set goes blank, so
    // nothing of an earlier candidate or site is left behind.
    Values v;
    const std::optional<QString> &key = m_view->activeSourceKey();
    const std::optional<FilmDetailData> &detail = m_view->detail();
    const QList<VodDramaItem> list = candidateList();
    const std::optional<VodDramaItem> &item = m_view->selectedVodItem();
    const std::optional<VodDetailData> &vodDetail = m_view->selectedVodDetail();
    const FilmCard film = detail ? detail->film : FilmCard{};
    QList<QString> labels;

    if (key) {
        v.siteName = fmt::siteName(m_view->sources(), *key);
        // The order of these tests matters. A site still being searched has an empty list as well,
        // so testing for emptiness first would announce a missing title before the answer is in.
        if (m_view->loadingSource()) {
            v.state = Searching;
            v.headerTitle = fmt::searchingHeader(v.siteName);
            v.searchingMessage = fmt::searchingMessage(v.siteName, film.title);
        } else if (list.isEmpty()) {
            v.state = Empty;
            v.headerTitle = v.siteName;
            v.emptyText = fmt::notOnSiteText(v.siteName, film.title);
        } else if (!item) {
            v.state = Candidates;
            v.headerTitle = fmt::candidatesHeader(v.siteName, list.size());
        } else {
            v.state = Selected;
            // With a single candidate there is no choice to go back to; two or more bring the
            // button.
            v.showBack = list.size() >= 2;
            v.backTitle = fmt::backToListTitle(list.size());
            // The candidate's detail may still be absent here, as it is while its episodes load,
            // so the values come from the item and the film until it arrives.
            const fmt::CandidateValues merged = fmt::candidateValues(vodDetail, *item, film);
            v.remarks = merged.remarks;
            v.title = merged.title;
            v.posterUrl = merged.poster;
            v.scoreText = fmt::scoreText(merged.score);
            v.metaLine = fmt::candidateMetaLine(merged);
            v.synopsis = merged.synopsis;
            v.directorLine = merged.director.isEmpty() ? QString() : fmt::directorsPrefix + merged.director;
            v.actorsLine = merged.actors.isEmpty() ? QString() : fmt::actorsPrefix + merged.actors;
            const QList<VodEpisode> episodes = vodDetail ? vodDetail->episodes : QList<VodEpisode>{};
            const std::optional<WatchHistoryItem> history = detail ? detail->watchHistory : std::nullopt;
            // The episode count is 0 until the detail is there, so the resume point is worked out
            // again by the refresh that follows its arrival.
            const fmt::ResumePoint resume = fmt::resumePoint(history, *key, *item, episodes.size());
            const bool loading = m_view->loadingEpisodes();
            v.playTitle = fmt::sitePlayLabel(loading, resume, history);
            // These conditions match the ones request() refuses on; change both together, or an
            // enabled button would do nothing.
            v.playDisabled = loading || episodes.isEmpty() || !m_view->detailIsCurrent();
            v.favoriteTitle = m_view->isFavorited() ? fmt::favoritedText : fmt::favoriteText;
            v.favoriteSymbol = m_view->isFavorited() ? fmt::favoritedSymbol : fmt::favoriteSymbol;
            v.favoriteActive = m_view->isFavorited();
            v.favoriteEnabled = m_view->favoriteEnabled();
            // When nothing is loading and there are no episodes, neither branch runs and the
            // default NoEpisodes stays, which also covers a detail request that failed.
            if (loading) {
                v.episodesState = EpisodesLoading;
            } else if (!episodes.isEmpty()) {
                v.episodesState = EpisodesGrid;
                v.episodesHeader = fmt::episodesHeader(episodes.size());
                labels.reserve(episodes.size());
                for (qsizetype i = 0; i < episodes.size(); ++i)
                    labels.append(fmt::episodeButtonLabel(episodes.at(i), i));
            }
        }
    }

    QList<FilmCard> cards;
    // Outside the grid state the card model is emptied. Inside it, row i is item i of the list,
    // the index pickCandidate expects.
    if (v.state == Candidates) {
        cards.reserve(list.size());
        for (const VodDramaItem &c : list)
            cards.append(c.toFilmCard());
    }
    // The models are refilled before the comparison because their rows are not part of Values: two
    // candidates replaced by two others can leave every text here the same.
    m_candidates->setRecords(std::move(cards));
    m_episodes->setRecords(std::move(labels));
    // One action can send several signals, and each runs this method; the comparison keeps repeats
    // with equal values from reaching the bindings.
    if (v == m_values)
        return;
    m_values = std::move(v);
    emit changed();
}

std::optional<FilmCard> DetailSitePanelModel::card() const
{
    const std::optional<FilmDetailData> &detail = m_view->detail();
    const std::optional<VodDramaItem> &item = m_view->selectedVodItem();
    if (!detail || !item)
        return std::nullopt;
    // The merged candidate values are laid over the shown title's film, the same merge refresh
    // displays, so the card follows what the panel shows.
    return fmt::panelCard(detail->film, fmt::candidateValues(m_view->selectedVodDetail(), *item, detail->film));
}

std::optional<PlaybackRequest> DetailSitePanelModel::request(qint64 episodeIndex, double startSeconds) const
{
    const std::optional<QString> &key = m_view->activeSourceKey();
    const std::optional<FilmDetailData> &detail = m_view->detail();
    const std::optional<VodDramaItem> &item = m_view->selectedVodItem();
    const std::optional<VodDetailData> &vodDetail = m_view->selectedVodDetail();
    // Checked again at the click, since the view may have changed after the button was drawn. The
    // tests on detail and item also guarantee that card() below has a value.
    if (!key || !detail || !item || !vodDetail || vodDetail->episodes.isEmpty() || m_view->loadingEpisodes()
        || !m_view->detailIsCurrent())
        return std::nullopt;
    const VodMatchResult chosen = fmt::chosenMatch(*key, fmt::siteName(m_view->sources(), *key), *item);
    return quorlin::source::playbackRequest(*card(), fmt::panelRequestMatches(chosen, m_view->matches()),
                                            vodDetail->episodes, episodeIndex, startSeconds, detail->related);
}

std::optional<PlaybackRequest> DetailSitePanelModel::playRequest() const
{
    const std::optional<QString> &key = m_view->activeSourceKey();
    const std::optional<FilmDetailData> &detail = m_view->detail();
    const std::optional<VodDramaItem> &item = m_view->selectedVodItem();
    const std::optional<VodDetailData> &vodDetail = m_view->selectedVodDetail();
    if (!key || !detail || !item || !vodDetail)
        return std::nullopt;
    // The resume point is computed afresh from the history and the current episode count; the
    // loading and current-title checks are left to request().
    const fmt::ResumePoint resume =
        fmt::resumePoint(detail->watchHistory, *key, *item, vodDetail->episodes.size());
    return request(resume.episodeIndex, resume.startSeconds);
}

std::optional<PlaybackRequest> DetailSitePanelModel::episodeRequest(int index) const
{
    const std::optional<VodDetailData> &vodDetail = m_view->selectedVodDetail();
    if (!vodDetail || index < 0 || index >= vodDetail->episodes.size())
        return std::nullopt;
    // An episode button starts at 0 seconds even when the watch history names that same episode.
    return request(index, 0);
}

void DetailSitePanelModel::pickCandidate(int index)
{
    const std::optional<QString> &key = m_view->activeSourceKey();
    const QList<VodDramaItem> list = candidateList();
    // The index is checked against the list as it is now, and a pick is ignored while another
    // title loads.
    if (!key || index < 0 || index >= list.size() || !m_view->detailIsCurrent())
        return;
    m_view->loadEpisodes(*key, list.at(index));
}

void DetailSitePanelModel::backToList()
{
    // The site and its stored results are kept, so the next refresh falls back to the grid. With
    // no item selected, loadEpisodes also discards an answer that arrives late.
    m_view->setSelectedVodItem(std::nullopt);
    m_view->setSelectedVodDetail(std::nullopt);
    // The candidate's episodes no longer show: a load still under way for it is dropped.
    m_view->setLoadingEpisodes(false);
}

void DetailSitePanelModel::play()
{
    if (const std::optional<PlaybackRequest> r = playRequest(); r && m_view->appState())
        m_view->appState()->openPlayer(*r);
}

void DetailSitePanelModel::playEpisode(int index)
{
    if (const std::optional<PlaybackRequest> r = episodeRequest(index); r && m_view->appState())
        m_view->appState()->openPlayer(*r);
}

void DetailSitePanelModel::toggleFavorite()
{
    const std::optional<FilmCard> c = card();
    // An absent card means no title or no chosen candidate. The card sent is the panel's merged
    // one, not the overview's film.
    if (!c || !m_view->favoriteEnabled())
        return;
    m_view->runFavoriteToggle(*c);
}
