#pragma once

#include "ApiModels.h"

#include <optional>

// The player's rule for keeping the watching position: at which moments a save is made, and
// what it stores. The player only reports its moments; this rule alone decides. A save
// describes the moment it is made for (the site, episode, position and length of that moment),
// so a save made just before an episode change describes the episode being left.
class PlayerProgress
{
public:
    // Nothing is saved before this position (seconds).
    static constexpr double saveThreshold = 3.0;
    // While playing, every this many position ticks (0.5 s each) is saved.
    static constexpr int ticksPerSave = 30;

    // What happened to the playback.
    enum class Moment {
        Tick,          // a position tick of the stream that plays
        Pause,         // paused by the user
        EpisodeChange, // another episode picked by hand: previous, next, the drawer
        Leave,         // the player is left: back, Esc, a related title, the screen goes away
        End,           // the episode played to its end (the next one follows by itself)
        SourceSwitch,  // another resource site is switched in
    };

    // What the rule reads at that moment.
    struct Playback
    {
        int tick = 0; // position ticks since the screen was shown
        bool playing = false;
        double time = 0; // seconds
    };

    // What a save at that moment describes.
    struct Snapshot
    {
        FilmCard film;
        std::optional<VodMatchResult> match;
        std::optional<VodEpisode> episode;
        int episodeIndex = 0;
        double time = 0;
        double duration = 0;
    };

    // Whether the moment saves: every ticksPerSave-th tick while playing, a pause, an episode
    // change and leaving, each from saveThreshold on; never the end of an episode nor a switch
    // of site.
    static bool saves(Moment moment, const Playback &now);
    // The watch-history entry of a snapshot, stamped with the given time (ms since 1970).
    static WatchHistoryItem entry(const Snapshot &snapshot, qint64 timestampMs);
};
