#include "HomeView.h"

#include "AppState.h"
#include "HomeFormat.h"
#include "MacRouteKind.h"

#include <algorithm>
#include <utility>

// Both models are children of this object, which deletes them. The timer is only set up here;
// updateTimer() starts it once home is current and there is something to rotate.
HomeView::HomeView(QObject *parent)
    : ScreenModel(parent), m_sections(new HomeSectionModel(this)),
      m_continueWatching(new RecordList<WatchHistoryItem>(quorlin::home::continueWatchingRoles(), this))
{
    m_timer.setInterval(defaultCarouselInterval);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    connect(&m_timer, &QTimer::timeout, this, &HomeView::advanceHero);
}

void HomeView::attach(AppState *state)
{
    if (state) {
        connect(state, &AppState::homeDataChanged, this, &HomeView::onFeedChanged);
        connect(state, &AppState::homeLoadingChanged, this, &HomeView::onStatusChanged);
        connect(state, &AppState::homeErrorChanged, this, &HomeView::onStatusChanged);
        connect(state, &AppState::currentRouteChanged, this, &HomeView::onRouteChanged);
        // A quick play or resume under way holds the carousel, so the hero keeps showing the
        // title that is about to play until the player or the detail screen opens.
        connect(state, &AppState::playShortcutRunningChanged, this, &HomeView::updateTimer);
        // Built anew: start where the user was.
        m_heroIndex = std::max(0, state->homePlace().heroIndex);
        m_scrollRow = std::max(0, state->homePlace().scrollRow);
        m_scrollY = std::max<qreal>(0, state->homePlace().scrollY);
        m_wasCurrent = homeIsCurrent();
        emit heroIndexChanged();
        emit scrollYChanged();
    }
    onFeedChanged();
}

bool HomeView::homeIsCurrent() const
{
    return appState() && appState()->currentRouteKind() == MacRouteKind::Home;
}

void HomeView::onFeedChanged()
{
    m_feed = appState() ? appState()->homeData() : HomeData{};
    m_sections->setFeed(m_feed);
    // An unchanged row keeps its cards (and where the user scrolled it).
    m_continueWatching->setRecords(m_feed.continueWatching.mid(0, continueWatchingLimit));
    placeDotWindow();
    emit heroChanged();
    onStatusChanged();
    updateTimer();
}

// Loading and Error show only while hero and shelves are both empty, so a reload or a failed
// refresh leaves existing content on screen. Loading wins over Error, and an empty feed with
// neither is Content.
void HomeView::onStatusChanged()
{
    const bool feedEmpty = m_feed.hero.isEmpty() && m_feed.shelves.isEmpty();
    ScreenState next = Content;
    QString error;
    if (appState()) {
        if (appState()->homeLoading() && feedEmpty)
            next = Loading;
        else if (appState()->hasHomeError() && feedEmpty)
            next = Error;
        if (next == Error)
            error = appState()->homeErrorText();
    }
    // The text is compared too: a second failure with another message keeps the state at Error but
    // must still notify, as both properties share one signal.
    if (next == m_screenState && error == m_errorText)
        return;
    m_screenState = next;
    m_errorText = error;
    emit screenStateChanged();
}

void HomeView::noteScroll(int row, qreal y)
{
    // Only while home is current: a screen on its way out may still move its scroll.
    if (!homeIsCurrent() || row < 0 || (row == m_scrollRow && qFuzzyCompare(m_scrollY + 1, y + 1)))
        return;
    m_scrollRow = row;
    m_scrollY = y;
    emit scrollYChanged();
}

// Saves the place only on the step from current to not current; a change between two other routes
// would otherwise write it again.
void HomeView::onRouteChanged()
{
    const bool current = homeIsCurrent();
    if (m_wasCurrent && !current && appState())
        appState()->setHomePlace({m_scrollRow, m_scrollY, m_heroIndex});
    m_wasCurrent = current;
    updateTimer();
}

void HomeView::updateTimer()
{
    const bool run = homeIsCurrent() && m_feed.hero.size() >= 2 && !appState()->playShortcutRunning();
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
}

void HomeView::setCarouselInterval(int ms)
{
    ms = std::max(1, ms);
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms); // restarts a running timer with the new interval
}

// The stored index may lie past the end after the feed shrinks: stored 4 with 3 titles shows 2.
// The stored value is kept, so a longer feed can show that title again.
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
    return m_feed.hero.isEmpty() ? QString() : quorlin::home::metaLine(m_feed.hero.at(shownHeroIndex()));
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
        placeDotWindow();
        emit heroChanged();
    }
}

int HomeView::heroDotCount() const
{
    const int n = heroCount();
    return n < 2 ? 0 : std::min(n, maxHeroDots);
}

void HomeView::placeDotWindow()
{
    const int n = heroCount();
    const int k = heroDotCount();
    if (k == 0 || n <= k) {
        m_heroDotFirst = 0;
        return;
    }
    const int shown = shownHeroIndex();
    int first = std::clamp(m_heroDotFirst, 0, n - k);
    // The shown dot keeps off an edge dot that has more titles beyond it, so the user sees
    // there are more; a jump (a wrap to the first title, a new feed) moves the window at once.
    const int lowest = first + (first > 0 ? 1 : 0);
    const int highest = first + k - 1 - (first + k < n ? 1 : 0);
    if (shown < lowest)
        first = shown - 1;
    else if (shown > highest)
        first = shown - k + 2;
    m_heroDotFirst = std::clamp(first, 0, n - k);
}

void HomeView::selectHero(int index)
{
    if (index < 0 || index >= heroCount())
        return;
    setHeroIndex(index, dotTransitionMs);
}

void HomeView::advanceHero()
{
    if (!homeIsCurrent() || appState()->playShortcutRunning())
        return;
    const int n = heroCount();
    if (n < 2)
        return;
    setHeroIndex(int((qint64(m_heroIndex) + 1) % n), tickTransitionMs);
}

// Changes no state here; the screen follows when AppState's signals reach onStatusChanged().
void HomeView::retry()
{
    if (appState())
        appState()->reloadHome(LoadMode::Shown);
}

void HomeView::openProfile()
{
    if (appState())
        appState()->openProfile();
}

void HomeView::playHero()
{
    // Quick play shows a toast while it matches, then the player, or the title's detail
    // screen when no source plays.
    if (appState() && !m_feed.hero.isEmpty())
        appState()->quickPlayFilm(m_feed.hero.at(shownHeroIndex()));
}

void HomeView::openHeroDetail()
{
    if (appState() && !m_feed.hero.isEmpty())
        appState()->openDetail(m_feed.hero.at(shownHeroIndex()));
}

void HomeView::openFilm(const FilmCard &film)
{
    if (appState())
        appState()->openDetail(film);
}

void HomeView::resume(const WatchHistoryItem &item)
{
    // Resuming plays the entry's episode at its position, or opens the title's detail screen
    // when the entry does not play.
    if (appState())
        appState()->resumeHistory(item);
}

void HomeView::openShelfChannel(int row)
{
    const TvShelf shelf = m_sections->shelfAt(row);
    if (appState() && !shelf.channel.isEmpty())
        appState()->openChannelByPath(shelf.channel, shelf.title);
}
