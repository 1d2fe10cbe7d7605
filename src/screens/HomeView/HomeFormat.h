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

// The watched share shown on a card ("37%"), or empty below 1 %.
QString percentText(int percent);

// The filled share of a progress bar at `percent`, clamped to 0…1.
double progressFraction(int percent);

// How far a sideways row scrolls for one wheel event (positive: towards its end), and whether
// the step is animated (a wheel notch) or followed directly (a trackpad). A trackpad's or tilt
// wheel's sideways movement scrolls the row, and so does a vertical wheel with Shift held; a
// plain vertical movement gives 0 and is left to the page.
struct RowScroll {
    double dx = 0;
    bool animated = false;
};
RowScroll rowScroll(double pixelX, double pixelY, double angleX, double angleY, bool shift);

} // namespace quorlin::home
