#pragma once

#include "ApiModels.h"
#include "LoadMode.h"
#include "MacRoute.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QuorlinClient;
Q_MOC_INCLUDE("QuorlinClient.h")

// The one shared state of the application, on the GUI thread: the route stack that decides
// which screen the window shows, the home feed with its loading and error flags, the splash
// flag, the logged-in member, the server address as stored, and the toast line. A write the
// settings store could not make shows its message in the toast line.
//
// The member and the server address are the observable copies of what the client's store
// holds: the state follows the store's change signals, so a write to the store from anywhere
// (a login, a logout, a server switch) shows here and in every view bound to it.
//
// QML reads optionals as `hasX` plus `x` (an undefined value when absent) and route payloads
// through `currentRoute`.
//
// Every coroutine here holds a QPointer to the state and returns at once after a co_await when
// the state is gone; home loads also carry a generation number, so the load started last
// decides the feed, its loading flag and its error, and an older load that ends later is
// dropped.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState is created once by the application")

    Q_PROPERTY(QuorlinClient *client READ client CONSTANT)
    Q_PROPERTY(QVariantList routeStack READ routeStackList NOTIFY routeStackChanged)
    Q_PROPERTY(int routeCount READ routeCount NOTIFY routeStackChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY routeStackChanged)
    Q_PROPERTY(MacRoute currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(int currentRouteKind READ currentRouteKind NOTIFY currentRouteChanged)
    Q_PROPERTY(bool showSplash READ showSplash WRITE setShowSplash NOTIFY showSplashChanged)
    Q_PROPERTY(bool homeLoading READ homeLoading NOTIFY homeLoadingChanged)
    Q_PROPERTY(HomeData homeData READ homeData NOTIFY homeDataChanged)
    Q_PROPERTY(bool hasHomeError READ hasHomeError NOTIFY homeErrorChanged)
    Q_PROPERTY(QString homeError READ homeErrorText NOTIFY homeErrorChanged)
    Q_PROPERTY(bool hasMember READ hasMember NOTIFY memberChanged)
    Q_PROPERTY(QVariant member READ memberValue NOTIFY memberChanged)
    Q_PROPERTY(QString serverURL READ serverURL NOTIFY serverURLChanged)
    Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastMessageChanged)
    Q_PROPERTY(QString toastMessage READ toastText NOTIFY toastMessageChanged)
    Q_PROPERTY(bool playShortcutRunning READ playShortcutRunning NOTIFY playShortcutRunningChanged)

public:
    // How long a toast stays before it clears itself.
    static constexpr int toastDurationMs = 2600;

    // Takes the stored server address from the client's store, and the cached member while a
    // session exists (LocalStore::sessionMember); makes no request. The member then follows the
    // session: it hides when the token goes and the cached one shows when a token appears.
    explicit AppState(QuorlinClient *client, QObject *parent = nullptr);
    ~AppState() override;

    QuorlinClient *client() const { return m_client; }

    // Route stack ---------------------------------------------------------------------------
    const QList<MacRoute> &routeStack() const { return m_routeStack; }
    QVariantList routeStackList() const { return quorlin::toVariantList(m_routeStack); }
    // Replaces the whole stack in one assignment (the top bar's channel tabs do this).
    void setRouteStack(QList<MacRoute> stack);
    // The last route, or home when the stack is empty.
    MacRoute currentRoute() const;
    int currentRouteKind() const { return currentRoute().kind(); }
    int routeCount() const { return int(m_routeStack.size()); }
    bool canGoBack() const { return m_routeStack.size() >= 2; }

    // Navigation ----------------------------------------------------------------------------
    // Home alone, then a silent reload of the feed.
    Q_INVOKABLE void selectHome();
    // [home, category(path, title)]; the title is that of the first channel of the feed with
    // that path, else the fallback.
    Q_INVOKABLE void openChannelByPath(const QString &path, const QString &fallbackTitle);
    // Pushes search / profile unless that route is already current.
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openDetail(const FilmCard &film);
    Q_INVOKABLE void openVodDetail(const VodSourceInfo &source, const VodDramaItem &item);
    Q_INVOKABLE void openPlayer(const PlaybackRequest &request);
    // One route back (never below one route); leaving the player reloads the feed silently.
    Q_INVOKABLE void pop();

    // Toast ---------------------------------------------------------------------------------
    // Shows the text for toastDurationMs; the timer clears it only if the same text is still
    // shown.
    Q_INVOKABLE void showToast(const QString &text);
    void clearToast();
    const std::optional<QString> &toastMessage() const { return m_toastMessage; }
    bool hasToast() const { return m_toastMessage.has_value(); }
    QString toastText() const { return m_toastMessage.value_or(QString()); }

    // Splash --------------------------------------------------------------------------------
    bool showSplash() const { return m_showSplash; }
    void setShowSplash(bool show);

    // The start-up work, started once (later calls do nothing): waits for the start-up read
    // of the token, loads the home feed with the loading screen, then refreshes the member (a
    // returned profile replaces `member`; nothing leaves it as it is). The application starts
    // it just before its window loads, so the feed is on its way while the views are built;
    // the root view asks for it too when it is first shown.
    Q_INVOKABLE void startUp();
    QCoro::Task<> runStartUp();

    // Home feed -----------------------------------------------------------------------------
    // Loads the home feed. A shown load over a feed without hero titles and shelves shows the
    // loading view; every load clears the error when it starts. On success the feed is
    // replaced; on failure the old feed stays and `homeError` holds the error's description.
    QCoro::Task<> loadHome(LoadMode::Mode mode);
    // Starts a home load that nobody waits for (the retry button, the reload command).
    Q_INVOKABLE void reloadHome(LoadMode::Mode mode);
    bool homeLoading() const { return m_homeLoading; }
    const HomeData &homeData() const { return m_homeData; }
    const std::optional<QString> &homeError() const { return m_homeError; }
    bool hasHomeError() const { return m_homeError.has_value(); }
    QString homeErrorText() const { return m_homeError.value_or(QString()); }
    // The account screen replaces the feed's continue-watching row after deleting history.
    void setContinueWatching(QList<WatchHistoryItem> items);

    // Member and server ---------------------------------------------------------------------
    const std::optional<MemberProfile> &member() const { return m_member; }
    bool hasMember() const { return m_member.has_value(); }
    QVariant memberValue() const { return quorlin::toVariant(m_member); }
    // Stores the member in the client's store (the copy here follows); without a store only
    // the copy changes.
    void setMember(std::optional<MemberProfile> member);
    QString serverURL() const { return m_serverURL; }
    // Stores the address (normalised by the store), shows "已切换服务器至 <address>" and reloads
    // the feed; an address the store refuses (quorlin::url::serverURLProblem) or cannot write
    // changes nothing. A change to another origin (scheme, host or port) ends the member
    // session: the old server is sent its logout with its own token (not waited for, ended
    // after `serverLogoutLimit`), the session ends on this machine (a bearer token never goes
    // to a server that did not issue it), the toast adds "，请重新登录" and
    // `loginEndedByServerChange` tells the account screen; the old server's feed is dropped, so
    // the reload shows the loading view, then its feed or its error.
    QCoro::Task<> updateServerURL(QString text);
    static constexpr std::chrono::milliseconds serverLogoutLimit{1500};
    // The same, started without waiting (the account screen's save and preset buttons).
    Q_INVOKABLE void changeServerURL(const QString &text);

    // Playback shortcuts --------------------------------------------------------------------
    // Plays a catalogue title from its first matched resource-site item; falls back to the
    // title's detail screen. Returns at once. Its toast stays while it runs and clears when it
    // ends (so does the resume's).
    Q_INVOKABLE void quickPlayFilm(const FilmCard &film);
    // Continues a watch-history entry on its site, item and episode at the stored position;
    // falls back to the title's detail screen. Returns at once.
    Q_INVOKABLE void resumeHistory(const WatchHistoryItem &item);
    // True while a quick play or a resume is under way; further calls are ignored meanwhile.
    bool playShortcutRunning() const { return m_playShortcutRunning; }

    // Where the user was on the home screen when it last stopped being current: the row at the
    // top of its scroll and how far into that row, and the hero index. The home screen is built anew each time it becomes current and
    // starts from here.
    struct HomePlace
    {
        int scrollRow = 0;
        qreal scrollY = 0; // into scrollRow
        int heroIndex = 0;
    };
    const HomePlace &homePlace() const { return m_homePlace; }
    void setHomePlace(HomePlace place) { m_homePlace = place; }

    // The film of a watch-history entry: id, title, poster and backdrop from the entry.
    static FilmCard filmOfHistory(const WatchHistoryItem &item);

signals:
    void routeStackChanged();
    // Only when the current route changes value (a stack change may leave it as it was).
    void currentRouteChanged();
    void showSplashChanged();
    void homeLoadingChanged();
    void homeDataChanged();
    void homeErrorChanged();
    void memberChanged();
    void serverURLChanged();
    void toastMessageChanged();
    void playShortcutRunningChanged();
    // A server switch ended the member's login.
    void loginEndedByServerChange();

protected:
    void setHomeLoading(bool loading);
    void setHomeData(HomeData data);
    void setHomeError(std::optional<QString> error);
    void setServerURLValue(const QString &url);
    void setMemberCopy(std::optional<MemberProfile> member);

private:
    void pushRoute(MacRoute route);
    void followSession();
    void setToast(std::optional<QString> text);
    // Shows a toast that stays until something clears or replaces it (a running shortcut's).
    void holdToast(const QString &text);
    QCoro::Task<> runQuickPlay(FilmCard film);
    QCoro::Task<> runResume(WatchHistoryItem item);
    void setPlayShortcutRunning(bool running);
    // Ends a shortcut: clears the toast, then opens the player (request) or the film's detail
    // screen, unless a player route is current by now (a player never opens over a player).
    void finishPlayShortcut(const std::optional<PlaybackRequest> &request, const FilmCard &fallback);

    QuorlinClient *m_client = nullptr;
    QList<MacRoute> m_routeStack{MacRoute::home()};
    bool m_showSplash = true;
    bool m_homeLoading = true;
    HomeData m_homeData;
    std::optional<QString> m_homeError;
    std::optional<MemberProfile> m_member;
    QString m_serverURL;
    std::optional<QString> m_toastMessage;
    bool m_toastHeld = false;
    quint64 m_homeGeneration = 0;
    bool m_playShortcutRunning = false;
    HomePlace m_homePlace;
    bool m_startedUp = false;
};
