#pragma once
// Rules for playing a title from a resource site, shared by the playback shortcuts and the
// detail screen.
//
// - A site item id as stored in a watch-history entry is an optional sign and decimal digits,
//   nothing else, in the signed 64-bit range (`parseVodId`).
// - An episode is labelled by its stored label, else "第N集" counted from 1 (`episodeLabel`).
// - Every playback request plays its first match (`activeSourceIndex` 0); the caller puts the
//   chosen match first and decides which others follow. The episode index is kept inside the
//   episode list and the start position is finite and not negative (`playbackRequest`).

#include "ApiModels.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorlin::source {

// The item id of a stored text: an optional "+" or "-" and one or more ASCII digits, in the
// signed 64-bit range; nothing for any other text (blanks, fractions, other digits, overflow).
std::optional<qint64> parseVodId(const QString &text);

// The stored label when there is one, else "第N集" with N the 0-based index plus 1 (exact
// at the ends of the 64-bit range).
QString episodeLabel(const QString &storedLabel, qint64 episodeIndex);

// The position a playback starts at: the seconds given when finite and positive, else 0.
double startPosition(double seconds);

// The match of a watch-history entry: its site key, its site name (the key when the name is
// empty), its item id (0 when the stored id is not one) and its title as the item name.
VodMatchResult matchOfHistory(const WatchHistoryItem &item);

// A new request that plays `matches`' first entry: the given episodes, the episode index
// clamped to them (0 for an empty list), the start position through `startPosition`.
PlaybackRequest playbackRequest(FilmCard film, QList<VodMatchResult> matches, QList<VodEpisode> episodes,
                                qint64 episodeIndex = 0, double startSeconds = 0,
                                QList<FilmCard> related = {});

} // namespace quorlin::source
