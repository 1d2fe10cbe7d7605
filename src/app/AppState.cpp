#include "AppState.h"

#include "LocalStore.h"
#include "QuorlinClient.h"
#include "SourceFinder.h"
#include "SourceRules.h"
#include "TextRules.h"
#include "UrlRules.h"

#include <QPointer>
#include <QTimer>

AppState::AppState(QuorlinClient *client, QObject *parent) : QObject(parent), m_client(client)
{
    if (m_client && m_client->store()) {
        LocalStore *store = m_client->store();
        m_serverURL = store->serverURL();
        m_member = store->sessionMember();
        connect(store, &LocalStore::serverURLChanged, this,
                [this, store] { setServerURLValue(store->serverURL()); });
        connect(store, &LocalStore::memberChanged, this, &AppState::followSession);
        connect(store, &LocalStore::writeFailed, this,
                [this](LocalStore::WriteFailure reason) { showToast(LocalStore::writeFailureText(reason)); });
        connect(store, &LocalStore::authTokenChanged, this, &AppState::followSession);
    }
}

// A member is shown only while a session exists: the cached record shows once a token is held
// (after the start-up read, or when one appears later in the run) and hides when none is. The
// stored record itself is never touched here, so nothing cached is lost while it is hidden.
void AppState::followSession()
{
    // Runs only through the connections made when a store exists, so the pointers need no check.
    // When the record and the token change together, setMemberCopy drops the second, equal value.
    setMemberCopy(m_client->store()->sessionMember());
}

AppState::~AppState() = default;

// Route stack -------------------------------------------------------------------------------

MacRoute AppState::currentRoute() const
{
    return m_routeStack.isEmpty() ? MacRoute::home() : m_routeStack.constLast();
}

void AppState::setRouteStack(QList<MacRoute> stack)
{
    // Copied before the stack is replaced, because currentRoute reads the stack. Going from [home,
    // search] to [home] emits both signals; replacing [home] with [home] emits only
    // routeStackChanged.
    const MacRoute before = currentRoute();
    m_routeStack = std::move(stack);
    emit routeStackChanged();
    if (currentRoute() != before)
        emit currentRouteChanged();
}

void AppState::pushRoute(MacRoute route)
{
    QList<MacRoute> stack = m_routeStack;
    stack.append(std::move(route));
    setRouteStack(std::move(stack));
}

// Navigation --------------------------------------------------------------------------------

void AppState::selectHome()
{
    setRouteStack({MacRoute::home()});
    reloadHome(LoadMode::Silent);
}

void AppState::openChannelByPath(const QString &path, const QString &fallbackTitle)
{
    QString title = fallbackTitle;
    // The title is part of route equality, so the same path opened under another title still
    // counts as a change of the current route.
    for (const TvChannel &channel : m_homeData.channels) {
        if (quorlin::text::textEquals(channel.path, path)) {
            title = channel.title;
            break;
        }
    }
    setRouteStack({MacRoute::home(), MacRoute::category(path, title)});
}

void AppState::openSearch()
{
    // Only the top route is checked: from [home, search, detail] this pushes a second search, and
    // going back leads through the detail to the first one.
    if (currentRoute().is(MacRoute::Kind::Search))
        return;
    pushRoute(MacRoute::search());
}

void AppState::openProfile()
{
    if (currentRoute().is(MacRoute::Kind::Profile))
        return;
    pushRoute(MacRoute::profile());
}

void AppState::openDetail(const FilmCard &film)
{
    pushRoute(MacRoute::detail(DetailTarget::film(film.id, film.doubanId, film.title)));
}

void AppState::openVodDetail(const VodSourceInfo &source, const VodDramaItem &item)
{
    pushRoute(MacRoute::detail(DetailTarget::vod(source, item)));
}

void AppState::openPlayer(const PlaybackRequest &request)
{
    pushRoute(MacRoute::player(request));
}

void AppState::pop()
{
    if (m_routeStack.size() <= 1)
        return;
    QList<MacRoute> stack = m_routeStack;
    // Kept because the route has left the stack by the time its kind is checked, after the views
    // have been told of the change.
    const MacRoute removed = stack.takeLast();
    setRouteStack(std::move(stack));
    // The player has just saved its position: the continue-watching row should show it.
    if (removed.is(MacRoute::Kind::Player))
        reloadHome(LoadMode::Silent);
}

// Toast -------------------------------------------------------------------------------------

void AppState::setToast(std::optional<QString> text)
{
    // Each new text starts as not held, so an ordinary toast that replaces a held one can expire
    // again.
    m_toastHeld = false;
    m_toastMessage = std::move(text);
    emit toastMessageChanged();
}

void AppState::showToast(const QString &text)
{
    setToast(text);
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer::singleShot(toastDurationMs, Qt::PreciseTimer, this, [this, text] {
        // Timers are not cancelled when another toast appears, so each checks what is shown. With
        // one text at 0 ms and another at 1000 ms, the first timer fires at 2600 ms and leaves the
        // second text alone, which its own timer clears at 3600 ms. The held flag protects a
        // shortcut's toast even when the texts are equal.
        if (!m_toastHeld && m_toastMessage && quorlin::text::textEquals(*m_toastMessage, text))
            setToast(std::nullopt);
    });
}

void AppState::holdToast(const QString &text)
{
    setToast(text);
    // Must come after setToast, which resets the flag.
    m_toastHeld = true;
}

void AppState::clearToast()
{
    setToast(std::nullopt);
}

// Splash, feed, member, server --------------------------------------------------------------

void AppState::setShowSplash(bool show)
{
    // Notifies even when the value is unchanged, unlike setMemberCopy and setServerURLValue.
    m_showSplash = show;
    emit showSplashChanged();
}

void AppState::setHomeLoading(bool loading)
{
    m_homeLoading = loading;
    emit homeLoadingChanged();
}

void AppState::setHomeData(HomeData data)
{
    m_homeData = std::move(data);
    emit homeDataChanged();
}

void AppState::setHomeError(std::optional<QString> error)
{
    m_homeError = std::move(error);
    emit homeErrorChanged();
}

void AppState::setContinueWatching(QList<WatchHistoryItem> items)
{
    HomeData data = m_homeData;
    data.continueWatching = std::move(items);
    setHomeData(std::move(data));
}

void AppState::setMember(std::optional<MemberProfile> member)
{
    if (m_client && m_client->store())
        m_client->store()->setMember(member); // the store's signal updates the copy
    else
        setMemberCopy(std::move(member));
}

void AppState::setMemberCopy(std::optional<MemberProfile> member)
{
    // Stops repeated store signals from notifying the views without a change.
    if (m_member == member)
        return;
    m_member = std::move(member);
    emit memberChanged();
}

void AppState::setServerURLValue(const QString &url)
{
    if (m_serverURL == url)
        return;
    m_serverURL = url;
    emit serverURLChanged();
}

// Home feed and start-up ------------------------------------------------------------------

QCoro::Task<> AppState::loadHome(LoadMode::Mode mode)
{
    QPointer<AppState> self(this);
    // If load 1 is still waiting when load 2 starts, the counter is 2; load 1 then resumes holding
    // 1 and leaves without touching feed, flag or error.
    const quint64 generation = ++m_homeGeneration;
    if (mode == LoadMode::Shown && m_homeData.hero.isEmpty() && m_homeData.shelves.isEmpty())
        setHomeLoading(true);
    setHomeError(std::nullopt);
    if (!m_client) {
        setHomeLoading(false);
        setHomeError(QuorlinError::invalidURL().description());
        co_return;
    }

    Result<HomeData> result = co_await m_client->getHome();
    // The pointer is tested first, since the generation can only be read from a living state. Past
    // this line the plain member calls are valid again.
    if (!self || self->m_homeGeneration != generation)
        co_return; // the state is gone, or a newer load decides
    if (result.ok()) {
        // The feed goes in before the flag drops, so a view reacting to homeLoadingChanged already
        // finds the new titles. The flag is cleared for silent loads too, because one may have
        // overtaken a shown load that had set it.
        setHomeData(std::move(result.value()));
        setHomeLoading(false);
    } else {
        setHomeLoading(false);
        setHomeError(result.error().description());
    }
}

void AppState::reloadHome(LoadMode::Mode mode)
{
    loadHome(mode); // runs to its end on its own
}

QCoro::Task<> AppState::runStartUp()
{
    QPointer<AppState> self(this);
    if (m_client && m_client->store()) {
        co_await m_client->store()->tokenReady();
        if (!self)
            co_return;
    }
    co_await loadHome(LoadMode::Shown);
    if (!self || !m_client)
        co_return;
    std::optional<MemberProfile> member = co_await m_client->refreshMember();
    if (!self)
        co_return;
    if (member)
        setMember(std::move(member));
}

void AppState::startUp()
{
    if (m_startedUp)
        return;
    // Set before the call, because the coroutine runs at once up to its first suspension and could
    // lead back here.
    m_startedUp = true;
    runStartUp();
}

// Server address ----------------------------------------------------------------------------

QCoro::Task<> AppState::updateServerURL(QString text)
{
    if (!m_client || !m_client->store())
        co_return;
    QPointer<AppState> self(this);
    LocalStore *store = m_client->store();
    if (!store->tokenKnown()) {
        co_await store->tokenReady();
        if (!self || !m_client)
            co_return;
    }
    const QString before = store->serverURL();
    const QString token = store->authToken();
    if (!store->setServerURL(text))
        co_return; // refused, or not written (the store's failure shows): nothing switches
    const QString after = store->serverURL();
    bool loginEnded = false;
    if (!quorlin::url::sameOrigin(before, after)) {
        loginEnded = !token.trimmed().isEmpty();
        // The old server hears of the logout with its own token; it runs on its own, ended
        // after a short limit, so a slow or unreachable old server holds nothing up.
        if (loginEnded)
            m_client->endServerSession(before, token, serverLogoutLimit);
        store->clearSession(); // the member copy follows the store
        // The old server's feed names titles the new one does not know: drop it, so the
        // loading view shows, then the new feed or the error with its retry.
        setHomeData(HomeData{});
    }
    showToast(QStringLiteral("已切换服务器至 ") + after + (loginEnded ? QStringLiteral("，请重新登录") : QString()));
    if (loginEnded)
        emit loginEndedByServerChange();
    co_await loadHome(LoadMode::Shown);
}

void AppState::changeServerURL(const QString &text)
{
    updateServerURL(text);
}

// Playback shortcuts ------------------------------------------------------------------------

FilmCard AppState::filmOfHistory(const WatchHistoryItem &item)
{
    // Fields not set here, such as doubanId, keep their defaults, so a detail route made from this
    // film is identified by the entry's id and title.
    FilmCard film;
    film.id = item.contentId;
    film.title = item.title;
    film.poster = item.cover;
    film.backdrop = item.cover;
    return film;
}

void AppState::setPlayShortcutRunning(bool running)
{
    if (m_playShortcutRunning == running)
        return;
    m_playShortcutRunning = running;
    emit playShortcutRunningChanged();
}

void AppState::finishPlayShortcut(const std::optional<PlaybackRequest> &request,
                                  const FilmCard &fallback)
{
    // The flag and the toast are reset before the player check, so a shortcut that opens nothing
    // still ends completely and the next one can start.
    setPlayShortcutRunning(false);
    clearToast();
    if (currentRoute().is(MacRoute::Kind::Player))
        return;
    if (request)
        openPlayer(*request);
    else
        openDetail(fallback);
}

void AppState::quickPlayFilm(const FilmCard &film)
{
    if (m_playShortcutRunning)
        return;
    if (!m_client) { // no server to ask: the detail screen lets the user pick a source
        openDetail(film);
        return;
    }
    // Set before the coroutine starts: it may reach finishPlayShortcut without suspending, and
    // setting the flag afterwards would leave it on and block later shortcuts.
    setPlayShortcutRunning(true);
    runQuickPlay(film);
}

QCoro::Task<> AppState::runQuickPlay(FilmCard film)
{
    QPointer<AppState> self(this);
    holdToast(QStringLiteral("正在匹配可用播放源…"));
    Result<QList<VodMatchResult>> matches = co_await m_client->matchVod(film, MatchMode::Cached);
    if (!self)
        co_return;
    if (!matches.ok() || matches.value().isEmpty()) {
        finishPlayShortcut(std::nullopt, film);
        co_return;
    }
    // Only the first match is tried; the request carries the whole list in the server's order.
    std::optional<VodDetailData> detail =
        co_await quorlin::source::playableDetail(m_client, VodItemRef::of(matches.value().constFirst()));
    if (!self)
        co_return;
    if (!detail) {
        finishPlayShortcut(std::nullopt, film);
        co_return;
    }
    finishPlayShortcut(quorlin::source::playbackRequest(film, matches.value(), detail->episodes), film);
}

void AppState::resumeHistory(const WatchHistoryItem &item)
{
    if (m_playShortcutRunning)
        return;
    // Without a site and a usable item id there is nothing to resume: straight to the detail.
    if (!m_client || item.sourceKey.isEmpty() || item.vodId.isEmpty()
        || !quorlin::source::parseVodId(item.vodId)) {
        openDetail(filmOfHistory(item));
        return;
    }
    setPlayShortcutRunning(true);
    runResume(item);
}

QCoro::Task<> AppState::runResume(WatchHistoryItem item)
{
    QPointer<AppState> self(this);
    const FilmCard film = filmOfHistory(item);
    holdToast(QStringLiteral("正在恢复「") + item.title + QStringLiteral("」播放进度…"));
    // The stored id text goes out unchanged, with the entry's title as the item's name.
    const VodItemRef stored{item.sourceKey, item.vodId, item.title};
    std::optional<VodDetailData> detail = co_await quorlin::source::playableDetail(m_client, stored);
    if (!self)
        co_return;
    if (!detail) {
        finishPlayShortcut(std::nullopt, film);
        co_return;
    }
    finishPlayShortcut(quorlin::source::playbackRequest(film, {quorlin::source::matchOfHistory(item)},
                                                        detail->episodes, item.episode, item.progress),
                       film);
}
