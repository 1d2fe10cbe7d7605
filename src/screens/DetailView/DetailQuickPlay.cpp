// The detail screen's automatic source search: finds a playable resource-site item for the
// shown title and opens the player with it.
//
// Three phases, always in this order, the first item whose episode list loads and is not
// empty wins: the title's watch-history entry, the title's match list (asked of the server
// only when the screen has none), then one title search per rail site. Requests go out one at
// a time. Each item is requested at most once per run (SourceFinder, by "<site key>:<item id
// text>": the history entry's stored id text unchanged, so "0012" and "12" are different items).
//
// A run belongs to the title it was started for: once a later target or retry begins, or the
// screen is gone, it stops at its next await and writes nothing more (the new title's load
// resets the busy flag), and it never opens the player for a title the user has left.
#include "DetailView.h"

#include "AppState.h"
#include "DetailFormat.h"
#include "QuorlinClient.h"
#include "SourceFinder.h"
#include "SourceRules.h"
#include "TextRules.h"

namespace {

const QString noSourceText =
    QStringLiteral("暂未在可用资源站找到可播放片源，可从左侧手动切换资源站查看");

// The chosen match first, then the screen's matches of every other site, in their order.
QList<VodMatchResult> requestMatches(const VodMatchResult &chosen, const QList<VodMatchResult> &matches)
{
    QList<VodMatchResult> out{chosen};
    for (const VodMatchResult &m : matches) {
        if (m.sourceKey != chosen.sourceKey)
            out.append(m);
    }
    return out;
}

} // namespace

QString quorlin::detail::quickPlayKeyword(const QString &title)
{
    return quorlin::text::trimmed(title);
}

const VodDramaItem *quorlin::detail::pickSearchItem(const QList<VodDramaItem> &items, const QString &keyword)
{
    if (items.isEmpty())
        return nullptr;
    for (const VodDramaItem &item : items) {
        if (quorlin::text::textEqualsIgnoringCase(quorlin::text::trimmed(item.name), keyword))
            return &item;
    }
    return &items.first();
}

QCoro::Task<> DetailView::playFromBestSource(FilmDetailData detail)
{
    if (m_quickPlaying)
        co_return;
    QuorlinClient *client = this->client();
    if (!client)
        co_return;
    const TitleFlow flow = titleFlow();
    setQuickPlaying(true);
    setQuickPlayError(std::nullopt);

    const FilmCard film = detail.film;
    const QString title = film.title;
    quorlin::source::SourceFinder finder(client, m_loadScope);

    // Opens the player with the chosen match and ends the run; nothing is awaited after it.
    const auto play = [&](const VodMatchResult &chosen, const VodDetailData &answer, qint64 episodeIndex,
                          double start) {
        PlaybackRequest request = quorlin::source::playbackRequest(
            film, requestMatches(chosen, m_matches), answer.episodes, episodeIndex, start, detail.related);
        setQuickPlaying(false);
        if (AppState *app = appState())
            app->openPlayer(request);
    };

    // Phase 1: the watch-history entry, its stored id text asked for under the shown title.
    if (detail.watchHistory && !detail.watchHistory->sourceKey.isEmpty() && !detail.watchHistory->vodId.isEmpty()) {
        const WatchHistoryItem h = *detail.watchHistory;
        const VodItemRef stored{h.sourceKey, h.vodId, title};
        std::optional<VodDetailData> answer = co_await finder.playable(stored);
        if (!flow)
            co_return;
        if (answer) {
            VodMatchResult chosen;
            chosen.sourceKey = h.sourceKey;
            chosen.sourceName = h.sourceName.isEmpty() ? quorlin::detail::siteName(m_sources, h.sourceKey)
                                                       : h.sourceName;
            chosen.vodId = quorlin::source::parseVodId(h.vodId).value_or(answer->id);
            chosen.vodName = answer->name.isEmpty() ? title : answer->name;
            play(chosen, *answer, h.episode, h.progress > 5.0 ? h.progress : 0.0);
            co_return;
        }
    }

    // Phase 2: the match list, asked of the server only when the screen has none.
    QList<VodMatchResult> candidates = m_matches;
    if (candidates.isEmpty()) {
        auto answer = co_await client->matchVod(film, MatchMode::Cached);
        if (!flow)
            co_return;
        if (answer.ok() && !answer->isEmpty()) {
            candidates = *answer;
            setMatches(candidates);
        }
    }
    for (const VodMatchResult &m : std::as_const(candidates)) {
        if (m.sourceKey.isEmpty() || m.vodId < 1)
            continue;
        VodItemRef item = VodItemRef::of(m);
        if (item.vodName.isEmpty())
            item.vodName = title;
        std::optional<VodDetailData> answer = co_await finder.playable(std::move(item));
        if (!flow)
            co_return;
        if (answer) {
            play(m, *answer, 0, 0.0);
            co_return;
        }
    }

    // Phase 3: a title search on each site of the rail, one picked item per site.
    const QList<VodSourceInfo> sites = m_sources;
    const QString keyword = quorlin::detail::quickPlayKeyword(title);
    for (const VodSourceInfo &site : sites) {
        if (site.key.isEmpty())
            continue;
        QList<VodDramaItem> list;
        if (std::optional<QList<VodDramaItem>> cached = sourceResults(site.key)) {
            list = std::move(*cached);
        } else {
            auto answer = co_await client->searchVodBySource(site.key, keyword, 1, 12, m_loadScope);
            if (!flow)
                co_return;
            if (answer.ok())
                list = *answer;
            setSourceResults(site.key, list);
        }
        const VodDramaItem *picked = quorlin::detail::pickSearchItem(list, keyword);
        if (!picked)
            continue;
        const VodDramaItem item = *picked;
        std::optional<VodDetailData> answer = co_await finder.playable(VodItemRef::of(site.key, item));
        if (!flow)
            co_return;
        if (answer) {
            VodMatchResult chosen;
            chosen.sourceKey = site.key;
            chosen.sourceName = site.name.isEmpty() ? site.key : site.name;
            chosen.vodId = item.id;
            chosen.vodName = item.name;
            play(chosen, *answer, 0, 0.0);
            co_return;
        }
    }

    setQuickPlayError(noSourceText);
    setQuickPlaying(false);
}
