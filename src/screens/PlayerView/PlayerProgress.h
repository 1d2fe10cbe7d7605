#pragma once

#include "ApiModels.h"

#include <optional>

// The player's rule for keeping the watching position: what is saved and when. A save
// describes the moment it is asked for (the site, episode, position and length of that
// moment), so a save made just before an episode change describes the episode being left.
class PlayerProgress
{
public:
    // Nothing is saved before this position (seconds).
    static constexpr double saveThreshold = 3.0;
    // While playing, every this many position ticks (0.5 s each) is saved.
    static constexpr int ticksPerSave = 30;

    struct Moment
    {
        FilmCard film;
        std::optional<VodMatchResult> match;
        std::optional<VodEpisode> episode;
        int episodeIndex = 0;
        double time = 0;
        double duration = 0;
    };

    // Whether a position is far enough in to be saved.
    static bool worthSaving(double time) { return time >= saveThreshold; }
    // Whether the tick with this count saves (only while playing).
    static bool savesOnTick(int tick, bool playing) { return playing && tick % ticksPerSave == 0; }
    // The watch-history entry of a moment, stamped with the given time (ms since 1970).
    static WatchHistoryItem entry(const Moment &moment, qint64 timestampMs);
};
