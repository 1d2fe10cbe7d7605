/*
 * Works out grid columns and poster card heights: the column width builds on the column count, and
 * the card height on the measured title line.
 */
#include "QuorlinMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

QuorlinMetrics::QuorlinMetrics(QObject *parent) : QObject(parent) {}

int QuorlinMetrics::adaptiveColumnCount(qreal width, qreal minimum, qreal, qreal spacing)
{
    if (!(width > 0) || !(minimum > 0))
        return 1;
    // n columns need n - 1 gaps, so one spacing is added to both sides: in the poster grid a width
    // of 1000 gives 1018 / 184, thus 5.
    const int n = int(std::floor((width + spacing) / (minimum + spacing)));
    return std::max(1, n);
}

qreal QuorlinMetrics::adaptiveColumnWidth(qreal width, qreal minimum, qreal maximum, qreal spacing)
{
    const int n = adaptiveColumnCount(width, minimum, maximum, spacing);
    const qreal w = (std::max<qreal>(width, 0) - (n - 1) * spacing) / n;
    // In the poster grid, width 500 gives 2 columns of 241, cut to 190; width 100 gives one column
    // of 100, since the lower bound shrinks with the container.
    return std::clamp(w, std::min(minimum, std::max<qreal>(width, 0)), maximum);
}

int QuorlinMetrics::posterGridColumnCount(qreal width)
{
    return adaptiveColumnCount(width, posterGridMinimum(), posterGridMaximum(), posterGridSpacing());
}

qreal QuorlinMetrics::posterGridColumnWidth(qreal width)
{
    return adaptiveColumnWidth(width, posterGridMinimum(), posterGridMaximum(), posterGridSpacing());
}

qreal QuorlinMetrics::posterTitleHeight()
{
    // The title's line in the application font (set once, before any view is built).
    QFont font = QGuiApplication::font();
    font.setPixelSize(posterTitleSize());
    return std::ceil(QFontMetricsF(font).height());
}

qreal QuorlinMetrics::posterCardHeight(qreal width)
{
    return std::max<qreal>(width, 0) * posterAspect() + posterTitleGap() + posterTitleHeight();
}
