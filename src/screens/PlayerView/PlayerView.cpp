#include "PlayerView.h"

#include "AppState.h"
#include "MpvSessionPool.h"
#include "PlayerFormat.h"
#include "QuorlinClient.h"
#include "RecordsQml.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace fmt = quorlin::player;

PlayerView::PlayerView(QObject *parent) : ScreenModel(parent)
{
    m_hideOSDTask = new QTimer(this);
    m_hideOSDTask->setObjectName(QStringLiteral("hideOSDTask"));
    m_hideOSDTask->setSingleShot(true);
    m_hideOSDTask->setTimerType(Qt::PreciseTimer);
    m_hideOSDTask->setInterval(osdHideMs);
    connect(m_hideOSDTask, &QTimer::timeout, this, [this] {
        // Hide only while playing with no drawer and no scrub; otherwise stay until the next bump.
        if (m_isPlaying && m_activeDrawer == PlayerDrawerTab::None && !m_isScrubbing)
            setShowOSD(false);
    });
    // Derived values that follow more than one field.
    connect(this, &PlayerView::episodesChanged, this, &PlayerView::episodeNavigationChanged);
    connect(this, &PlayerView::currentEpIdxChanged, this, &PlayerView::episodeNavigationChanged);
    connect(this, &PlayerView::requestChanged, this, &PlayerView::sourceChipsChanged);
    connect(this, &PlayerView::currentSourceIdxChanged, this, &PlayerView::sourceChipsChanged);
    connect(this, &PlayerView::activeDrawerChanged, this, &PlayerView::drawerTitleChanged);
    connect(this, &PlayerView::episodesChanged, this, &PlayerView::drawerTitleChanged);
}

PlayerView::~PlayerView()
{
    disappear();
}

void PlayerView::setRequest(const PlaybackRequest &request)
{
    m_request = request;
    emit requestChanged();
    emit titleLineChanged();
}

// ---- derived values -----------------------------------------------------------------------

QVariantList PlayerView::episodesList() const
{
    return quorlin::toVariantList(m_episodes);
}

QVariantList PlayerView::relatedFilmsList() const
{
    return quorlin::toVariantList(m_relatedFilms);
}

std::optional<VodMatchResult> PlayerView::activeMatch() const
{
    if (m_currentSourceIdx >= 0 && m_currentSourceIdx < m_request.matches.size())
        return m_request.matches.at(m_currentSourceIdx);
    return std::nullopt;
}

std::optional<VodEpisode> PlayerView::currentEpisode() const
{
    if (m_currentEpIdx >= 0 && m_currentEpIdx < m_episodes.size())
        return m_episodes.at(m_currentEpIdx);
    return std::nullopt;
}

QVariant PlayerView::activeMatchValue() const
{
    return quorlin::toVariant(activeMatch());
}

QVariant PlayerView::currentEpisodeValue() const
{
    return quorlin::toVariant(currentEpisode());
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
    const double shown = m_isScrubbing ? m_duration * m_scrubFraction : m_currentTime;
    return fmt::timeText(shown, m_duration);
}

QString PlayerView::speedText() const
{
    return fmt::speedChip(m_playbackSpeed);
}

QString PlayerView::sourceChipText() const
{
    return fmt::sourceChipLabel(activeMatch());
}

QString PlayerView::episodesChipText() const
{
    return fmt::episodesChipLabel(m_episodes.size());
}

QString PlayerView::drawerTitle() const
{
    return fmt::drawerTitle(m_activeDrawer, m_episodes.size());
}

namespace {
QVariantMap chip(const QString &label, bool selected)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}
} // namespace

QVariantList PlayerView::episodeChips() const
{
    QVariantList out;
    out.reserve(m_episodes.size());
    for (qsizetype i = 0; i < m_episodes.size(); ++i)
        out.append(chip(fmt::episodeChipLabel(m_episodes.at(i).name, i), i == m_currentEpIdx));
    return out;
}

QVariantList PlayerView::sourceChips() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_request.matches.size(); ++i)
        out.append(chip(fmt::siteName(m_request.matches.at(i)), i == m_currentSourceIdx));
    return out;
}

QVariantList PlayerView::speedChips() const
{
    QVariantList out;
    for (float rate : speeds)
        out.append(chip(fmt::speedOption(rate), m_playbackSpeed == rate));
    return out;
}

QVariantList PlayerView::drawerRelated() const
{
    return quorlin::toVariantList(m_relatedFilms.mid(0, 12));
}

double PlayerView::playedFraction() const
{
    if (m_isScrubbing)
        return m_scrubFraction;
    if (m_duration > 0) {
        const double f = m_currentTime / m_duration;
        return std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
    }
    return 0.0;
}

// ---- setters that notify --------------------------------------------------------------------

void PlayerView::setIsPlaying(bool v)
{
    if (m_isPlaying == v)
        return;
    m_isPlaying = v;
    emit isPlayingChanged();
    emit statusTextChanged();
}

void PlayerView::setIsBuffering(bool v)
{
    if (m_isBuffering == v)
        return;
    m_isBuffering = v;
    emit isBufferingChanged();
}

void PlayerView::setCurrentTime(double v)
{
    if (m_currentTime == v)
        return;
    m_currentTime = v;
    emit currentTimeChanged();
    emit timeTextChanged();
}

void PlayerView::setDuration(double v)
{
    if (!std::isfinite(v) || v < 0)
        v = 0;
    if (m_duration == v)
        return;
    m_duration = v;
    emit durationChanged();
    emit timeTextChanged();
}

void PlayerView::setIsScrubbing(bool scrubbing)
{
    if (m_isScrubbing == scrubbing)
        return;
    m_isScrubbing = scrubbing;
    emit isScrubbingChanged();
    emit timeTextChanged();
}

void PlayerView::setScrubFraction(double fraction)
{
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (m_scrubFraction == fraction)
        return;
    m_scrubFraction = fraction;
    emit scrubFractionChanged();
    emit timeTextChanged();
}

void PlayerView::setActiveDrawer(int tab)
{
    if (tab < PlayerDrawerTab::None || tab > PlayerDrawerTab::Related)
        tab = PlayerDrawerTab::None;
    if (m_activeDrawer == tab)
        return;
    m_activeDrawer = tab;
    emit activeDrawerChanged();
}

void PlayerView::setErrorMessage(std::optional<QString> text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = std::move(text);
    emit errorMessageChanged();
}

void PlayerView::setHud(std::optional<QString> text)
{
    if (m_hudFeedback == text)
        return;
    m_hudFeedback = std::move(text);
    emit hudFeedbackChanged();
}

void PlayerView::setShowOSD(bool v)
{
    if (m_showOSD == v)
        return;
    m_showOSD = v;
    emit showOSDChanged();
}

void PlayerView::setCurrentEpIdx(int v)
{
    v = std::max(v, 0);
    if (m_currentEpIdx == v)
        return;
    m_currentEpIdx = v;
    emit currentEpIdxChanged();
    emit titleLineChanged();
}

void PlayerView::setCurrentSourceIdx(int v)
{
    v = std::max(v, 0);
    if (m_currentSourceIdx == v)
        return;
    m_currentSourceIdx = v;
    emit currentSourceIdxChanged();
}

void PlayerView::setFallbackProxyURL(const QString &v)
{
    if (m_fallbackProxyURL == v)
        return;
    m_fallbackProxyURL = v;
    emit fallbackProxyURLChanged();
}

void PlayerView::setTriedProxyFallback(bool v)
{
    if (m_triedProxyFallback == v)
        return;
    m_triedProxyFallback = v;
    emit triedProxyFallbackChanged();
}

void PlayerView::setResolutionLabel(const QString &v)
{
    if (m_resolutionLabel == v)
        return;
    m_resolutionLabel = v;
    emit resolutionLabelChanged();
    emit statusTextChanged();
}

void PlayerView::setPipActive(bool v)
{
    if (m_pipActive == v)
        return;
    m_pipActive = v;
    emit pipActiveChanged();
}

void PlayerView::setRelatedFilms(QList<FilmCard> films)
{
    m_relatedFilms = std::move(films);
    emit relatedFilmsChanged();
}

void PlayerView::resetPosition()
{
    m_streamLive = false;
    setCurrentTime(0);
    setDuration(0);
}

// ---- life of the screen -------------------------------------------------------------------

void PlayerView::shown()
{
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    const qint64 matchCount = m_request.matches.size();
    setCurrentSourceIdx(int(std::min(std::max<qint64>(m_request.activeSourceIndex, 0),
                                     std::max<qint64>(matchCount - 1, 0))));
    m_episodes = m_request.episodes;
    emit episodesChanged();
    setCurrentEpIdx(int(std::min(std::max<qint64>(m_request.episodeIndex, 0),
                                 std::max<qint64>(m_episodes.size() - 1, 0))));
    setRelatedFilms(m_request.related);
    emit titleLineChanged();

    // Picture in picture needs a window that stays above the others: X11 only.
    m_isPiPSupported = m_output == MpvSession::Output::Video
                       && QGuiApplication::platformName() == QLatin1String("xcb");
    emit isPiPSupportedChanged();

    // A warm core when one is free, reset for this play; its volume is the model's.
    m_player = MpvSessionPool::shared()->lend(m_output);
    m_player->setVolume(m_volume);
    // The GL side is made now (once per core), while the address is still being resolved, so
    // the first frame does not wait for it.
    if (m_output == MpvSession::Output::Video)
        m_player->renderHost();
    emit playerChanged();

    setupObservers();
    m_keys = new PlayerKeys([this](PlayerKeys::Key key) { handleKey(key); }, this);
    m_keys->install();
    emit keysInstalledChanged();
    bumpOSD();

    // Quitting while playing saves first, like leaving the player.
    if (auto *app = QCoreApplication::instance())
        m_appConnections.append(connect(app, &QCoreApplication::aboutToQuit, this,
                                        [this] { disappear(); }));

    loadOpening(); // runs to its end on its own
}

QCoro::Task<> PlayerView::loadOpening()
{
    const Flow flow = guard();
    co_await loadCurrentEpisode();
    if (!flow)
        co_return;
    co_await loadRelatedIfNeeded();
}

void PlayerView::disappear()
{
    if (!m_shownOnce || m_disappeared)
        return;
    m_disappeared = true;
    saveCurrentProgress();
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
    const Flow flow = startFlow(m_pickGeneration);
    // Only a retry plays on from where the stream broke off.
    m_resumeAt = std::exchange(m_retryFrom, 0.0);
    m_brokeOffAt = m_resumeAt;
    setIsBuffering(true);
    setErrorMessage(std::nullopt);
    setTriedProxyFallback(false);
    setFallbackProxyURL(QString());
    // The old stream stops moving, and its position can no longer be saved under the identity
    // of the episode or site that is about to play.
    if (m_player)
        m_player->pause();
    resetPosition();

    const auto match = activeMatch();
    const QString sourceKey = match ? match->sourceKey : QString();
    QString address = episode->url;
    if (QuorlinClient *c = client()) {
        auto answer = co_await c->parseVod(sourceKey, episode->url);
        if (!flow)
            co_return;
        if (answer.ok()) {
            setFallbackProxyURL(answer->proxyUrl);
            if (!answer->playUrl.isEmpty())
                address = answer->playUrl;
        }
    }
    const bool shouldSeekInitial = m_currentSourceIdx == m_request.activeSourceIndex
                                   && m_currentEpIdx == m_request.episodeIndex
                                   && m_request.startPositionSeconds > initialSeekThreshold;
    startStream(address, shouldSeekInitial);
}

void PlayerView::startStream(const QString &urlString, bool shouldSeekInitial)
{
    if (m_tornDown || !m_player)
        return;
    if (!MpvSession::isPlayableAddress(urlString)) {
        stopWithError(fmt::invalidAddressText());
        return;
    }
    // Only the new entry is observed from here on.
    disconnect(m_statusReady);
    disconnect(m_statusFailed);
    disconnect(m_endObserver);
    disconnect(m_formatObserver);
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
    // The initial position is where the stream opens, not a seek after it has loaded.
    const double start = m_resumeAt > 0       ? m_resumeAt
                         : shouldSeekInitial ? m_request.startPositionSeconds
                                             : 0.0;
    if (m_player->load(urlString, start) == 0) {
        stopWithError(fmt::playbackFailedText());
        return;
    }
    m_streamLive = true;
    emit streamStarted(urlString, shouldSeekInitial);
}

void PlayerView::onReady(double duration, int height, bool shouldSeekInitial)
{
    setIsBuffering(false);
    setErrorMessage(std::nullopt);
    if (std::isfinite(duration) && duration > 0)
        setDuration(duration);
    setResolutionLabel(fmt::resolutionLabel(height));
    if (shouldSeekInitial || m_resumeAt > 0)
        setCurrentTime(m_player->position());
    m_player->setVolume(m_volume);
    m_player->play();
    m_player->setSpeed(m_playbackSpeed);
    setIsPlaying(true);
}

void PlayerView::onFailed(bool shouldSeekInitial, double reached)
{
    // A stream that broke off mid-episode is a failure, not the episode's end: nothing is
    // saved and nothing advances.
    if (reached > 0)
        m_brokeOffAt = reached;
    if (!m_triedProxyFallback && !m_fallbackProxyURL.isEmpty()) {
        setTriedProxyFallback(true);
        m_resumeAt = m_brokeOffAt;
        startStream(m_fallbackProxyURL, shouldSeekInitial);
        return;
    }
    stopWithError(fmt::playbackFailedText());
}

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
    if (m_currentEpIdx + 1 < m_episodes.size()) {
        // No progress is saved for the finished episode.
        setCurrentEpIdx(m_currentEpIdx + 1);
        loadCurrentEpisode();
        return;
    }
    setIsPlaying(false);
}

void PlayerView::setupObservers()
{
    if (!m_player || m_timeObserver)
        return;
    m_timeObserver = connect(m_player, &MpvSession::tick, this, &PlayerView::onTick);
}

void PlayerView::onTick(double position)
{
    if (!m_streamLive || !m_player)
        return;
    if (std::isfinite(position) && position >= 0)
        setCurrentTime(position);
    const double d = m_player->duration();
    if (std::isfinite(d) && d > 0)
        setDuration(d);
    const auto status = m_player->timeControl();
    setIsPlaying(status == MpvSession::TimeControl::Playing);
    setIsBuffering(status == MpvSession::TimeControl::Waiting);
    ++m_syncTick;
    emit syncTickChanged();
    if (PlayerProgress::savesOnTick(m_syncTick, m_isPlaying))
        saveCurrentProgress();
}

WatchHistoryItem PlayerView::progressEntry() const
{
    return PlayerProgress::entry({m_request.film, activeMatch(), currentEpisode(), m_currentEpIdx,
                                  m_currentTime, m_duration},
                                 QDateTime::currentMSecsSinceEpoch());
}

void PlayerView::saveCurrentProgress()
{
    if (!PlayerProgress::worthSaving(m_currentTime))
        return;
    const WatchHistoryItem item = progressEntry();
    emit progressSaved(item);
    if (QuorlinClient *c = client())
        c->saveHistoryItem(item); // local store at once; the server only with a token
}

QCoro::Task<> PlayerView::switchSource(int to)
{
    if (m_tornDown)
        co_return;
    if (to == m_currentSourceIdx || to < 0 || to >= m_request.matches.size()) {
        setActiveDrawer(PlayerDrawerTab::None);
        co_return;
    }
    const VodMatchResult m = m_request.matches.at(to);
    const Flow flow = startFlow(m_pickGeneration);
    setIsBuffering(true);
    setActiveDrawer(PlayerDrawerTab::None);
    QuorlinClient *c = client();
    if (!c) {
        setIsBuffering(false);
        co_return;
    }
    auto answer = co_await c->getVodDetail(VodItemRef::of(m));
    if (!flow)
        co_return;
    if (answer.ok() && !answer->episodes.isEmpty()) {
        setCurrentSourceIdx(to);
        m_episodes = answer->episodes;
        emit episodesChanged();
        setCurrentEpIdx(std::min(int(m_episodes.size()) - 1, m_currentEpIdx));
        emit titleLineChanged();
        showHUD(fmt::switchedMessage(fmt::siteName(m)));
        co_await loadCurrentEpisode();
        co_return;
    }
    setIsBuffering(false);
    setErrorMessage(fmt::switchFailedText(fmt::siteName(m)));
}

QCoro::Task<> PlayerView::loadRelatedIfNeeded()
{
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
    QList<FilmCard> fallback;
    if (appState()) {
        const QString own = film.stableId();
        for (const TvShelf &shelf : appState()->homeData().shelves) {
            for (const FilmCard &card : shelf.items) {
                if (card.stableId() != own)
                    fallback.append(card);
                if (fallback.size() == 12)
                    break;
            }
            if (fallback.size() == 12)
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
    endFlows();
    m_hideOSDTask->stop();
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
    setPipActive(false);
    if (m_player) {
        // The core goes back warm: giving it back stops its file (paused) and cuts its signals,
        // so nothing it says from now on reaches this screen; the screen's surfaces let go of it.
        MpvSession *session = m_player;
        m_player = nullptr;
        MpvSessionPool::shared()->giveBack(session);
        emit playerChanged();
    }
}

// ---- feedback and seeking -----------------------------------------------------------------

void PlayerView::seek(double to)
{
    double t = to;
    if (m_duration > 0)
        t = std::min(t, m_duration);
    t = std::isnan(t) ? 0.0 : std::max(t, 0.0);
    if (!std::isfinite(t))
        t = m_duration > 0 ? m_duration : 0.0;
    if (m_player)
        m_player->seekExact(t);
    setCurrentTime(t);
}

void PlayerView::seekBy(double offset)
{
    double target = m_currentTime + offset;
    if (m_duration > 0)
        target = std::min(target, m_duration);
    target = std::max(target, 0.0);
    seek(target);
    bumpOSD();
    showHUD(fmt::seekMessage(offset, target));
}

void PlayerView::bumpOSD()
{
    setShowOSD(true);
    if (!m_tornDown)
        m_hideOSDTask->start();
}

void PlayerView::showHUD(const QString &text)
{
    setHud(text);
    // The model is the timer's context: the timer goes with it.
    QTimer::singleShot(hudMs, Qt::PreciseTimer, this, [this, text] {
        if (m_hudFeedback == text)
            setHud(std::nullopt);
    });
}

QString PlayerView::formatTime(double x)
{
    return fmt::formatTime(x);
}

// ---- what the controls call ---------------------------------------------------------------

void PlayerView::togglePlayPause()
{
    if (!m_player)
        return;
    if (m_player->timeControl() == MpvSession::TimeControl::Playing) {
        m_player->pause();
        setIsPlaying(false);
        saveCurrentProgress();
        showHUD(fmt::pausedMessage());
    } else {
        m_player->play();
        m_player->setSpeed(m_playbackSpeed);
        setIsPlaying(true);
        showHUD(fmt::resumedMessage());
    }
}

void PlayerView::retry()
{
    m_retryFrom = m_brokeOffAt;
    loadCurrentEpisode();
}

void PlayerView::pickSource(int index)
{
    switchSource(index);
}

void PlayerView::pickEpisode(int index)
{
    if (index < 0 || index >= m_episodes.size())
        return;
    saveCurrentProgress();
    setCurrentEpIdx(index);
    setActiveDrawer(PlayerDrawerTab::None);
    loadCurrentEpisode();
}

void PlayerView::previousEpisode()
{
    if (m_currentEpIdx < 1)
        return;
    saveCurrentProgress();
    setCurrentEpIdx(m_currentEpIdx - 1);
    loadCurrentEpisode();
}

void PlayerView::nextEpisode()
{
    if (m_currentEpIdx + 1 >= m_episodes.size())
        return;
    saveCurrentProgress();
    setCurrentEpIdx(m_currentEpIdx + 1);
    loadCurrentEpisode();
}

void PlayerView::pickSpeed(float rate)
{
    if (!std::isfinite(rate) || rate <= 0)
        return;
    m_playbackSpeed = rate;
    emit playbackSpeedChanged();
    if (m_isPlaying && m_player)
        m_player->setSpeed(rate);
    showHUD(fmt::speedMessage(rate));
    setActiveDrawer(PlayerDrawerTab::None);
}

void PlayerView::setVolumeLevel(double value)
{
    const float v = std::isnan(value) ? 0.0f : float(std::clamp(value, 0.0, 1.0));
    if (m_volume != v) {
        m_volume = v;
        emit volumeChanged();
    }
    if (m_player)
        m_player->setVolume(m_volume);
}

void PlayerView::toggleMute()
{
    // A full unmute, not the earlier level.
    setVolumeLevel(m_volume > 0.01f ? 0.0 : 1.0);
}

void PlayerView::adjustVolume(float step)
{
    // Single precision throughout: from 1.0, two steps of -0.1 give 79 %.
    const float v = std::min(std::max(m_volume + step, 0.0f), 1.0f);
    if (m_volume != v) {
        m_volume = v;
        emit volumeChanged();
    }
    if (m_player)
        m_player->setVolume(m_volume);
    bumpOSD();
    showHUD(fmt::volumeMessage(m_volume));
}

void PlayerView::finishScrub(double fraction)
{
    const double g = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    setIsScrubbing(false);
    if (m_duration > 0)
        seek(g * m_duration);
}

void PlayerView::leave()
{
    saveCurrentProgress();
    if (appState())
        appState()->pop();
    // Gone from the stack: the screen goes now (saving once more), not when its view is
    // deleted a moment later (the view, and this model with it, is deleted at the next turn
    // of the event loop); keys pressed meanwhile reach the windows again.
    disappear();
}

void PlayerView::pointerMoved(double x, double y)
{
    const QPointF at(x, y);
    if (m_lastPointer && *m_lastPointer == at)
        return;
    m_lastPointer = at;
    bumpOSD();
}

void PlayerView::clickVideo()
{
    if (m_activeDrawer != PlayerDrawerTab::None)
        setActiveDrawer(PlayerDrawerTab::None);
    else
        togglePlayPause();
    bumpOSD();
}

void PlayerView::toggleDrawer(int tab)
{
    setActiveDrawer(m_activeDrawer == tab ? int(PlayerDrawerTab::None) : tab);
}

void PlayerView::showSourcesDrawer()
{
    setActiveDrawer(PlayerDrawerTab::Sources);
    setShowOSD(true);
}

void PlayerView::pickSpeedOption(int index)
{
    if (index >= 0 && index < int(std::size(speeds)))
        pickSpeed(speeds[index]);
}

void PlayerView::pickRelated(FilmCard film)
{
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
        bumpOSD();
        break;
    case PlayerKeys::Key::Escape:
        // The first that applies: close the drawer, leave full screen, leave the player.
        if (m_activeDrawer != PlayerDrawerTab::None)
            setActiveDrawer(PlayerDrawerTab::None);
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
    if (!m_isPiPSupported || m_tornDown)
        return;
    setPipActive(!m_pipActive);
}

void PlayerView::closePictureInPicture()
{
    setPipActive(false);
}
