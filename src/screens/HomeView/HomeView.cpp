#include "HomeView.h"

#include "AppState.h"
#include "HomeFormat.h"
#include "MacRouteKind.h"
#include "RecordsQml.h"

#include <algorithm>
#include <utility>

HomeView::HomeView(QObject *parent) : QObject(parent), m_sections(new HomeSectionModel(this))
{
    m_timer.setInterval(defaultCarouselInterval);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    connect(&m_timer, &QTimer::timeout, this, &HomeView::advanceHero);
}

HomeView::~HomeView()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void HomeView::setAppState(AppState *state)
{
    if (m_appState == state)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_appState = state;
    if (state) {
        m_connections << connect(state, &AppState::homeDataChanged, this, &HomeView::onFeedChanged)
                      << connect(state, &AppState::homeLoadingChanged, this, &HomeView::onStatusChanged)
                      << connect(state, &AppState::homeErrorChanged, this, &HomeView::onStatusChanged)
                      << connect(state, &AppState::currentRouteChanged, this, &HomeView::updateTimer);
    }
    emit appStateChanged();
    onFeedChanged();
}

bool HomeView::homeIsCurrent() const
{
    return m_appState && m_appState->currentRouteKind() == MacRouteKind::Home;
}

void HomeView::onFeedChanged()
{
    const HomeData previous = std::exchange(m_feed, m_appState ? m_appState->homeData() : HomeData{});
    m_sections->setFeed(m_feed);
    // An unchanged row keeps its cards (and where the user scrolled it).
    const auto cw = m_feed.continueWatching.mid(0, continueWatchingLimit);
    if (cw != previous.continueWatching.mid(0, continueWatchingLimit) || m_continueWatching.size() != cw.size()) {
        m_continueWatching = quorlin::toVariantList(cw);
        emit continueWatchingChanged();
    }
    emit heroChanged();
    onStatusChanged();
    updateTimer();
}

void HomeView::onStatusChanged()
{
    const bool feedEmpty = m_feed.hero.isEmpty() && m_feed.shelves.isEmpty();
    ScreenState next = Content;
    QString error;
    if (m_appState) {
        if (m_appState->homeLoading() && feedEmpty)
            next = Loading;
        else if (m_appState->hasHomeError() && feedEmpty)
            next = Error;
        if (next == Error)
            error = m_appState->homeErrorText();
    }
    if (next == m_screenState && error == m_errorText)
        return;
    m_screenState = next;
    m_errorText = error;
    emit screenStateChanged();
}

void HomeView::updateTimer()
{
    const bool run = homeIsCurrent() && m_feed.hero.size() >= 2;
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    emit carouselRunningChanged();
}

void HomeView::setCarouselInterval(int ms)
{
    ms = std::max(1, ms);
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms); // restarts a running timer with the new interval
    emit carouselIntervalChanged();
}

int HomeView::shownHeroIndex() const
{
    const int n = heroCount();
    return n == 0 ? 0 : std::min(m_heroIndex, n - 1);
}

QVariant HomeView::heroFilm() const
{
    if (m_feed.hero.isEmpty())
        return {};
    return QVariant::fromValue(m_feed.hero.at(shownHeroIndex()));
}

QString HomeView::heroMeta() const
{
    return m_feed.hero.isEmpty() ? QString() : metaLine(m_feed.hero.at(shownHeroIndex()));
}

QString HomeView::heroPosterUrl() const
{
    if (m_feed.hero.isEmpty())
        return {};
    const FilmCard &f = m_feed.hero.at(shownHeroIndex());
    return f.poster.isEmpty() ? f.backdrop : f.poster;
}

QString HomeView::heroBackdropUrl() const
{
    if (m_feed.hero.isEmpty())
        return {};
    const FilmCard &f = m_feed.hero.at(shownHeroIndex());
    return f.backdrop.isEmpty() ? f.poster : f.backdrop;
}

void HomeView::setHeroIndex(int index, int transitionMs)
{
    const int shownBefore = shownHeroIndex();
    const bool changed = index != m_heroIndex;
    m_heroIndex = index;
    if (changed)
        emit heroIndexChanged();
    if (shownHeroIndex() != shownBefore) {
        m_heroTransitionMs = transitionMs;
        emit heroChanged();
    }
}

void HomeView::selectHero(int index)
{
    if (index < 0 || index >= heroCount())
        return;
    setHeroIndex(index, dotTransitionMs);
}

void HomeView::advanceHero()
{
    if (!homeIsCurrent())
        return;
    const int n = heroCount();
    if (n < 2)
        return;
    setHeroIndex(int((qint64(m_heroIndex) + 1) % n), tickTransitionMs);
}

void HomeView::retry()
{
    if (m_appState)
        m_appState->reloadHome(false);
}

void HomeView::openProfile()
{
    if (m_appState)
        m_appState->openProfile();
}

void HomeView::playHero()
{
    // Quick play shows a toast while it matches, then the player, or the title's detail
    // screen when no source plays.
    if (m_appState && !m_feed.hero.isEmpty())
        m_appState->quickPlayFilm(m_feed.hero.at(shownHeroIndex()));
}

void HomeView::openHeroDetail()
{
    if (m_appState && !m_feed.hero.isEmpty())
        m_appState->openDetail(m_feed.hero.at(shownHeroIndex()));
}

void HomeView::openFilm(const FilmCard &film)
{
    if (m_appState)
        m_appState->openDetail(film);
}

void HomeView::resume(const WatchHistoryItem &item)
{
    // Resuming plays the entry's episode at its position, or opens the title's detail screen
    // when the entry does not play.
    if (m_appState)
        m_appState->resumeHistory(item);
}

void HomeView::openShelfChannel(int row)
{
    const TvShelf shelf = m_sections->shelfAt(row);
    if (m_appState && !shelf.channel.isEmpty())
        m_appState->openChannelByPath(shelf.channel, shelf.title);
}

QString HomeView::episodeLabel(const WatchHistoryItem &item)
{
    return quorlin::home::episodeLabel(item.episodeLabel, item.episode);
}

QString HomeView::percentText(const WatchHistoryItem &item)
{
    return quorlin::home::percentText(item.computedPercent());
}

double HomeView::progress(const WatchHistoryItem &item)
{
    return quorlin::home::progressFraction(item.computedPercent());
}

QVariantMap HomeView::rowScrollStep(QPointF pixelDelta, QPointF angleDelta, bool shift)
{
    const auto step = quorlin::home::rowScroll(pixelDelta.x(), pixelDelta.y(), angleDelta.x(),
                                               angleDelta.y(), shift);
    return {{QStringLiteral("dx"), step.dx}, {QStringLiteral("animated"), step.animated}};
}

QString HomeView::metaLine(const FilmCard &film)
{
    return quorlin::home::metaLine(film.cleanRate(), film.genres, film.year, film.region,
                                   film.episodeInfo);
}
