/*
 * Paints the gold emblem and the pale wordmark as filled vector paths. The emblem's paths and
 * gradients are fractions of the canvas, stretched by the painter's scale and laid down back to
 * front: bands, shade, glint, play mark. The wordmark uses one font set-up for measuring and for
 * painting, so its implicit size and its drawn text come from the same layout.
 */
#include "BrandMark.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include <initializer_list>
#include <utility>

namespace {

using Stop = std::pair<qreal, QColor>;

QLinearGradient linear(QPointF a, QPointF b, std::initializer_list<Stop> stops)
{
    QLinearGradient g(a, b);
    for (const auto &[at, color] : stops)
        g.setColorAt(at, color);
    return g;
}

// Paths in fractions of the canvas (the painter is scaled to the canvas size).
QPainterPath firstBand()
{
    // The outer edge runs down the left side, then the inner edge runs back up; closing joins
    // (0.52, 0.17) to the start and forms the band's top end.
    QPainterPath p(QPointF(0.50, 0.06));
    p.cubicTo(0.25, 0.06, 0.08, 0.26, 0.08, 0.51);
    p.cubicTo(0.08, 0.76, 0.28, 0.95, 0.55, 0.95);
    p.lineTo(0.58, 0.84);
    p.cubicTo(0.36, 0.84, 0.20, 0.70, 0.20, 0.51);
    p.cubicTo(0.20, 0.32, 0.34, 0.17, 0.52, 0.17);
    p.closeSubpath();
    return p;
}

QPainterPath secondBand()
{
    // Starts and ends at the same points as firstBand, so the two bands meet along one edge at the
    // top; move those points in both, or a gap or overlap appears.
    QPainterPath p(QPointF(0.50, 0.06));
    p.cubicTo(0.76, 0.06, 0.95, 0.26, 0.95, 0.50);
    p.cubicTo(0.95, 0.63, 0.90, 0.73, 0.82, 0.81);
    p.lineTo(0.73, 0.73);
    p.cubicTo(0.79, 0.67, 0.83, 0.59, 0.83, 0.50);
    p.cubicTo(0.83, 0.31, 0.68, 0.17, 0.52, 0.17);
    p.closeSubpath();
    return p;
}

QPainterPath thirdBand()
{
    QPainterPath p(QPointF(0.46, 0.66));
    p.cubicTo(0.64, 0.68, 0.80, 0.78, 0.98, 0.97);
    p.cubicTo(0.80, 0.93, 0.62, 0.90, 0.42, 0.79);
    p.cubicTo(0.41, 0.74, 0.42, 0.69, 0.46, 0.66);
    p.closeSubpath();
    return p;
}

QPainterPath thirdBandShade()
{
    // The first curve is the same as in thirdBand, so the shade keeps to the band's upper edge;
    // the way back runs higher than the band's, which leaves the lower part unshaded.
    QPainterPath p(QPointF(0.46, 0.66));
    p.cubicTo(0.64, 0.68, 0.80, 0.78, 0.98, 0.97);
    p.cubicTo(0.80, 0.85, 0.64, 0.76, 0.45, 0.72);
    p.cubicTo(0.445, 0.70, 0.45, 0.68, 0.46, 0.66);
    p.closeSubpath();
    return p;
}

QPainterPath playMark()
{
    // The left side is the closing line, from y 0.675 up to 0.39; the corners are small curves.
    QPainterPath p(QPointF(0.185, 0.39));
    p.cubicTo(0.185, 0.355, 0.205, 0.345, 0.235, 0.365);
    p.lineTo(0.415, 0.50);
    p.cubicTo(0.44, 0.52, 0.44, 0.555, 0.415, 0.575);
    p.lineTo(0.235, 0.705);
    p.cubicTo(0.205, 0.725, 0.185, 0.71, 0.185, 0.675);
    p.closeSubpath();
    return p;
}

} // namespace

QuorlinEmblem::QuorlinEmblem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(34, 28);
}

void QuorlinEmblem::setShowGlint(bool show)
{
    if (m_showGlint == show)
        return;
    m_showGlint = show;
    emit showGlintChanged();
    update();
}

void QuorlinEmblem::paint(QPainter *painter)
{
    draw(painter, QSizeF(width(), height()), m_showGlint);
}

void QuorlinEmblem::draw(QPainter *painter, QSizeF size, bool showGlint)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Returns before the first save, so saves and restores stay paired.
    if (w <= 0 || h <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    // 1. The monogram, in fractions of the canvas.
    painter->save();
    painter->scale(w, h);
    // The gradient points are fractions too, because the brush is scaled with the painter; this
    // one runs upwards, from dark at the bottom to light at the top.
    painter->setBrush(linear({0.55, 0.95}, {0.45, 0.06},
                             {{0, QColor(123, 76, 26)}, {0.22, QColor(184, 123, 46)},
                              {0.62, QColor(231, 176, 88)}, {1, QColor(246, 203, 123)}}));
    painter->drawPath(firstBand());
    painter->setBrush(linear({0.50, 0.06}, {0.78, 0.80},
                             {{0, QColor(255, 244, 210)}, {0.28, QColor(255, 252, 235)},
                              {0.58, QColor(243, 192, 106)}, {0.84, QColor(217, 152, 62)},
                              {1, QColor(194, 130, 46)}}));
    painter->drawPath(secondBand());
    painter->setBrush(linear({0.44, 0.72}, {0.98, 0.97},
                             {{0, QColor(240, 188, 101)}, {0.26, QColor(203, 139, 54)},
                              {0.55, QColor(244, 197, 112)}, {0.82, QColor(255, 228, 168)},
                              {1, QColor(227, 168, 78)}}));
    painter->drawPath(thirdBand());
    painter->setBrush(linear({0.62, 0.70}, {0.59, 0.80},
                             {{0, QColor(110, 66, 21, int(0.53 * 255))},
                              {0.5, QColor(168, 108, 36, int(0.2 * 255))},
                              {1, QColor(0, 0, 0, 0)}}));
    painter->drawPath(thirdBandShade());
    painter->restore();

    // 2. The glint: a circle whose radius follows the width alone.
    if (showGlint) {
        const QPointF c(0.28 * w, 0.275 * h);
        // At 34 by 28 the centre is (9.52, 7.7) and the radius 3.23. This needs the unscaled
        // painter: under scale(w, h) the circle would become an ellipse whenever w and h differ.
        const qreal r = 0.095 * w;
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(255, 255, 255, int(0.93 * 255)));
        g.setColorAt(0.5, QColor(255, 232, 176, int(0.33 * 255)));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        painter->setBrush(g);
        painter->drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }

    // 3. The play mark over everything.
    painter->save();
    painter->scale(w, h);
    painter->setBrush(linear({0.18, 0.36}, {0.42, 0.70},
                             {{0, QColor(255, 253, 248)}, {0.5, QColor(246, 230, 198)},
                              {1, QColor(234, 210, 170)}}));
    painter->drawPath(playMark());
    painter->restore();
    painter->restore();
}

// ---------------------------------------------------------------------------------------------

QuorlinWordmark::QuorlinWordmark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    relayout();
}

QString QuorlinWordmark::text() const
{
    return QCoreApplication::translate("QuorlinWordmark", "QUORLIN");
}

// Pixel sizes are whole numbers: the text is laid out at 100 px and scaled to `fontSize`.
static constexpr int referencePixels = 100;

QFont QuorlinWordmark::font() const
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(referencePixels);
    f.setWeight(QFont::DemiBold);
    // The spacing is set in reference pixels and shrinks with the text: tracking 3 at font size
    // 15.5 becomes 300 / 15.5, about 19.35, and scaling by 0.155 brings it back to 3. The test
    // also keeps a size of 0 out of the division.
    if (m_fontSize > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, m_tracking * referencePixels / m_fontSize);
    return f;
}

// Needed after each change of size or tracking, as both feed the metrics; rounding up keeps the
// implicit size from falling short by a fraction of a pixel.
void QuorlinWordmark::relayout()
{
    const QFontMetricsF fm(font());
    const qreal k = m_fontSize / referencePixels;
    setImplicitSize(std::ceil(fm.horizontalAdvance(text()) * k), std::ceil(fm.height() * k));
    update();
}

void QuorlinWordmark::setFontSize(qreal size)
{
    if (qFuzzyCompare(m_fontSize, size))
        return;
    m_fontSize = size;
    // Comes before the signal, so handlers of layoutChanged find the new implicit size.
    relayout();
    emit layoutChanged();
}

void QuorlinWordmark::setTracking(qreal tracking)
{
    if (qFuzzyCompare(m_tracking, tracking))
        return;
    m_tracking = tracking;
    relayout();
    emit layoutChanged();
}

void QuorlinWordmark::paint(QPainter *painter)
{
    const QFont f = font();
    const QFontMetricsF fm(f);
    const qreal k = m_fontSize / referencePixels;
    painter->scale(k, k);
    QPainterPath path;
    // addText takes the baseline, so the ascent puts the line's top at y = 0.
    path.addText(QPointF(0, fm.ascent()), f, text());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(linear({0, 0}, {0, fm.height()},
                             {{0, QColor(255, 253, 248)}, {0.5, QColor(246, 231, 204)},
                              {1, QColor(231, 206, 170)}}));
    painter->drawPath(path);
}
