// The detail screen's resource-site selection: a site of the rail and its chosen candidate.
//
// Each pick starts its own run and nothing cancels an earlier one; an answer is applied only
// while it still concerns what is on screen (the same title, the same site, the same
// candidate). The loading marks follow what they were set for: picking another site, a cached
// list or the overview clears the searching mark, and leaving a candidate clears its
// episode-loading mark, so no panel keeps a spinner for a request whose answer will be dropped.
#include "DetailView.h"

#include "AppState.h"
#include "DetailFormat.h"
#include "QuorlinClient.h"
#include "TextRules.h"

namespace fmt = quorlin::detail;

QCoro::Task<> DetailView::selectSource(QString key)
{
    setActiveSourceKey(key);
    setSelectedVodItem(std::nullopt);
    setSelectedVodDetail(std::nullopt);
    setLoadingEpisodes(false);

    const QString normalKey = quorlin::text::nfc(key);
    if (const std::optional<QList<VodDramaItem>> cached = sourceResults(key)) {
        setLoadingSource(false);
        if (cached->size() == 1)
            co_await loadEpisodes(key, cached->first());
        co_return;
    }
    // The site's search is already under way: its answer is applied when it comes.
    if (m_searchingSites.contains(normalKey)) {
        setLoadingSource(true);
        co_return;
    }
    QuorlinClient *api = client();
    if (!api)
        co_return;

    const TitleFlow flow = titleFlow();
    setLoadingSource(true);
    m_searchingSites.insert(normalKey);
    const QString title = m_detail ? m_detail->film.title : QString();
    const QList<VodDramaItem> hinted = fmt::hintedCandidates(m_matches, key, title);
    const Result<QList<VodDramaItem>> found =
        co_await api->searchVodBySource(key, fmt::siteSearchKeyword(title), 1, fmt::siteSearchLimit, m_loadScope);
    if (!flow)
        co_return;
    m_searchingSites.remove(normalKey);
    const QList<VodDramaItem> list = found && !found.value().isEmpty() ? found.value() : hinted;
    setSourceResults(key, list);
    if (!isActiveSource(key))
        co_return;
    setLoadingSource(false);
    if (list.size() == 1)
        co_await loadEpisodes(key, list.first());
}

QCoro::Task<> DetailView::loadEpisodes(QString sourceKey, VodDramaItem item)
{
    setSelectedVodItem(item);
    setSelectedVodDetail(std::nullopt);
    setLoadingEpisodes(true);
    QuorlinClient *api = client();
    if (!api)
        co_return;

    const TitleFlow flow = titleFlow();
    Result<VodDetailData> answer = co_await api->getVodDetail(VodItemRef::of(sourceKey, item), m_loadScope);
    if (!flow)
        co_return;
    // Only while this site and a candidate of this id are still chosen.
    if (!isActiveSource(sourceKey) || !m_selectedVodItem || m_selectedVodItem->id != item.id)
        co_return;
    if (answer)
        setSelectedVodDetail(std::move(answer.value()));
    else
        setSelectedVodDetail(std::nullopt);
    setLoadingEpisodes(false);
}
