#pragma once

#include <QString>
#include <QStringList>

// Texts of the home screen built from feed values. Kept apart from the view model so they
// can be checked without a window or an application state.
namespace quorlin::home {

// The hero's facts line: "★ rate", the first two genres joined by " / ", year, region and
// episode information, each only when present, joined by " · ". `cleanRate` is the
// already cleaned rating text (empty for no rating). Empty when nothing is left.
QString metaLine(const QString &cleanRate, const QStringList &genres, const QString &year,
                 const QString &region, const QString &episodeInfo);

// The episode label of a continue-watching card: the stored label, or "第N集" counted
// from 1 for the stored 0-based episode index.
QString episodeLabel(const QString &storedLabel, int episodeIndex);

// The watched share shown on a card ("37%"), or empty below 1 %.
QString percentText(int percent);

// The width of a progress fill for a track of `trackWidth` at `percent` (clamped 0…100).
double progressWidth(double trackWidth, int percent);

} // namespace quorlin::home
