/*
 * Drives the account screen. Its setters compare before they store and emit, so writing back an
 * equal value ends there without a signal. Server work runs in coroutines that hold QPointers and
 * a Flow and test them again after a co_await, because the objects may have gone in the meantime.
 * Lists pass through setHistory and setFavorites, which also announce whether the shown tab can be
 * managed. The counter m_logouts links logout, server change and member refresh: a refresh applies
 * its answer only if the count has not moved since it started.
 */
#include "ProfileView.h"

#include "AppState.h"
#include "LocalStore.h"
#include "ProfileFormat.h"
#include "QuorlinClient.h"
#include "TokenStore.h"

#include <utility>

namespace {

// Builds one card per favourite in the same order, so an index into the cards is also an index
// into m_favorites. The tap and delete handlers rely on this.
QList<FilmCard> cardsOf(const QList<FavoriteItem> &items)
{
    QList<FilmCard> cards;
    cards.reserve(items.size());
    for (const FavoriteItem &f : items)
        cards.append(f.toFilmCard());
    return cards;
}

} // namespace

// Both models get this object as their parent, so the raw pointers stay valid for the screen's
// whole life and need no delete.
ProfileView::ProfileView(QObject *parent)
    : ScreenModel(parent),
      m_history(new RecordList<WatchHistoryItem>(quorlin::profile::historyRoles(), this)),
      m_favoriteCards(new RecordList<FilmCard>({}, this))
{
}

// ---- shared state ---------------------------------------------------------------------------

void ProfileView::attach(AppState *state)
{
    if (state) {
        connect(state, &AppState::memberChanged, this, &ProfileView::memberChanged);
        connect(state, &AppState::loginEndedByServerChange, this, [this] {
            ++m_logouts; // a member refresh under way belongs to the old server
            setStatus(serverChangedText(), false);
        });
    }
    // Sent for a null state as well: the member properties read through appState(), so bindings
    // have to ask again after every attach.
    emit memberChanged();
}

// The member getters below test this before they dereference member(), so it has to cover a
// missing application state as well as a missing member.
bool ProfileView::hasMember() const
{
    return appState() && appState()->hasMember();
}

QString ProfileView::memberName() const
{
    return hasMember() ? quorlin::profile::memberName(*appState()->member()) : QString();
}

QString ProfileView::memberLine() const
{
    return hasMember() ? quorlin::profile::memberLine(*appState()->member()) : QString();
}

bool ProfileView::memberIsVip() const
{
    return hasMember() && appState()->member()->isVip;
}

// ---- appear task ----------------------------------------------------------------------------

void ProfileView::onBecameCurrent()
{
    if (!appState())
        return;
    if (m_serverInput != appState()->serverURL()) {
        m_serverInput = appState()->serverURL();
        emit serverInputChanged();
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runAppear();
}

// Fetches one after the other and shows each result as it arrives, so the history is on screen
// before the favourites have been asked for. A run that stops counting ends at its next check and
// leaves the lists as they are.
QCoro::Task<> ProfileView::runAppear()
{
    const Flow flow = startFlow(m_appearGeneration);
    QPointer<QuorlinClient> client = this->client();
    if (!client)
        co_return;
    QList<WatchHistoryItem> history = co_await client->getHistory();
    // While the coroutine was suspended the client may have been destroyed, in which case the
    // QPointer reads null, or this run may have been overtaken, in which case flow is false.
    if (!flow || !client)
        co_return;
    setHistory(std::move(history));
    QList<FavoriteItem> favorites = co_await client->getFavorites();
    if (!flow || !client)
        co_return;
    setFavorites(std::move(favorites));
    // Taken directly before the request, with no suspension in between. If the count is 2 here and
    // a logout raises it to 3 while the answer is on its way, the comparison below drops the
    // answer; otherwise the late reply would bring back a member who has just logged out.
    const quint64 logouts = m_logouts;
    const std::optional<MemberProfile> member = co_await client->refreshMember();
    if (!flow || !appState())
        co_return;
    // An empty answer leaves the current member in place; it does not count as a logout.
    if (member && logouts == m_logouts)
        appState()->setMember(*member);
}

// ---- tabs, manage mode, confirmation ----------------------------------------------------

void ProfileView::selectTab(int tab)
{
    if (m_activeTab != tab) {
        m_activeTab = tab;
        emit activeTabChanged();
    }
    // Outside the comparison above, so a click on the chip of the tab already shown also leaves
    // manage mode.
    setManageMode(false);
    updateCanManage();
}

bool ProfileView::canManageCurrentTab() const
{
    // The server tab matches neither case, so it can never be managed.
    return (m_activeTab == HistoryTab && !m_history->records().isEmpty())
        || (m_activeTab == FavoritesTab && !m_favorites.isEmpty());
}

// m_canManage holds the last announced value and serves only to decide whether to emit; the
// property itself computes afresh. Going from 5 entries to 4 emits nothing, going from 1 to 0
// emits once. Anything that changes the active tab or a list has to call this afterwards, or the
// bindings keep the old answer.
void ProfileView::updateCanManage()
{
    const bool can = canManageCurrentTab();
    if (can == m_canManage)
        return;
    m_canManage = can;
    emit canManageChanged();
}

void ProfileView::toggleManageMode()
{
    setManageMode(!m_manageMode);
}

void ProfileView::setManageMode(bool on)
{
    if (m_manageMode == on)
        return;
    m_manageMode = on;
    emit manageModeChanged();
}

QString ProfileView::historyTabLabel() const
{
    return quorlin::profile::historyTabLabel(m_history->records().size());
}

QString ProfileView::favoritesTabLabel() const
{
    return quorlin::profile::favoritesTabLabel(m_favorites.size());
}

void ProfileView::requestClearAll()
{
    setPendingClear(m_activeTab);
}

void ProfileView::cancelClear()
{
    setPendingClear(std::nullopt);
}

void ProfileView::confirmClear()
{
    // Copied first, because the next line resets the member. The dialog is closed and manage mode
    // left before the lists change.
    const std::optional<int> tab = m_pendingClearTab;
    setPendingClear(std::nullopt);
    setManageMode(false);
    if (tab == FavoritesTab)
        clearAllFavorites();
    else if (tab == HistoryTab)
        clearAllHistory();
}

void ProfileView::setPendingClear(std::optional<int> tab)
{
    if (m_pendingClearTab == tab)
        return;
    m_pendingClearTab = tab;
    emit pendingClearChanged();
}

QString ProfileView::clearTitle() const
{
    if (!m_pendingClearTab)
        return {};
    return *m_pendingClearTab == HistoryTab ? QStringLiteral("清空观看历史") : QStringLiteral("清空全部收藏");
}

QString ProfileView::clearMessage() const
{
    if (!m_pendingClearTab)
        return {};
    return *m_pendingClearTab == HistoryTab
        ? QStringLiteral("确定要清空全部观看历史吗？已登录账号的云端记录也会同步清除，且无法恢复。")
        : QStringLiteral("确定要清空全部追剧收藏吗？已登录账号的云端收藏也会同步清除，且无法恢复。");
}

// ---- lists and status -----------------------------------------------------------------------

void ProfileView::setHistory(QList<WatchHistoryItem> items)
{
    // A fetch that brings the same entries stops here, so the model is not reset and no signal
    // goes out.
    if (items == m_history->records())
        return;
    m_history->setRecords(std::move(items));
    emit listsChanged();
    updateCanManage();
}

void ProfileView::setFavorites(QList<FavoriteItem> items)
{
    if (items == m_favorites)
        return;
    // Stored before the cards are built from it and before listsChanged, since the tab label reads
    // its size as soon as that signal arrives.
    m_favorites = std::move(items);
    m_favoriteCards->setRecords(cardsOf(m_favorites));
    emit listsChanged();
    updateCanManage();
}

void ProfileView::setStatus(const QString &text, bool isError)
{
    // Without a message the optional differs from every text, the empty one included, so a first
    // status is always stored and announced.
    if (m_statusMessage == text && m_isError == isError)
        return;
    m_statusMessage = text;
    m_isError = isError;
    emit statusChanged();
}

void ProfileView::clearStatus()
{
    if (!m_statusMessage)
        return;
    m_statusMessage.reset();
    emit statusChanged();
}

// ---- login and logout -----------------------------------------------------------------------

void ProfileView::setEmail(const QString &text)
{
    if (m_email == text)
        return;
    m_email = text;
    emit emailChanged();
}

void ProfileView::setPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit passwordChanged();
}

void ProfileView::setLoggingIn(bool running)
{
    if (m_loggingIn == running)
        return;
    m_loggingIn = running;
    emit loggingInChanged();
}

QString ProfileView::loginButtonTitle() const
{
    return m_loggingIn ? QStringLiteral("登录中…") : QStringLiteral("立即登录");
}

QString ProfileView::loginSucceededText()
{
    return QStringLiteral("登录成功，已同步云端观影记录与收藏");
}

QString ProfileView::serverChangedText()
{
    return QStringLiteral("已切换服务器，请重新登录");
}

QString ProfileView::loginNotKeptText()
{
    return QStringLiteral("登录成功，但系统密钥环不可用，下次启动需重新登录");
}

void ProfileView::performLogin()
{
    // The flag is raised below before the coroutine starts, so a second click or Return during a
    // login ends here.
    if (m_loggingIn || !appState())
        return;
    // Only the email is trimmed; blanks in the password count as part of it and are sent as typed.
    const QString email = m_email.trimmed();
    if (email.isEmpty() || m_password.isEmpty()) {
        setStatus(QStringLiteral("请填写邮箱与密码"), true);
        return;
    }
    setLoggingIn(true);
    clearStatus();
    runLogin(appState(), this, guard(), email, m_password);
}

// Every argument is taken by value, so the coroutine's frame owns its copies and edits to the form
// during the login don't reach it. The view is touched only behind a test of flow, while state and
// client are tested by themselves, which lets the shared steps continue without the screen.
QCoro::Task<> ProfileView::runLogin(QPointer<AppState> state, QPointer<ProfileView> view, Flow flow,
                                    QString email, QString password)
{
    QPointer<QuorlinClient> client = state->client();
    if (!client)
        co_return;
    Result<MemberProfile> login = co_await client->loginWithPassword(email, password);
    if (!login) {
        // The password stays in the form after a refusal, so the user can correct it and try
        // again.
        if (flow) {
            view->setStatus(login.error().description(), true);
            view->setLoggingIn(false);
        }
        co_return;
    }
    if (!state || !client)
        co_return;
    // Comes before the fetches and does not depend on flow: the member belongs to the application,
    // not to this screen.
    state->setMember(login.value());

    QList<WatchHistoryItem> history = co_await client->getHistory();
    if (!state || !client)
        co_return;
    if (flow)
        view->setHistory(std::move(history));
    QList<FavoriteItem> favorites = co_await client->getFavorites();
    if (!state || !client)
        co_return;
    if (flow)
        view->setFavorites(std::move(favorites));

    // Whether the secret store kept the token: its queued write has answered (or timed out)
    // once the store's queue is flushed.
    QPointer<LocalStore> store = client->store();
    if (store && store->tokenStore())
        co_await store->tokenStore()->flushed();
    if (!state || !client)
        co_return;
    const bool notKept = store && store->sessionForThisRunOnly();
    if (flow) {
        // The password is wiped once the login has succeeded. The button is released here, before
        // the home reload, so a slow reload does not keep it at "登录中…".
        view->setPassword(QString());
        view->setStatus(notKept ? loginNotKeptText() : loginSucceededText(), false);
        view->setLoggingIn(false);
    }
    co_await state->loadHome(LoadMode::Silent);
}

void ProfileView::logout()
{
    if (!appState())
        return;
    // Raised before the request goes out, so a member refresh already under way is outdated from
    // this moment, however long the server takes.
    ++m_logouts;
    runLogout();
}

QCoro::Task<> ProfileView::runLogout()
{
    const Flow flow = guard();
    QPointer<AppState> state = appState();
    QPointer<QuorlinClient> client = this->client();
    if (!client)
        co_return;
    co_await client->logout();
    if (!state)
        co_return;
    state->setMember(std::nullopt);
    if (!flow)
        co_return;
    // Suppose the count was 0 and logout() made it 1. A refresh started while the request ran has
    // noted 1 and would still match; raising the count to 2 makes its answer fail the comparison
    // in runAppear. One that finished earlier was already undone by setMember(std::nullopt) above.
    ++m_logouts; // a refresh that started during the logout ends after it
    setStatus(QStringLiteral("已退出登录"), false);
}

// ---- library --------------------------------------------------------------------------------

void ProfileView::openHistory(int index)
{
    if (index < 0 || index >= historyCount() || !appState())
        return;
    appState()->resumeHistory(history().at(index));
}

void ProfileView::deleteHistoryAt(int index)
{
    if (index >= 0 && index < historyCount())
        deleteHistoryItem(history().at(index));
}

void ProfileView::deleteHistoryItem(WatchHistoryItem item)
{
    QList<WatchHistoryItem> remaining = history();
    // Drops every entry that removedWith matches to the item, not just the row that was clicked,
    // so one deletion may shorten the list by more than one.
    remaining.removeIf([&](const WatchHistoryItem &e) { return LocalStore::removedWith(e, item); });
    setHistory(remaining);
    // The same remaining list goes to the home feed; without this step the deleted title would
    // stay in its continue-watching row.
    if (appState())
        appState()->setContinueWatching(remaining);
    setStatus(quorlin::profile::historyDeletedText(item.title), false);
    // With nothing left to delete, manage mode would have no use, so it ends with the last entry.
    if (remaining.isEmpty())
        setManageMode(false);
    if (QuorlinClient *c = client())
        c->deleteHistoryItem(item); // runs to its end on its own; its outcome changes nothing here
}

void ProfileView::favoriteTapped(int index)
{
    // One click handler serves both modes, so the mode is read at the moment of the click. Each
    // branch checks the index itself.
    if (m_manageMode)
        deleteFavoriteAt(index);
    else
        openFavorite(index);
}

void ProfileView::openFavorite(int index)
{
    if (index < 0 || index >= favoritesCount() || !appState())
        return;
    appState()->openDetail(m_favorites.at(index).toFilmCard());
}

void ProfileView::deleteFavoriteAt(int index)
{
    if (index >= 0 && index < favoritesCount())
        deleteFavoriteItem(m_favorites.at(index));
}

void ProfileView::deleteFavoriteItem(FavoriteItem item)
{
    QList<FavoriteItem> remaining = m_favorites;
    remaining.removeIf([&](const FavoriteItem &f) { return LocalStore::removedWith(f, item); });
    setFavorites(remaining);
    setStatus(quorlin::profile::favoriteDeletedText(item.title), false);
    if (remaining.isEmpty())
        setManageMode(false);
    if (QuorlinClient *c = client())
        c->deleteFavoriteItem(item);
}

void ProfileView::clearAllHistory()
{
    setHistory({});
    if (appState())
        appState()->setContinueWatching(QList<WatchHistoryItem>{});
    setStatus(QStringLiteral("已清空全部观看历史"), false);
    if (QuorlinClient *c = client())
        c->clearHistory();
}

void ProfileView::clearAllFavorites()
{
    // Copied before the list is emptied, because the client is handed the favourites that were on
    // screen; reading m_favorites further down would give it an empty list.
    const QList<FavoriteItem> shown = m_favorites;
    setFavorites({});
    setStatus(QStringLiteral("已清空全部收藏"), false);
    if (QuorlinClient *c = client())
        c->clearFavorites(shown);
}
