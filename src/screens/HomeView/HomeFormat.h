#pragma once

#include "ApiModels.h"
#include "RecordListModel.h"

#include <QString>
#include <QStringList>

#include <vector>

// Texts of the home screen built from feed values. Kept apart from the view model so they
// can be checked without a window or an application state.
namespace quorlin::home {

// The hero's facts line: "★ rate", the first two genres joined by " / ", year, region and
// episode information, each only when present, joined by " · ". `cleanRate` is the
// already cleaned rating text (empty for no rating). Empty when nothing is left.
QString metaLine(const QString &cleanRate, const QStringList &genres, const QString &year,
                 const QString &region, const QString &episodeInfo);
// The same for a title: its cleaned rate, genres, year, region and episode information.
QString metaLine(const FilmCard &film);

// The watched share shown on a card ("37%"), or empty below 1 %.
QString percentText(int percent);

// The filled share of a progress bar at `percent`, clamped to 0…1.
double progressFraction(int percent);

// What a continue-watching card shows beside its entry (roles of the row's RecordList):
// "episodeLabel" (text), "percentText" (text) and "progress" (the bar's fill, 0…1).
std::vector<RecordList<WatchHistoryItem>::Role> continueWatchingRoles();
} // namespace quorlin::home
