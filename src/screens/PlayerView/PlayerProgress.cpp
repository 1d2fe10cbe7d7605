/*
 * Decides from the moment, tick count and position whether a save is due, and turns a snapshot
 * into the stored watch-history entry. Both functions are static and keep no state, so the caller
 * asks saves() first and builds the entry from the same values.
 */
#include "PlayerProgress.h"

#include "PlayerFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool PlayerProgress::saves(Moment moment, const Playback &now)
{
    // Written as a negation so that a NaN position is refused too.
    if (!(now.time >= saveThreshold))
        return false;
    switch (moment) {
    case Moment::Tick:
        return now.playing && now.tick % ticksPerSave == 0;
    case Moment::Pause:
    case Moment::EpisodeChange:
    case Moment::Leave:
        return true;
    case Moment::End:
    case Moment::SourceSwitch:
        return false;
    }
    return false;
}

WatchHistoryItem PlayerProgress::entry(const Snapshot &snapshot, qint64 timestampMs)
{
    const auto &m = snapshot.match;
    const auto &e = snapshot.episode;
    const FilmCard &film = snapshot.film;
    const double t = snapshot.time;
    const double d = snapshot.duration;
    WatchHistoryItem item;
    const QString vodId = m ? QString::number(m->vodId) : QString();
    // Film 7 on site "abc" with vodId 42 gives "7-abc-42"; without a match it is "7--".
    item.id = QString::number(film.id) + QLatin1Char('-') + (m ? m->sourceKey : QString())
              + QLatin1Char('-') + vodId;
    item.serverId = 0;
    item.contentId = film.id;
    item.vodId = vodId;
    item.sourceKey = m ? m->sourceKey : QString();
    item.title = film.title;
    item.cover = film.poster.isEmpty() ? film.backdrop : film.poster;
    item.episode = snapshot.episodeIndex;
    item.episodeLabel = e ? e->name : QString();
    item.sourceName = m ? quorlin::player::siteName(*m) : QString();
    item.url = e ? e->url : QString();
    item.progress = t;
    item.duration = d;
    if (d <= 0) {
        item.percent = 0;
    } else {
        // 1250 of 3000 s gives 41.67, stored as 41. A NaN passes through clamp and ends as 0.
        const double p = std::clamp(t / d * 100.0, 0.0, 100.0);
        item.percent = std::isfinite(p) ? qint64(std::trunc(p)) : 0;
    }
    double minutes = (d - t) / 60.0;
    if (!std::isfinite(minutes) || minutes < 0)
        minutes = 0;
    // Capped before the cast, because converting a double beyond the integer's range is undefined.
    minutes = std::min(minutes, double(std::numeric_limits<qint32>::max()));
    item.remainingMinutes = qint64(std::trunc(minutes));
    item.timestamp = timestampMs;
    return item;
}
