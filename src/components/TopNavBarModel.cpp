/*
 * Derives what the top bar shows from the attached AppState and sends its clicks back as route
 * changes. Only the clock text and the tab list are stored here; the other state readers query
 * appState() when called, so their values are refreshed by emitting stateChanged or memberChanged.
 * With no state attached, those readers give false, an empty list or the signed-out label, and the
 * actions do nothing.
 */
#include "TopNavBarModel.h"

#include "AppCommands.h"
#include "AppState.h"
#include "TextRules.h"

#include <QTime>

#include <algorithm>

TopNavBarModel::TopNavBarModel(QObject *parent) : ScreenModel(parent)
{
    // Filled before the timer starts, so the text is valid before the first tick.
    m_timeString = formatClock(QTime::currentTime());
    m_clock.setInterval(clockIntervalMs);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TopNavBarModel::refreshClock);
    m_clock.start();
}

void TopNavBarModel::attach(AppState *state)
{
    if (state) {
        connect(state, &AppState::routeStackChanged, this, &TopNavBarModel::stateChanged);
        connect(state, &AppState::homeDataChanged, this, [this] {
            // The tabs are rebuilt before stateChanged goes out, so whoever reads activeTabs() in
            // response finds a tab list made from the same channels.
            refreshTabs();
            emit stateChanged();
        });
        connect(state, &AppState::memberChanged, this, &TopNavBarModel::memberChanged);
    }
    // Runs for a null state too: the tabs become empty and the signals make readers drop the
    // previous state's values.
    refreshTabs();
    emit stateChanged();
    emit memberChanged();
}

bool TopNavBarModel::backVisible() const
{
    // The bottom entry of the route stack has nothing beneath it to return to, so the button needs
    // at least two.
    return appState() && appState()->routeCount() >= 2;
}

bool TopNavBarModel::homeActive() const
{
    return appState() && appState()->currentRoute().is(MacRoute::Kind::Home);
}

void TopNavBarModel::refreshTabs()
{
    QVariantList tabs;
    if (appState()) {
        for (const TvChannel &channel : appState()->homeData().channels)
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
    if (!appState())
        return out;
    const MacRoute current = appState()->currentRoute();
    const bool onCategory = current.is(MacRoute::Kind::Category);
    // One flag per channel, in the order refreshTabs() uses, so index i here belongs to tab i. On
    // a route other than a category, all are false.
    for (const TvChannel &channel : appState()->homeData().channels)
        out.append(onCategory && quorlin::text::textEquals(current.channelPath(), channel.path));
    return out;
}

bool TopNavBarModel::searchActive() const
{
    return appState() && appState()->currentRoute().is(MacRoute::Kind::Search);
}

bool TopNavBarModel::profileActive() const
{
    return appState() && appState()->currentRoute().is(MacRoute::Kind::Profile);
}

bool TopNavBarModel::hasMember() const
{
    return appState() && appState()->hasMember();
}

QString TopNavBarModel::memberLabel() const
{
    if (!hasMember())
        return QStringLiteral("登录");
    // The dereference relies on the hasMember() check above.
    const MemberProfile &member = *appState()->member();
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
    // Content of 900 in a view of 600 allows offsets from 0 to 300, so 350 becomes 300. Content
    // narrower than the view gives a maximum of 0 and the strip stays put.
    const qreal max = std::max<qreal>(0, contentWidth - viewWidth);
    if (!(offset > 0)) // also NaN
        return 0;
    return std::min(offset, max);
}

qreal TopNavBarModel::stripOffsetAfterWheel(qreal offset, int angleDeltaY, int pixelDeltaY,
                                            qreal contentWidth, qreal viewWidth)
{
    // A pixel delta wins over the angle when both are present. An angle of 120 is one notch, and
    // the step is subtracted: from offset 50, a pixel delta of 20 gives 30 and one of -20 gives
    // 70, before clamping.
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
    if (appState())
        appState()->pop();
}

void TopNavBarModel::goHome()
{
    if (appState())
        appState()->selectHome();
}

void TopNavBarModel::openTab(int index)
{
    if (!appState())
        return;
    const QList<TvChannel> &channels = appState()->homeData().channels;
    // The index comes from the caller and may refer to a tab list that has since shrunk, so it is
    // checked against the current channels.
    if (index < 0 || index >= channels.size())
        return;
    const TvChannel channel = channels.at(index);
    // Replaces the whole stack instead of pushing, so switching tabs does not pile up categories
    // and going back from one leads home.
    appState()->setRouteStack({MacRoute::home(), MacRoute::category(channel.path, channel.title)});
}

void TopNavBarModel::openSearch()
{
    if (appState())
        appState()->openSearch();
}

void TopNavBarModel::openProfile()
{
    if (appState())
        appState()->openProfile();
}
