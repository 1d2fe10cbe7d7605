// The member's session, favourites, watch history and cloud sync.
#include "LocalStore.h"
#include "QuorlinClient.h"
#include "QuorlinClientCore.h"
#include "TextRules.h"

#include <QSet>
#include <QTimer>

using quorlin::json::ListStatus;
using quorlin::text::textEquals;
using quorlin::text::textEqualsIgnoringCase;
using quorlin::wire::BodyWriter;
using Core = QuorlinClientCore;

namespace {

// Keeps the member's session, favourites and watch history in step between the local store and the
// server. Operations on these lists wait for tokenReady(), apply a change locally first, and
// contact the server only if a token is present, so they also work logged out. Lists fetched or
// synced replace the local ones only when marked Complete. Login stores the session and then
// pushes local data up through syncLocalDataToCloud, whose history half is shared with
// saveHistoryItem. After a wait, the copied m_alive flag is tested before the client or its store
// is used again.
constexpr int syncHistoryCount = 30;
constexpr int favoritesPageLimit = 100;
// Bounds the paging in clearFavorites: 10 pages of 100 give at most 1000 favourites looked up.
constexpr int favoritesMaxPages = 10;

// A favourite as the toggle and the sync send it.
std::optional<QByteArray> favoriteBody(const FavoriteItem &f)
{
    // The favourite's own id is left out; the content id, douban_id and title identify the film.
    return BodyWriter()
        .add("content_id", f.contentId)
        .add("douban_id", f.doubanId)
        .add("title", f.title)
        .add("cover", f.cover)
        .add("rate", f.rate)
        .add("year", f.year)
        .add("media_type", f.mediaType)
        .result();
}

std::optional<QByteArray> syncItemBody(const WatchHistoryItem &h)
{
    // progress and duration go through addReal, so a NaN or infinite value makes this result
    // empty. jsonArray then fails too, and with it the body for the whole batch, not just this
    // entry.
    return BodyWriter()
        .add("content_id", h.contentId)
        .add("vod_id", h.vodId)
        .add("source_key", h.sourceKey)
        .add("episode", h.episode)
        .add("title", h.title)
        .add("cover", h.cover)
        .add("episode_label", h.episodeLabel)
        .add("source_name", h.sourceName)
        .add("url", h.url)
        .addReal("progress", h.progress)
        .addReal("duration", h.duration)
        .add("timestamp", h.timestamp)
        .result();
}

std::optional<QByteArray> idsBody(const QList<qint64> &ids)
{
    return BodyWriter().addIds("ids", ids).result();
}

QuorlinClient::Query page(int page, int limit)
{
    return {{QString::fromUtf8("page"), QString::number(page)}, {QString::fromUtf8("limit"), QString::number(limit)}};
}

} // namespace

bool QuorlinClient::hasToken() const
{
    // Read from the store on each call, so a login or logout during a wait is seen at once.
    // Callers in this file await tokenReady() first, as the answer before that may not be final.
    return !m_store->authToken().isEmpty();
}

QCoro::Task<std::optional<MemberProfile>> QuorlinClient::refreshMember()
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive || !hasToken())
        co_return std::nullopt;
    // Remembers which session the request belongs to, for comparison with the store's token once
    // the answer arrives.
    const QString token = m_store->authToken();
    Result<MemberProfile> result = co_await Core::get<MemberProfile>(this, QString::fromUtf8("api/tv/auth/me"), Query());
    if (!*alive)
        co_return std::nullopt;
    if (m_store->authToken() != token)
        co_return m_store->sessionMember(); // a logout or another login meanwhile: its answer is stale
    if (result) {
        m_store->setMember(result.value());
        co_return result.value();
    }
    // A failed request keeps the member already stored, so a network error alone does not log
    // anyone out.
    co_return m_store->member();
}

QCoro::Task<Result<MemberProfile>> QuorlinClient::loginWithPassword(QString email, QString password)
{
    std::shared_ptr<bool> alive = m_alive;
    const auto body = BodyWriter().add("email", email).add("password", password).result();
    Result<PasswordLoginData> result =
        co_await Core::post<PasswordLoginData>(this, QString::fromUtf8("api/tv/auth/login"), body);
    if (!*alive)
        co_return Core::gone();
    if (!result)
        co_return result.error();
    const PasswordLoginData &login = result.value();
    // A successful answer still has to carry both a token and a member; otherwise it is reported
    // as a server error and nothing is stored.
    if (login.token.isEmpty() || !login.member)
        co_return QuorlinError::serverError(QString::fromUtf8("登录凭证无效"));
    const MemberProfile member = *login.member;
    // Token and member are stored before the sync starts, so the session is already in place when
    // its posts go out.
    m_store->setAuthToken(login.token);
    m_store->setMember(member);
    // The login waits for the sync but does not depend on its outcome. Afterwards only the local
    // copy of member is read, so no further alive test is needed.
    co_await syncLocalDataToCloud();
    co_return member;
}

QCoro::Task<void> QuorlinClient::syncLocalDataToCloud()
{
    std::shared_ptr<bool> alive = m_alive;
    const QList<WatchHistoryItem> history = m_store->watchHistory();
    if (!history.isEmpty()) {
        // Sends at most the first 30 entries in store order: 45 stored entries send 30, while 12
        // send all 12.
        co_await syncHistoryItems(history.mid(0, syncHistoryCount));
        if (!*alive)
            co_return;
    }
    // Read after the history sync has finished, so favourites changed during that wait are
    // included.
    const QList<FavoriteItem> favorites = m_store->favorites();
    if (favorites.isEmpty())
        co_return;
    QList<std::optional<QByteArray>> items;
    for (const FavoriteItem &f : favorites)
        items.append(favoriteBody(f));
    const auto body = BodyWriter().addJson("items", quorlin::wire::jsonArray(items)).result();
    Result<FavoriteListData> result =
        co_await Core::post<FavoriteListData>(this, QString::fromUtf8("api/tv/favorites/sync"), body);
    if (!*alive)
        co_return;
    // On a failed call, or a list not marked Complete, the local favourites stay; replacing them
    // then could drop entries the answer merely lacks.
    if (result && result->itemsStatus == ListStatus::Complete)
        m_store->setFavorites(result->items);
}

QCoro::Task<void> QuorlinClient::syncHistoryItems(QList<WatchHistoryItem> entries)
{
    std::shared_ptr<bool> alive = m_alive;
    QList<std::optional<QByteArray>> items;
    for (const WatchHistoryItem &h : entries)
        items.append(syncItemBody(h));
    const auto body = BodyWriter().addJson("items", quorlin::wire::jsonArray(items)).result();
    Result<HistoryListData> result =
        co_await Core::post<HistoryListData>(this, QString::fromUtf8("api/member/history/sync"), body);
    if (!*alive)
        co_return;
    // The server's answer replaces the entire local history, even when only one entry was sent. It
    // is deduplicated first, as in getHistory.
    if (result && result->itemsStatus == ListStatus::Complete)
        m_store->setWatchHistory(LocalStore::dedupeHistory(result->items));
}

QCoro::Task<void> QuorlinClient::logout()
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    if (hasToken()) {
        // The token must still be in the store while this call runs, so the session is cleared
        // only afterwards. The result is ignored: a failed call still ends the local session.
        co_await Core::post<EmptyPayload>(this, QString::fromUtf8("api/tv/auth/logout"), QByteArray("{}"));
        if (!*alive)
            co_return;
    }
    m_store->clearSession();
}

QCoro::Task<void> QuorlinClient::endServerSession(QString serverURL, QString token, std::chrono::milliseconds limit)
{
    // A blank token means there is no session to end, so no request is sent.
    if (quorlin::text::trimmed(token).isEmpty())
        co_return;
    // The limit cancels the call: a server that is slow or gone holds nothing up. Whatever it
    // answers changes nothing here.
    auto scope = std::make_shared<CancelScope>();
    QTimer::singleShot(limit, this, [scope] { scope->cancel(); });
    // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary twice.
    const std::optional<Session> session = Session{serverURL, token};
    const CancelToken cancel = *scope;
    const QString path = QString::fromUtf8("api/tv/auth/logout");
    const std::optional<QByteArray> body = QByteArray("{}");
    // Uses the session passed in, so the store's current login is neither needed nor changed.
    // Calling send() directly skips the decoding and the failure note that Core::post would add.
    co_await send(m_network, cancel, "POST", path, {}, body, session);
}

QCoro::Task<QList<FavoriteItem>> QuorlinClient::getFavorites()
{
    std::shared_ptr<bool> alive = m_alive;
    LocalStore *store = m_store;
    co_await store->tokenReady();
    // A destroyed client gives an empty list, since the store is no longer consulted from here on.
    if (!*alive)
        co_return {};
    if (!hasToken())
        co_return store->favorites();
    // Asks for the first page of 50 only, and a Complete answer becomes the whole local list.
    Result<FavoriteListData> result =
        co_await Core::get<FavoriteListData>(this, QString::fromUtf8("api/tv/favorites"), page(1, 50));
    if (!*alive)
        co_return {};
    if (result && result->itemsStatus == ListStatus::Complete) {
        store->setFavorites(result->items);
        co_return result->items;
    }
    co_return store->favorites();
}

QCoro::Task<bool> QuorlinClient::toggleFavorite(FilmCard film)
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return false;
    // The local toggle happens at once, and its result is returned if there is no token, the
    // client goes away or the post fails. Otherwise the server's answer is returned.
    const bool fallback = m_store->toggleLocalFavorite(film);
    if (!hasToken())
        co_return fallback;
    const std::optional<QByteArray> body = favoriteBody(FavoriteItem::ofFilm(film));
    Result<FavoriteToggleData> result =
        co_await Core::post<FavoriteToggleData>(this, QString::fromUtf8("api/tv/favorites/toggle"), body);
    if (!*alive)
        co_return fallback;
    co_return result ? result->favorited : fallback;
}

QCoro::Task<void> QuorlinClient::deleteFavoriteItem(FavoriteItem item)
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    // Removed locally before any request, so the item disappears even when logged out or offline.
    m_store->removeFavorite(item);
    if (!hasToken())
        co_return;
    // A known server id is deleted directly. Without one, the ids have to be looked up among the
    // first 100 favourites.
    if (item.id >= 1) {
        const QList<qint64> own{item.id};
        co_await Core::postVoid(this, QString::fromUtf8("api/tv/favorites/delete"), idsBody(own));
        co_return;
    }
    Result<FavoriteListData> lookup =
        co_await Core::get<FavoriteListData>(this, QString::fromUtf8("api/tv/favorites"), page(1, favoritesPageLimit));
    if (!*alive || !lookup)
        co_return;
    QList<qint64> ids;
    // The list's status is not tested here, since the items only serve to find ids and do not
    // replace local data.
    for (const FavoriteItem &f : lookup->items) {
        // Any one of the three matches is enough, and each is skipped when the item lacks that
        // value, so an empty title does not match every untitled favourite. Several favourites may
        // match, and all their ids are collected.
        const bool matches = (item.contentId >= 1 && f.contentId == item.contentId)
            || (!item.doubanId.isEmpty() && textEquals(f.doubanId, item.doubanId))
            || (!item.title.isEmpty() && textEqualsIgnoringCase(f.title, item.title));
        if (matches && f.id > 0)
            ids.append(f.id);
    }
    if (ids.isEmpty())
        co_return;
    co_await Core::postVoid(this, QString::fromUtf8("api/tv/favorites/delete"), idsBody(ids));
}

QCoro::Task<void> QuorlinClient::clearFavorites(QList<FavoriteItem> knownItems)
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    m_store->setFavorites({});
    if (!hasToken())
        co_return;
    QList<qint64> ids; // a set kept in the order the ids were found
    QSet<qint64> seen;
    const auto addId = [&](qint64 id) {
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    // Ids the caller already holds go in first, so they are still deleted if the lookup below
    // fails.
    for (const FavoriteItem &f : knownItems)
        addId(f.id);
    // Nothing is deleted until the loop ends, so the pages do not shift while they are read. With
    // 230 favourites, pages 1 and 2 bring 100 each and page 3 brings 30, which ends the loop.
    for (int p = 1; p <= favoritesMaxPages; ++p) {
        Result<FavoriteListData> result =
            co_await Core::get<FavoriteListData>(this, QString::fromUtf8("api/tv/favorites"), page(p, favoritesPageLimit));
        if (!*alive)
            co_return;
        // A failed page ends the search but not the operation; the ids found so far are still sent
        // for deletion.
        if (!result)
            break;
        for (const FavoriteItem &f : result->items)
            addId(f.id);
        if (result->items.size() < favoritesPageLimit)
            break;
    }
    if (ids.isEmpty())
        co_return;
    co_await Core::postVoid(this, QString::fromUtf8("api/tv/favorites/delete"), idsBody(ids));
}

QCoro::Task<QList<WatchHistoryItem>> QuorlinClient::getHistory()
{
    std::shared_ptr<bool> alive = m_alive;
    LocalStore *store = m_store;
    co_await store->tokenReady();
    if (!*alive)
        co_return {};
    if (!hasToken())
        co_return store->watchHistory();
    Result<HistoryListData> result =
        co_await Core::get<HistoryListData>(this, QString::fromUtf8("api/member/history"), Query());
    if (!*alive)
        co_return {};
    if (result && result->itemsStatus == ListStatus::Complete) {
        // The same deduplicated list is stored and returned, so the caller sees what the store was
        // given.
        const QList<WatchHistoryItem> items = LocalStore::dedupeHistory(result->items);
        store->setWatchHistory(items);
        co_return items;
    }
    co_return store->watchHistory();
}

QCoro::Task<void> QuorlinClient::deleteHistoryItem(WatchHistoryItem item)
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    m_store->removeHistory(item);
    if (!hasToken())
        co_return;
    QList<qint64> ids;
    QSet<qint64> seen;
    const auto addId = [&](qint64 id) {
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    // Added before the lookup so that it is deleted even if the lookup fails; addId ignores an id
    // of 0.
    addId(item.serverId);
    // Runs even when the server id is known, because other server entries may share the item's key
    // or title and would otherwise bring it back on the next fetch.
    Result<HistoryListData> lookup =
        co_await Core::get<HistoryListData>(this, QString::fromUtf8("api/member/history"), Query());
    if (!*alive)
        co_return;
    if (lookup) {
        const QString key = item.dedupeKey();
        for (const WatchHistoryItem &e : lookup->items) {
            const bool matches = (item.serverId >= 1 && e.serverId == item.serverId) || e.dedupeKey() == key
                || (!item.title.isEmpty() && textEqualsIgnoringCase(e.title, item.title));
            if (matches)
                addId(e.serverId);
        }
    }
    if (ids.isEmpty())
        co_return;
    // With all set to false, the ids name what to delete; clearHistory sends the reverse, an empty
    // list with all set to true, and so needs no lookup.
    const auto body = BodyWriter().addIds("ids", ids).add("all", false).result();
    co_await Core::postVoid(this, QString::fromUtf8("api/member/history/delete"), body);
}

QCoro::Task<void> QuorlinClient::clearHistory()
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    // Emptied locally first, so the history is cleared even if the request below fails.
    m_store->setWatchHistory({});
    if (!hasToken())
        co_return;
    const auto body = BodyWriter().addIds("ids", QList<qint64>()).add("all", true).result();
    co_await Core::postVoid(this, QString::fromUtf8("api/member/history/delete"), body);
}

QCoro::Task<void> QuorlinClient::saveHistoryItem(WatchHistoryItem item)
{
    std::shared_ptr<bool> alive = m_alive;
    co_await m_store->tokenReady();
    if (!*alive)
        co_return;
    // Stored locally before the sync, so the position is kept when logged out or when the post
    // fails.
    m_store->upsertHistory(item);
    if (!hasToken())
        co_return;
    QList<WatchHistoryItem> one;
    one.append(item);
    // Sends a list of one through the same sync as login, so a Complete answer replaces the whole
    // local history and not just this entry.
    co_await syncHistoryItems(one);
}
