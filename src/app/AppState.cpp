#include "AppState.h"

#include "TextRules.h"

#include <QTimer>

AppState::AppState(QuorlinClient *client, QObject *parent) : QObject(parent), m_client(client) {}

AppState::~AppState() = default;

// Route stack -------------------------------------------------------------------------------

MacRoute AppState::currentRoute() const
{
    return m_routeStack.isEmpty() ? MacRoute::home() : m_routeStack.constLast();
}

void AppState::setRouteStack(QList<MacRoute> stack)
{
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
    reloadHome(true);
}

void AppState::openChannelByPath(const QString &path, const QString &fallbackTitle)
{
    QString title = fallbackTitle;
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
    const MacRoute removed = stack.takeLast();
    setRouteStack(std::move(stack));
    // The player has just saved its position: the continue-watching row should show it.
    if (removed.is(MacRoute::Kind::Player))
        reloadHome(true);
}

// Toast -------------------------------------------------------------------------------------

void AppState::setToast(std::optional<QString> text)
{
    m_toastMessage = std::move(text);
    emit toastMessageChanged();
}

void AppState::showToast(const QString &text)
{
    setToast(text);
    QTimer::singleShot(toastDurationMs, this, [this, text] {
        if (m_toastMessage && quorlin::text::textEquals(*m_toastMessage, text))
            setToast(std::nullopt);
    });
}

void AppState::clearToast()
{
    setToast(std::nullopt);
}

// Splash, feed, member, server --------------------------------------------------------------

void AppState::setShowSplash(bool show)
{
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

void AppState::setContinueWatching(const QVariantList &items)
{
    setContinueWatching(quorlin::fromVariantList<WatchHistoryItem>(items));
}

void AppState::setMember(std::optional<MemberProfile> member)
{
    m_member = std::move(member);
    emit memberChanged();
}

void AppState::setMemberValue(const QVariant &member)
{
    if (member.metaType() == QMetaType::fromType<MemberProfile>())
        setMember(member.value<MemberProfile>());
    else
        setMember(std::nullopt);
}

void AppState::setServerURLValue(const QString &url)
{
    m_serverURL = url;
    emit serverURLChanged();
}

void AppState::reloadHome(bool silent)
{
    Q_UNUSED(silent);
    if (!m_client)
        setHomeLoading(false);
}

void AppState::startUp()
{
    reloadHome(false);
}
