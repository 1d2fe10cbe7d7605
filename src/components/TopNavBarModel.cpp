#include "TopNavBarModel.h"

#include "AppCommands.h"
#include "AppState.h"
#include "TextRules.h"

#include <QTime>

#include <algorithm>

TopNavBarModel::TopNavBarModel(QObject *parent) : QObject(parent)
{
    m_timeString = formatClock(QTime::currentTime());
    m_clock.setInterval(clockIntervalMs);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TopNavBarModel::refreshClock);
    m_clock.start();
}

void TopNavBarModel::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
    m_appState = appState;
    if (m_appState) {
        connect(m_appState, &AppState::routeStackChanged, this, &TopNavBarModel::stateChanged);
        connect(m_appState, &AppState::homeDataChanged, this, [this] {
            refreshTabs();
            emit stateChanged();
        });
        connect(m_appState, &AppState::memberChanged, this, &TopNavBarModel::memberChanged);
    }
    refreshTabs();
    emit appStateChanged();
    emit stateChanged();
    emit memberChanged();
}

bool TopNavBarModel::backVisible() const
{
    return m_appState && m_appState->routeCount() >= 2;
}

bool TopNavBarModel::homeActive() const
{
    return m_appState && m_appState->currentRoute().is(MacRoute::Kind::Home);
}

void TopNavBarModel::refreshTabs()
{
    QVariantList tabs;
    if (m_appState) {
        for (const TvChannel &channel : m_appState->homeData().channels)
            tabs.append(QVariantMap{{QStringLiteral("title"), channel.title},
                                    {QStringLiteral("path"), channel.path}});
    }
    if (tabs == m_tabs)
        return; // the same channels: the tabs (and their hover state) stay
    m_tabs = tabs;
    emit tabsChanged();
}

QVariantList TopNavBarModel::activeTabs() const
{
    QVariantList out;
    if (!m_appState)
        return out;
    const MacRoute current = m_appState->currentRoute();
    const bool onCategory = current.is(MacRoute::Kind::Category);
    for (const TvChannel &channel : m_appState->homeData().channels)
        out.append(onCategory && quorlin::text::textEquals(current.channelPath(), channel.path));
    return out;
}

bool TopNavBarModel::searchActive() const
{
    return m_appState && m_appState->currentRoute().is(MacRoute::Kind::Search);
}

bool TopNavBarModel::profileActive() const
{
    return m_appState && m_appState->currentRoute().is(MacRoute::Kind::Profile);
}

bool TopNavBarModel::hasMember() const
{
    return m_appState && m_appState->hasMember();
}

QString TopNavBarModel::memberLabel() const
{
    if (!hasMember())
        return QStringLiteral("登录");
    const MemberProfile &member = *m_appState->member();
    return member.nickname.isEmpty() ? member.email : member.nickname;
}

QString TopNavBarModel::memberSymbol() const
{
    return hasMember() ? QStringLiteral("person.crop.circle.fill") : QStringLiteral("person");
}

QString TopNavBarModel::searchShortcutText() const
{
    return AppCommands::searchShortcutText();
}

QString TopNavBarModel::backHelpText() const
{
    return AppCommands::backTitle() + QStringLiteral(" (") + AppCommands::backShortcutText() + QLatin1Char(')');
}

qreal TopNavBarModel::clampStripOffset(qreal offset, qreal contentWidth, qreal viewWidth)
{
    const qreal max = std::max<qreal>(0, contentWidth - viewWidth);
    if (!(offset > 0)) // also NaN
        return 0;
    return std::min(offset, max);
}

qreal TopNavBarModel::stripOffsetAfterWheel(qreal offset, int angleDeltaY, int pixelDeltaY,
                                            qreal contentWidth, qreal viewWidth)
{
    const qreal step = pixelDeltaY != 0 ? qreal(pixelDeltaY) : angleDeltaY / 120.0 * stripPointsPerNotch;
    return clampStripOffset(offset - step, contentWidth, viewWidth);
}

QString TopNavBarModel::formatClock(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

void TopNavBarModel::refreshClock()
{
    m_timeString = formatClock(QTime::currentTime());
    emit timeStringChanged();
}

void TopNavBarModel::goBack()
{
    if (m_appState)
        m_appState->pop();
}

void TopNavBarModel::goHome()
{
    if (m_appState)
        m_appState->selectHome();
}

void TopNavBarModel::openTab(int index)
{
    if (!m_appState)
        return;
    const QList<TvChannel> &channels = m_appState->homeData().channels;
    if (index < 0 || index >= channels.size())
        return;
    const TvChannel channel = channels.at(index);
    m_appState->setRouteStack({MacRoute::home(), MacRoute::category(channel.path, channel.title)});
}

void TopNavBarModel::openSearch()
{
    if (m_appState)
        m_appState->openSearch();
}

void TopNavBarModel::openProfile()
{
    if (m_appState)
        m_appState->openProfile();
}
