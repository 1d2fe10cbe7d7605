// The catalogue and resource-site endpoints.
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "QuorlinClientCore.h"
#include "TextRules.h"

using quorlin::text::textEqualsIgnoringCase;
using quorlin::wire::BodyWriter;
using Core = QuorlinClientCore;

namespace {

// Turns catalogue, video-source and app-version requests into decoded payloads or errors. Each
// client method builds a query or JSON body and sends one request through Core::get or Core::post.
// getHome and getFilmDetail then reconcile the answer with the local store, while parseVod and
// getAppVersion resolve the addresses in it. Methods that use the client again after the wait copy
// m_alive beforehand and test it first, because the client may be destroyed meanwhile; those that
// only forward a task or unpack a result do without.
QuorlinClient::Query filmQuery(const QString &doubanId, const QString &title)
{
    return {{QStringLiteral("douban_id"), doubanId}, {QStringLiteral("title"), title}};
}

QuorlinClient::Query platformQuery(const QString &platform)
{
    return {{QStringLiteral("platform"), platform}};
}

} // namespace

QCoro::Task<Result<HomeData>> QuorlinClient::getHome()
{
    // The flag is copied into the coroutine's frame before the wait, since m_alive itself could
    // not be read once the client is destroyed.
    std::shared_ptr<bool> alive = m_alive;
    Result<HomeData> result = co_await Core::get<HomeData>(this, QString::fromUtf8("api/tv/home"), Query());
    // This test comes before any use of m_store below, even when the request itself succeeded.
    if (!*alive)
        co_return Core::gone();
    if (!result)
        co_return result;
    HomeData home = std::move(result.value());
    if (!home.continueWatching.isEmpty()) {
        // The server's list replaces the local one; a title known on both sides keeps the
        // newer entry, so a position whose sync has not reached the server is not rolled back.
        QList<WatchHistoryItem> merged = LocalStore::dedupeHistory(home.continueWatching);
        const QList<WatchHistoryItem> local = m_store->watchHistory();
        // Maps each key to an index in local, which is a const copy, so the indexes stay valid
        // throughout the merge.
        QHash<QString, qsizetype> localByKey;
        for (qsizetype i = 0; i < local.size(); ++i)
            localByKey.insert(local[i].dedupeKey(), i);
        for (WatchHistoryItem &entry : merged) {
            auto it = localByKey.constFind(entry.dedupeKey());
            // Only a strictly newer local entry wins: local 250 against server 100 takes the local
            // one, while a tie at 100 keeps the server's. Titles known only locally are not added
            // to the list.
            if (it != localByKey.constEnd() && local[*it].timestamp > entry.timestamp)
                entry = local[*it];
        }
        // Entries may have been swapped since the first pass, so the list goes through
        // dedupeHistory again before it is stored and shown.
        merged = LocalStore::dedupeHistory(merged);
        m_store->setWatchHistory(merged);
        home.continueWatching = merged;
    } else {
        // An empty server list does not wipe the local history; the store is left untouched and
        // its entries are shown instead.
        home.continueWatching = m_store->watchHistory();
    }
    co_return home;
}

QCoro::Task<Result<ChannelsData>> QuorlinClient::getChannels()
{
    // Not a coroutine: the task of Core::get is returned as it is, and its parameters are held by
    // value in its own frame.
    return Core::get<ChannelsData>(this, QString::fromUtf8("api/tv/channels"), {});
}

QCoro::Task<Result<FilmPageData>> QuorlinClient::getFilms(FilmQuery query, int page, int limit, CancelToken cancel)
{
    // Every filter is sent, including empty ones. The token travels along so that finish() can
    // answer gone() if the call was cancelled by the time the body is decoded.
    return Core::get<FilmPageData>(this, QString::fromUtf8("api/tv/films"),
                                   {{QString::fromUtf8("channel"), query.channel},
                                    {QString::fromUtf8("genre"), query.genre},
                                    {QString::fromUtf8("region"), query.region},
                                    {QString::fromUtf8("year"), query.year},
                                    {QString::fromUtf8("sort"), query.sort},
                                    {QString::fromUtf8("page"), QString::number(page)},
                                    {QString::fromUtf8("limit"), QString::number(limit)}},
                                   cancel);
}

QCoro::Task<Result<FilmPageData>> QuorlinClient::searchFilms(QString keyword, int page, int limit, CancelToken cancel)
{
    return Core::get<FilmPageData>(this, QString::fromUtf8("api/tv/search"),
                                   {{QString::fromUtf8("q"), keyword},
                                    {QString::fromUtf8("page"), QString::number(page)},
                                    {QString::fromUtf8("limit"), QString::number(limit)}},
                                   cancel);
}

QCoro::Task<Result<FilmDetailData>> QuorlinClient::getFilmDetail(FilmCard lookup, CancelToken cancel)
{
    std::shared_ptr<bool> alive = m_alive;
    QString path = QString::fromUtf8("api/tv/film");
    Query query;
    // A positive id goes into the path, so id 42 asks for api/tv/film/42 with no query. Id 0 or
    // below falls back to the plain path with douban_id and title as the query.
    if (lookup.id >= 1)
        path += QLatin1Char('/') + QString::number(lookup.id);
    else
        query = filmQuery(lookup.doubanId, lookup.title);
    Result<FilmDetailData> result = co_await Core::get<FilmDetailData>(this, path, query, cancel);
    // Tests the token once more as well as the client, so a cancelled lookup does not go on to
    // read the store.
    if (!*alive || cancel.isCancelled())
        co_return Core::gone();
    if (!result)
        co_return result;
    FilmDetailData detail = std::move(result.value());
    // A reference into detail, so detail must not be moved from while film is still in use.
    const FilmCard &film = detail.film;
    // Without a token the favourite flag is answered from the local store; with one, the value in
    // the server's answer stands.
    if (m_store->authToken().isEmpty())
        detail.isFavorited = m_store->isLocalFavorited(film.id, film.doubanId, film.title);
    std::optional<WatchHistoryItem> local;
    for (const WatchHistoryItem &entry : m_store->watchHistory()) {
        // Takes the first entry in store order that matches by id or by title. The guards keep an
        // id of 0 or an empty title from matching entries that lack them too.
        if ((film.id > 0 && entry.contentId == film.id)
            || (!film.title.isEmpty() && textEqualsIgnoringCase(entry.title, film.title))) {
            local = entry;
            break;
        }
    }
    // The local position is used when the server sent none or when it is strictly newer; on equal
    // timestamps the server's stays.
    if (local && (!detail.watchHistory || local->timestamp > detail.watchHistory->timestamp))
        detail.watchHistory = local;
    co_return detail;
}

QCoro::Task<Result<QList<VodSourceInfo>>> QuorlinClient::getVodSources()
{
    Result<VodSourcesData> result = co_await Core::get<VodSourcesData>(this, QString::fromUtf8("api/tv/vod/sources"), Query());
    // The payload type differs from the returned one, so the error is passed on by itself. Only
    // the local result is read after the wait, which is why no m_alive copy is taken.
    if (!result)
        co_return result.error();
    co_return result->sources;
}

QCoro::Task<Result<QList<VodMatchResult>>> QuorlinClient::matchVod(FilmCard film, MatchMode::Mode mode)
{
    const auto body = BodyWriter()
                          .add("content_id", film.id)
                          .add("douban_id", film.doubanId)
                          .add("title", film.title)
                          .add("year", film.year)
                          .add("force", mode == MatchMode::Refresh)
                          .result();
    Result<VodMatchData> result = co_await Core::post<VodMatchData>(this, QString::fromUtf8("api/tv/vod/match"), body);
    if (!result)
        co_return result.error();
    co_return result->matches;
}

QCoro::Task<Result<QList<VodDramaItem>>> QuorlinClient::searchVodBySource(QString sourceKey, QString keyword,
                                                                          int page, int limit, CancelToken cancel)
{
    const auto body = BodyWriter()
                          .add("source_key", sourceKey)
                          .add("keyword", keyword)
                          .add("page", page)
                          .add("limit", limit)
                          .result();
    // A connection of its own while the other sites' searches run (the slot is held until the
    // answer is decoded).
    FanOutLane::Slot slot = m_lane.acquire();
    // The slot's manager replaces the client's own for this call, so slot has to stay a named
    // local that lives past the co_await.
    Result<VodSearchData> result = co_await Core::post<VodSearchData>(this, QString::fromUtf8("api/tv/vod/search"), body,
                                                                      cancel, slot.manager());
    if (!result)
        co_return result.error();
    co_return result->list;
}

QCoro::Task<Result<VodDetailData>> QuorlinClient::getVodDetail(VodItemRef item, CancelToken cancel)
{
    const auto body = BodyWriter()
                          .add("source_key", item.sourceKey)
                          .add("vod_id", item.vodId)
                          .add("vod_name", item.vodName)
                          .result();
    // body is copied into the frame of Core::post, so it outlives this function, which returns
    // before the task need be finished.
    return Core::post<VodDetailData>(this, QString::fromUtf8("api/tv/vod/detail"), body, cancel);
}

QCoro::Task<Result<VodParseData>> QuorlinClient::parseVod(QString sourceKey, QString url)
{
    std::shared_ptr<bool> alive = m_alive;
    const auto body = BodyWriter().add("source_key", sourceKey).add("url", url).result();
    Result<VodParseData> result = co_await Core::post<VodParseData>(this, QString::fromUtf8("api/tv/vod/parse"), body);
    // resolveURL below is called on the client, so a destroyed client has to be ruled out first.
    if (!*alive)
        co_return Core::gone();
    if (!result)
        co_return result;
    VodParseData data = std::move(result.value());
    data.playUrl = resolveURL(data.playUrl);
    data.proxyUrl = resolveURL(data.proxyUrl);
    co_return data;
}

QCoro::Task<Result<AppUpdateInfo>> QuorlinClient::getAppVersion(QString platform)
{
    std::shared_ptr<bool> alive = m_alive;
    Result<AppUpdateInfo> result = co_await Core::get<AppUpdateInfo>(this, QString::fromUtf8("api/tv/app/version"),
                                                                     platformQuery(platform));
    if (!*alive)
        co_return Core::gone();
    if (!result)
        co_return result;
    AppUpdateInfo info = std::move(result.value());
    // An empty address stays empty and is not passed to resolveURL, so callers can still tell that
    // none was given.
    if (!info.apkUrl.isEmpty())
        info.apkUrl = resolveURL(info.apkUrl);
    if (!info.downloadUrl.isEmpty())
        info.downloadUrl = resolveURL(info.downloadUrl);
    co_return info;
}
