/*
 * Drives one stay in the player: it borrows an mpv session, resolves an episode's address, starts
 * the stream and mirrors the session's state into fields that notify. shown() sets this going
 * once; loadCurrentEpisode() leads through startStream() to onReady(), onFailed() or onEnded(),
 * while onTick() keeps position, length and play state current. Picks of an episode or site go
 * back through loadCurrentEpisode(). Coroutines test their flow after a wait before they touch
 * state. reportMoment() reads the live fields, so it has to run before they change, and teardown()
 * ends everything and returns the session.
 */
#include "PlayerView.h"

#include "AppState.h"
#include "MpvSessionPool.h"
#include "PlayerFormat.h"
#include "QuorlinClient.h"
#include "SourceFinder.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace fmt = quorlin::player;

// The controls get a callback that reads m_isPlaying when asked, so they see the present state and
// not a copy from construction. The chip lists are filled once here, so they hold valid records
// before any request arrives.
PlayerView::PlayerView(QObject *parent)
    : ScreenModel(parent),
      m_controls(new PlayerControls([this] { return m_isPlaying; }, this)),
      m_drawerChips(new RecordList<PlayerDrawerChip>({}, this)),
      m_episodeChips(new RecordList<PlayerChip>({}, this)),
      m_sourceChips(new RecordList<PlayerChip>({}, this)),
      m_speedChips(new RecordList<PlayerChip>({}, this)),
      m_related(new RecordList<FilmCard>({}, this))
{
    // Values that follow more than one field.
    connect(m_controls, &PlayerControls::scrubChanged, this, &PlayerView::positionChanged);
    // The drawer's title is made from the open tab and the episode count, so a change of either
    // has to announce it.
    connect(m_controls, &PlayerControls::activeDrawerChanged, this, &PlayerView::drawerTitleChanged);
    connect(this, &PlayerView::episodeChanged, this, &PlayerView::drawerTitleChanged);
    refreshDrawerChips();
}

// A model destroyed without leave() still saves and gives its session back here. After an earlier
// disappear(), or if it was never shown, this does nothing.
PlayerView::~PlayerView()
{
    disappear();
}

// Stores the request without starting anything. The episode list, both indexes and the related
// films are taken from it in shown(), which acts once, so the request has to be set before that;
// the film and the matches are read from m_request directly.
void PlayerView::setRequest(const PlaybackRequest &request)
{
    m_request = request;
    emit requestChanged();
    emit episodeChanged();
    refreshDrawerChips();
}

// ---- derived values -----------------------------------------------------------------------

std::optional<VodMatchResult> PlayerView::activeMatch() const
{
    // The index setter limits the index only from below, so the upper bound is tested here. With
    // no matches, index 0 gives no site.
    if (m_currentSourceIndex >= 0 && m_currentSourceIndex < m_request.matches.size())
        return m_request.matches.at(m_currentSourceIndex);
    return std::nullopt;
}

std::optional<VodEpisode> PlayerView::currentEpisode() const
{
    // Between setEpisodes() and the index update that follows it, the index may lie past the end
    // of a shorter list; readers then get no episode instead of a bad access.
    if (m_currentEpisodeIndex >= 0 && m_currentEpisodeIndex < m_episodes.size())
        return m_episodes.at(m_currentEpisodeIndex);
    return std::nullopt;
}

QString PlayerView::titleLine() const
{
    const auto e = currentEpisode();
    return fmt::titleLine(m_request.film.title, e ? e->name : QString());
}

QString PlayerView::statusText() const
{
    return fmt::statusText(m_resolutionLabel, m_isPlaying);
}

QString PlayerView::timeText() const
{
    // During a scrub the label follows the handle: a fraction of 0.25 in 2400 s shows 10:00 while
    // the stream itself stays where it is.
    const double shown = m_controls->isScrubbing() ? m_duration * m_controls->scrubFraction()
                                                   : m_currentTime;
    return fmt::timeText(shown, m_duration);
}

// An unknown length (0) gives 0, which avoids the division, and the result stays within 0 to 1
// even when the position runs slightly past the length.
double PlayerView::playedFraction() const
{
    if (m_controls->isScrubbing())
        return m_controls->scrubFraction();
    if (m_duration > 0) {
        const double f = m_currentTime / m_duration;
        return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
    }
    return 0.0;
}

QString PlayerView::drawerTitle() const
{
    return fmt::drawerTitle(m_controls->activeDrawer(), m_episodes.size());
}

// Rebuilds all four lists from the fields. Code that changes the matches, the episodes, either
// index, the speed or the related films has to call this afterwards, or the chips keep showing the
// old selection.
void PlayerView::refreshDrawerChips()
{
    m_drawerChips->setRecords(fmt::drawerChips(activeMatch(), m_episodes.size(), m_playbackSpeed,
                                               !m_relatedFilms.isEmpty()));
    m_episodeChips->setRecords(fmt::episodeChips(m_episodes, m_currentEpisodeIndex));
    m_sourceChips->setRecords(fmt::sourceChips(m_request.matches, m_currentSourceIndex));
    m_speedChips->setRecords(fmt::speedChips(m_playbackSpeed));
}

// ---- setters that notify --------------------------------------------------------------------

void PlayerView::setIsPlaying(bool v)
{
    if (m_isPlaying == v)
        return;
    m_isPlaying = v;
    emit playingChanged();
}

void PlayerView::setIsBuffering(bool v)
{
    if (m_isBuffering == v)
        return;
    m_isBuffering = v;
    emit bufferingChanged();
}

void PlayerView::setCurrentTime(double v)
{
    if (m_currentTime == v)
        return;
    m_currentTime = v;
    emit positionChanged();
}

void PlayerView::setDuration(double v)
{
    // A length that is infinite, NaN or negative is stored as 0, which the rest of the class reads
    // as unknown: seek() then has no upper limit and playedFraction() stays 0.
    if (!std::isfinite(v) || v < 0)
        v = 0;
    if (m_duration == v)
        return;
    m_duration = v;
    emit positionChanged();
}

void PlayerView::setVolume(float v)
{
    if (m_volume != v) {
        m_volume = v;
        emit volumeChanged();
    }
    // The session gets the volume even when the field did not change.
    if (m_player)
        m_player->setVolume(m_volume);
}

void PlayerView::setErrorMessage(std::optional<QString> text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = std::move(text);
    emit errorMessageChanged();
}

// Leaves the index alone; a caller that replaces the list sets the index afterwards, measured
// against the new size.
void PlayerView::setEpisodes(QList<VodEpisode> episodes)
{
    m_episodes = std::move(episodes);
    emit episodeChanged();
    refreshDrawerChips();
}

void PlayerView::setCurrentEpisodeIndex(int v)
{
    // Turns the -1 that "size - 1" yields for an empty list into 0. The upper end is the caller's
    // task.
    v = std::max(v, 0);
    if (m_currentEpisodeIndex == v)
        return;
    m_currentEpisodeIndex = v;
    emit episodeChanged();
    refreshDrawerChips();
}

void PlayerView::setCurrentSourceIndex(int v)
{
    v = std::max(v, 0);
    if (m_currentSourceIndex == v)
        return;
    m_currentSourceIndex = v;
    refreshDrawerChips();
}

void PlayerView::setResolutionLabel(const QString &v)
{
    if (m_resolutionLabel == v)
        return;
    m_resolutionLabel = v;
    // The status text joins the resolution with the play state, so it shares that state's signal.
    emit playingChanged();
}

void PlayerView::setPictureInPictureActive(bool v)
{
    if (m_pictureInPictureActive == v)
        return;
    m_pictureInPictureActive = v;
    emit pictureInPictureChanged();
}

void PlayerView::setRelatedFilms(QList<FilmCard> films)
{
    // The full list is kept, while the model shows at most relatedLimit films of it. Whether the
    // dock has its related chip depends on this list being non-empty, hence the refresh.
    m_relatedFilms = std::move(films);
    m_related->setRecords(m_relatedFilms.mid(0, relatedLimit));
    refreshDrawerChips();
    emit relatedChanged();
}

void PlayerView::resetPosition()
{
    // Cleared first, so a late tick of the old stream is dropped by onTick() and cannot bring its
    // position back. At position 0 the save threshold also refuses a save.
    m_streamLive = false;
    setCurrentTime(0);
    setDuration(0);
}

// ---- life of the screen -------------------------------------------------------------------

void PlayerView::shown()
{
    // Later calls return here, so the session is borrowed and the key filter installed a single
    // time.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const qint64 matchCount = m_request.matches.size();
    setCurrentSourceIndex(int(std::min(std::max<qint64>(m_request.activeSourceIndex, 0),
                                       std::max<qint64>(matchCount - 1, 0))));
    setEpisodes(m_request.episodes);
    // Has to follow setEpisodes(), because the limit comes from the new list: index 12 with 10
    // episodes becomes 9, and with none it becomes 0.
    setCurrentEpisodeIndex(int(std::min(std::max<qint64>(m_request.episodeIndex, 0),
                                        std::max<qint64>(m_episodes.size() - 1, 0))));
    setRelatedFilms(m_request.related);

    // Picture in picture needs a window that stays above the others: X11 only.
    m_pictureInPictureSupported = m_output == MpvSession::Output::Video
                                  && QGuiApplication::platformName() == QLatin1String("xcb");
    emit pictureInPictureChanged();

    // A warm core when one is free, reset for this play; its volume is the model's.
    m_player = MpvSessionPool::shared()->lend(m_output);
    m_player->setVolume(m_volume);
    // The GL side is made now (once per core), while the address is still being resolved, so
    // the first frame does not wait for it.
    if (m_output == MpvSession::Output::Video)
        m_player->renderHost();
    emit playerChanged();

    // Connected once for the whole stay, unlike the stream observers, which observeStream()
    // replaces for each load.
    m_timeObserver = connect(m_player, &MpvSession::tick, this, &PlayerView::onTick);
    m_keys = new PlayerKeys([this](PlayerKeys::Key key) { handleKey(key); }, this);
    m_keys->install();
    emit keysInstalledChanged();
    m_controls->bump();

    // Quitting while playing saves first, like leaving the player.
    if (auto *app = QCoreApplication::instance())
        m_appConnections.append(connect(app, &QCoreApplication::aboutToQuit, this,
                                        [this] { disappear(); }));

    loadOpening(); // runs to its end on its own
}

QCoro::Task<> PlayerView::loadOpening()
{
    // The related films wait until the episode has been handed to the session or has failed, so
    // the address is requested first. That wait does not last until playback begins.
    const Flow flow = guard();
    co_await loadCurrentEpisode();
    if (!flow)
        co_return;
    co_await loadRelatedIfNeeded();
}

void PlayerView::disappear()
{
    // leave(), quitting and the destructor all come here, and the first one does the work. The
    // flag is set before anything else, so a call made from a signal raised during the save or the
    // teardown returns at once.
    if (!m_shownOnce || m_disappeared)
        return;
    m_disappeared = true;
    reportMoment(PlayerProgress::Moment::Leave);
    teardown();
}

// ---- engine -------------------------------------------------------------------------------

QCoro::Task<> PlayerView::loadCurrentEpisode()
{
    if (m_tornDown)
        co_return;
    const auto episode = currentEpisode();
    if (!episode) {
        // An empty list would otherwise leave an endless buffering panel.
        if (m_episodes.isEmpty())
            stopWithError(fmt::noEpisodesText());
        co_return;
    }
    // Loads and site switches use the same generation counter for their flows. Whichever flow no
    // longer holds after its wait stops there and leaves the state to the newer pick.
    const Flow flow = startFlow(m_pickGeneration);
    // Only a retry plays on from where the stream broke off.
    m_resumeAt = std::exchange(m_retryFrom, 0.0);
    // Keeps the position for another retry: if a stream broke off at 754 s and the retry fails
    // before it plays, reached is 0 and this still holds 754. For a load that is no retry, both
    // values are 0.
    m_brokeOffAt = m_resumeAt;
    setIsBuffering(true);
    setErrorMessage(std::nullopt);
    // Each load may try its proxy address once. The old address is cleared as well, because a
    // failed lookup would otherwise leave the previous episode's proxy in place.
    m_triedProxyFallback = false;
    m_fallbackProxyUrl.clear();
    // The old stream stops moving, and its position can no longer be saved under the identity
    // of the episode or site that is about to play.
    if (m_player)
        m_player->pause();
    resetPosition();

    // Read before the wait, so the lookup uses the site and episode that were current when this
    // load began.
    const auto match = activeMatch();
    const QString sourceKey = match ? match->sourceKey : QString();
    // The episode's own address remains in use when there is no client, the lookup fails or its
    // answer has no play address.
    QString address = episode->url;
    if (QuorlinClient *c = client()) {
        auto answer = co_await c->parseVod(sourceKey, episode->url);
        if (!flow)
            co_return;
        if (answer.ok()) {
            m_fallbackProxyUrl = answer->proxyUrl;
            if (!answer->playUrl.isEmpty())
                address = answer->playUrl;
        }
    }
    // The requested start position belongs to one episode on one site. Moving to another episode
    // or site starts at 0, and returning to the requested pair applies the position again.
    const bool shouldSeekInitial = m_currentSourceIndex == m_request.activeSourceIndex
                                   && m_currentEpisodeIndex == m_request.episodeIndex
                                   && m_request.startPositionSeconds > initialSeekThreshold;
    startStream(address, shouldSeekInitial);
}

void PlayerView::startStream(const QString &urlString, bool shouldSeekInitial)
{
    if (m_tornDown || !m_player)
        return;
    // Used for the first address and for the proxy address alike, so both pass this test before
    // reaching the session.
    if (!MpvSession::isPlayableAddress(urlString)) {
        stopWithError(fmt::invalidAddressText());
        return;
    }
    // Connected before load(), so no signal of the new entry is missed.
    observeStream(shouldSeekInitial);
    // The initial position is where the stream opens, not a seek after it has loaded.
    const double start = m_resumeAt > 0       ? m_resumeAt
                         : shouldSeekInitial ? m_request.startPositionSeconds
                                             : 0.0;
    // A break-off position wins over the requested one: with 754 and 120, the stream opens at 754.
    // A result of 0 means the session did not take the address.
    if (m_player->load(urlString, start) == 0) {
        stopWithError(fmt::playbackFailedText());
        return;
    }
    // From here on onTick() accepts positions; set earlier, a tick could still report the previous
    // entry.
    m_streamLive = true;
    emit streamStarted(urlString, shouldSeekInitial);
}

void PlayerView::observeStream(bool shouldSeekInitial)
{
    // Only the new entry is observed from here on.
    disconnect(m_statusReady);
    disconnect(m_statusFailed);
    disconnect(m_endObserver);
    disconnect(m_formatObserver);
    // The flag is captured by value, so the ready and failed handlers know how this particular
    // stream was opened, whatever the indexes are by then.
    m_statusReady = connect(m_player, &MpvSession::ready, this,
                            [this, shouldSeekInitial](double d, int h) {
                                onReady(d, h, shouldSeekInitial);
                            });
    m_statusFailed = connect(m_player, &MpvSession::failed, this,
                             [this, shouldSeekInitial](const QString &, double reached) {
                                 onFailed(shouldSeekInitial, reached);
                             });
    m_endObserver = connect(m_player, &MpvSession::ended, this, &PlayerView::onEnded);
    m_formatObserver = connect(m_player, &MpvSession::formatChanged, this, [this](double d, int h) {
        if (std::isfinite(d) && d > 0)
            setDuration(d);
        setResolutionLabel(fmt::resolutionLabel(h));
    });
}

void PlayerView::onReady(double duration, int height, bool shouldSeekInitial)
{
    setIsBuffering(false);
    setErrorMessage(std::nullopt);
    if (std::isfinite(duration) && duration > 0)
        setDuration(duration);
    setResolutionLabel(fmt::resolutionLabel(height));
    // Takes the position the session really opened at, which may differ from the one asked for.
    // Otherwise the 0 from resetPosition() stands until the first tick.
    if (shouldSeekInitial || m_resumeAt > 0)
        setCurrentTime(m_player->position());
    m_player->setVolume(m_volume);
    m_player->play();
    // Sent at each start, because pickSpeed() does not pass a speed on while nothing plays.
    m_player->setSpeed(m_playbackSpeed);
    setIsPlaying(true);
}

// Direct address first, then the proxy once, then the error text. If the direct stream breaks off
// at 754 s, the proxy opens at 754; if that fails with reached 0, m_brokeOffAt keeps 754 for
// retry().
void PlayerView::onFailed(bool shouldSeekInitial, double reached)
{
    // A stream that broke off mid-episode is a failure, not the episode's end: nothing is
    // saved and nothing advances.
    if (reached > 0)
        m_brokeOffAt = reached;
    if (!m_triedProxyFallback && !m_fallbackProxyUrl.isEmpty()) {
        m_triedProxyFallback = true;
        m_resumeAt = m_brokeOffAt;
        startStream(m_fallbackProxyUrl, shouldSeekInitial);
        return;
    }
    stopWithError(fmt::playbackFailedText());
}

// With m_streamLive off, later ticks cannot switch the play state back on. m_brokeOffAt is left
// alone, since retry() needs it.
void PlayerView::stopWithError(const QString &text)
{
    // Nothing plays any more: the status chip, the dock and the hide rule follow.
    m_streamLive = false;
    setIsPlaying(false);
    setIsBuffering(false);
    setErrorMessage(text);
}

void PlayerView::onEnded()
{
    reportMoment(PlayerProgress::Moment::End);
    // With 10 episodes, index 8 moves on to 9, and index 9 stays. The index changes before the
    // load, which reads the current episode from it. At the last episode m_streamLive stays true,
    // so play can start it again.
    if (m_currentEpisodeIndex + 1 < m_episodes.size()) {
        setCurrentEpisodeIndex(m_currentEpisodeIndex + 1);
        loadCurrentEpisode();
        return;
    }
    // The last episode stays at its end.
    setIsPlaying(false);
    setIsBuffering(false);
}

void PlayerView::onTick(double position)
{
    if (!m_streamLive || !m_player)
        return;
    if (std::isfinite(position) && position >= 0)
        setCurrentTime(position);
    // The length is asked for on each tick, because it may become known after the stream is ready;
    // an unknown value does not overwrite a known one.
    const double d = m_player->duration();
    if (std::isfinite(d) && d > 0)
        setDuration(d);
    const auto status = m_player->timeControl();
    // The session's own state decides, so a pause or stall that no control asked for shows up here
    // as well.
    setIsPlaying(status == MpvSession::TimeControl::Playing);
    // A stream held at its end waits for nothing.
    setIsBuffering(status == MpvSession::TimeControl::Waiting && !m_player->isAtEnd());
    // Counts accepted ticks and runs on across episodes. Raised after the position is updated and
    // before the report, so the 30th tick is the first that can save, with a fresh position.
    ++m_syncTick;
    reportMoment(PlayerProgress::Moment::Tick);
}

void PlayerView::reportMoment(PlayerProgress::Moment moment)
{
    // The one gate for saving: callers name their moment and leave the decision to the rule. The
    // braces follow the field order of Playback: tick, playing, time.
    if (!PlayerProgress::saves(moment, {m_syncTick, m_isPlaying, m_currentTime}))
        return;
    // Built once, so the signal and the store get the same entry with the same timestamp. The
    // signal goes out without a client too.
    const WatchHistoryItem item = progressEntry();
    emit progressSaved(item);
    if (QuorlinClient *c = client())
        c->saveHistoryItem(item); // local store at once; the server only with a token
}

// Describes the fields as they stand now; a caller that wants the old episode or position saved
// has to report before changing them. The braces follow the field order of Snapshot.
WatchHistoryItem PlayerView::progressEntry() const
{
    return PlayerProgress::entry({m_request.film, activeMatch(), currentEpisode(),
                                  m_currentEpisodeIndex, m_currentTime, m_duration},
                                 QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<> PlayerView::switchSource(int to)
{
    if (m_tornDown)
        co_return;
    // Picking the active site, or an index outside the list, just closes the drawer and leaves the
    // stream alone.
    if (to == m_currentSourceIndex || to < 0 || to >= m_request.matches.size()) {
        m_controls->closeDrawer();
        co_return;
    }
    // A copy, because m_request may be replaced during the wait below.
    const VodMatchResult m = m_request.matches.at(to);
    const Flow flow = startFlow(m_pickGeneration);
    setIsBuffering(true);
    m_controls->closeDrawer();
    QuorlinClient *c = client();
    if (!c) {
        setIsBuffering(false);
        co_return;
    }
    // The active site and episode change only once this has brought a detail. On failure both stay
    // as they are and the error text names the site that was tried.
    std::optional<VodDetailData> answer = co_await quorlin::source::playableDetail(c, VodItemRef::of(m));
    if (!flow)
        co_return;
    if (answer) {
        reportMoment(PlayerProgress::Moment::SourceSwitch);
        setCurrentSourceIndex(to);
        // Keeps the episode number where the new site has it: index 11 with 8 episodes becomes 7.
        // An empty list gives -1, which the setter raises to 0, and the load then stops with the
        // no-episodes text.
        const int episodeIndex = std::min(int(answer->episodes.size()) - 1, m_currentEpisodeIndex);
        setEpisodes(answer->episodes);
        setCurrentEpisodeIndex(episodeIndex);
        m_controls->showHeadsUp(fmt::switchedMessage(fmt::siteName(m)));
        co_await loadCurrentEpisode();
        co_return;
    }
    setIsBuffering(false);
    setErrorMessage(fmt::switchFailedText(fmt::siteName(m)));
}

QCoro::Task<> PlayerView::loadRelatedIfNeeded()
{
    // Films that came with the request are kept, and no detail is fetched.
    if (m_tornDown || !m_relatedFilms.isEmpty())
        co_return;
    const Flow flow = guard();
    QuorlinClient *c = client();
    if (!c)
        co_return;
    const FilmCard film = m_request.film;
    auto answer = co_await c->getFilmDetail(film);
    if (!flow)
        co_return;
    if (answer.ok() && !answer->related.isEmpty()) {
        setRelatedFilms(answer->related);
        co_return;
    }
    // Without related titles in the detail, the home shelves fill in, in their order and without
    // the film being played, up to relatedLimit.
    QList<FilmCard> fallback;
    if (appState()) {
        const QString own = film.stableId();
        for (const TvShelf &shelf : appState()->homeData().shelves) {
            for (const FilmCard &card : shelf.items) {
                if (card.stableId() != own)
                    fallback.append(card);
                if (fallback.size() == relatedLimit)
                    break;
            }
            // The inner break leaves just one shelf, so the limit is tested again to stop the
            // outer loop.
            if (fallback.size() == relatedLimit)
                break;
        }
    }
    setRelatedFilms(std::move(fallback));
}

void PlayerView::teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    // Ended before the session goes back, so a coroutine still waiting for an answer cannot go on
    // to start a stream. m_tornDown also stops new loads and switches at their first line.
    endFlows();
    m_controls->stop();
    disconnect(m_statusReady);
    disconnect(m_statusFailed);
    disconnect(m_timeObserver);
    m_timeObserver = {};
    disconnect(m_endObserver);
    disconnect(m_formatObserver);
    for (const auto &c : m_appConnections)
        disconnect(c);
    m_appConnections.clear();
    if (m_keys) {
        m_keys->remove();
        emit keysInstalledChanged();
    }
    m_streamLive = false;
    setPictureInPictureActive(false);
    if (m_player) {
        // The core goes back warm: giving it back stops its file (paused) and cuts its signals,
        // so nothing it says from now on reaches this screen; the screen's surfaces let go of it.
        MpvSession *session = m_player;
        // Cleared before giveBack(), so code that runs during that call finds no session to use.
        m_player = nullptr;
        MpvSessionPool::shared()->giveBack(session);
        emit playerChanged();
    }
}

// ---- seeking and volume -------------------------------------------------------------------

void PlayerView::seek(double to)
{
    double t = to;
    if (m_duration > 0)
        t = std::min(t, m_duration);
    // NaN becomes 0 and a negative target is raised to 0. Infinity survives this line only when
    // the length is unknown, and the next test turns it into 0.
    t = std::isnan(t) ? 0.0 : std::max(t, 0.0);
    if (!std::isfinite(t))
        t = m_duration > 0 ? m_duration : 0.0;
    if (m_player)
        m_player->seekExact(t);
    // Set at once, so the bar and a following seekBy() start from the new position and not from
    // the last tick.
    setCurrentTime(t);
}

void PlayerView::seekBy(double offset)
{
    // Limited here as well as in seek(), because the message shows the target: from 4 s, an offset
    // of -10 gives 0, while the text still names 10 seconds.
    double target = m_currentTime + offset;
    if (m_duration > 0)
        target = std::min(target, m_duration);
    target = std::max(target, 0.0);
    seek(target);
    m_controls->bump();
    m_controls->showHeadsUp(fmt::seekMessage(offset, target));
}

void PlayerView::adjustVolume(float step)
{
    // Single precision throughout: from 1.0, two steps of -0.1 give 79 %.
    setVolume(std::min(std::max(m_volume + step, 0.0f), 1.0f));
    m_controls->bump();
    m_controls->showHeadsUp(fmt::volumeMessage(m_volume));
}

void PlayerView::pickSpeed(float rate)
{
    // A speed that is NaN, infinite, zero or negative is ignored and the drawer stays open.
    if (!std::isfinite(rate) || rate <= 0)
        return;
    m_playbackSpeed = rate;
    refreshDrawerChips();
    // While paused or loading, the speed is just kept; onReady() or togglePlayPause() sends it
    // after play().
    if (m_isPlaying && m_player)
        m_player->setSpeed(rate);
    m_controls->showHeadsUp(fmt::speedMessage(rate));
    m_controls->closeDrawer();
}

// ---- what the controls call ---------------------------------------------------------------

void PlayerView::togglePlayPause()
{
    if (!m_player)
        return;
    // Asks the session and not m_isPlaying, which can lag behind by a tick. A waiting stream does
    // not count as playing, so it takes the play path below.
    if (m_player->timeControl() == MpvSession::TimeControl::Playing) {
        m_player->pause();
        setIsPlaying(false);
        reportMoment(PlayerProgress::Moment::Pause);
        m_controls->showHeadsUp(fmt::pausedMessage());
        return;
    }
    // A stream that failed has nothing to play: nothing may claim that it plays.
    if (m_errorMessage && !m_streamLive)
        return;
    // At the end of the last episode play starts it again from its beginning.
    if (m_player->isAtEnd())
        seek(0);
    m_player->play();
    m_player->setSpeed(m_playbackSpeed);
    setIsPlaying(true);
    m_controls->showHeadsUp(fmt::resumedMessage());
}

void PlayerView::retry()
{
    // Handed over through m_retryFrom, which the load reads and resets to 0, so a later pick does
    // not inherit the position.
    m_retryFrom = m_brokeOffAt;
    loadCurrentEpisode();
}

void PlayerView::pickSource(int index)
{
    switchSource(index);
}

void PlayerView::changeEpisode(int index)
{
    // Saved first, while the index, position and length still belong to the episode being left;
    // the load resets the position.
    reportMoment(PlayerProgress::Moment::EpisodeChange);
    setCurrentEpisodeIndex(index);
    loadCurrentEpisode();
}

void PlayerView::pickEpisode(int index)
{
    if (index < 0 || index >= m_episodes.size())
        return;
    m_controls->closeDrawer();
    // Picking the current episode loads it anew: the index setter returns early, but the load
    // still runs.
    changeEpisode(index);
}

void PlayerView::previousEpisode()
{
    if (m_currentEpisodeIndex >= 1)
        changeEpisode(m_currentEpisodeIndex - 1);
}

void PlayerView::nextEpisode()
{
    if (m_currentEpisodeIndex + 1 < m_episodes.size())
        changeEpisode(m_currentEpisodeIndex + 1);
}

void PlayerView::pickSpeedOption(int index)
{
    // The index counts in the order of the speeds table: 2 picks 1.25.
    if (index >= 0 && index < int(std::size(fmt::speeds)))
        pickSpeed(fmt::speeds[index]);
}

void PlayerView::setVolumeLevel(double value)
{
    // Limited as a double before the conversion to float; NaN, which clamp would let through,
    // becomes silence.
    setVolume(std::isnan(value) ? 0.0f : float(std::clamp(value, 0.0, 1.0)));
}

// A level of 0.01 or less counts as muted, so 0.005 goes to full volume and not to 0.
void PlayerView::toggleMute()
{
    // A full unmute, not the earlier level.
    setVolumeLevel(m_volume > 0.01f ? 0.0 : 1.0);
}

void PlayerView::finishScrub(double fraction)
{
    const double g = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // Ended before the seek, so position and label come from the playback again. With an unknown
    // length there is no seek, and the display returns to the current time.
    m_controls->setIsScrubbing(false);
    if (m_duration > 0)
        seek(g * m_duration);
}

void PlayerView::leave()
{
    reportMoment(PlayerProgress::Moment::Leave);
    if (appState())
        appState()->pop();
    // Gone from the stack: the screen goes now (a moment of leaving once more), not when its
    // view is deleted a moment later (the view, and this model with it, is deleted at the next
    // turn of the event loop); keys pressed meanwhile reach the windows again.
    disappear();
}

// With the drawer open, a click closes it and does not also pause the stream.
void PlayerView::clickVideo()
{
    if (m_controls->isDrawerOpen())
        m_controls->closeDrawer();
    else
        togglePlayPause();
    m_controls->bump();
}

void PlayerView::pickRelated(FilmCard film)
{
    // Fetched before leave(), which takes this screen off the stack; the detail page is then
    // opened on what lies beneath the player.
    AppState *app = appState();
    if (!app)
        return;
    leave();
    app->openDetail(film);
}

void PlayerView::setPlayerWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    emit playerWindowChanged();
}

bool PlayerView::isFullScreen() const
{
    // Without a window this is false, so Esc goes on to leave the player.
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

void PlayerView::toggleFullScreen()
{
    if (!m_window)
        return;
    if (isFullScreen()) {
        if (m_stateBeforeFullScreen & Qt::WindowMaximized)
            m_window->showMaximized();
        else
            m_window->showNormal();
        return;
    }
    // Remembered before the switch, because afterwards the states describe full screen. A window
    // that was maximized returns to that, and others return to normal.
    m_stateBeforeFullScreen = m_window->windowStates();
    m_window->showFullScreen();
}

void PlayerView::handleKey(PlayerKeys::Key key)
{
    if (m_tornDown)
        return;
    switch (key) {
    case PlayerKeys::Key::FullScreen:
        toggleFullScreen();
        break;
    case PlayerKeys::Key::PlayPause:
        togglePlayPause();
        // Play and pause do not bump the controls themselves, while seekBy() and adjustVolume()
        // do, so their cases below need no call.
        m_controls->bump();
        break;
    case PlayerKeys::Key::Escape:
        // The first that applies: close the drawer, leave full screen, leave the player.
        if (m_controls->isDrawerOpen())
            m_controls->closeDrawer();
        else if (isFullScreen())
            toggleFullScreen();
        else
            leave();
        break;
    case PlayerKeys::Key::SeekBack:
        seekBy(-seekStep);
        break;
    case PlayerKeys::Key::SeekForward:
        seekBy(seekStep);
        break;
    case PlayerKeys::Key::VolumeDown:
        adjustVolume(-volumeStep);
        break;
    case PlayerKeys::Key::VolumeUp:
        adjustVolume(volumeStep);
        break;
    }
}

void PlayerView::togglePictureInPicture()
{
    // The second test keeps the window from being opened again after teardown() has closed it.
    if (!m_pictureInPictureSupported || m_tornDown)
        return;
    setPictureInPictureActive(!m_pictureInPictureActive);
}

// Needs no such test: switching off is allowed at any time, and the setter stays silent when it is
// off already.
void PlayerView::closePictureInPicture()
{
    setPictureInPictureActive(false);
}
