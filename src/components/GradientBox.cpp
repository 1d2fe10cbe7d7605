/*
 * Paints a rounded rectangle in software through QPainter, with a solid or gradient fill and a
 * border stroked on top. Property setters go through touch(), which signals the change and
 * schedules a repaint. paint() later reads the members and builds its paths and brushes afresh
 * from them, so no derived state has to be kept in step with the properties.
 */
#include "GradientBox.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Works on the 0…1 channel scale: adding 0.2 turns 0.5 into 0.7 and 0.9 into 1.0, and a negative
// amount darkens. Alpha is left alone, so brightness does not affect transparency.
QColor brighter(const QColor &c, qreal amount)
{
    if (amount == 0)
        return c;
    auto ch = [amount](float v) { return float(std::clamp(v + amount, 0.0, 1.0)); };
    QColor rgb = c.toRgb();
    return QColor::fromRgbF(ch(rgb.redF()), ch(rgb.greenF()), ch(rgb.blueF()), rgb.alphaF());
}

// A brush for a colour list: one colour is a solid brush, more a linear gradient.
QBrush makeBrush(const QVariantList &colors, const QVariantList &stops, QPointF start, QPointF end,
                 const QRectF &box, qreal brightness)
{
    if (colors.size() == 1)
        return brighter(colors.first().value<QColor>(), brightness);
    // Fractions become item coordinates: in a 200×100 box, (0,0) to (1,1) runs from (0,0) to
    // (200,100).
    QLinearGradient g(box.left() + start.x() * box.width(), box.top() + start.y() * box.height(),
                      box.left() + end.x() * box.width(), box.top() + end.y() * box.height());
    // Stops count only when there is one per colour. Otherwise positions are spread evenly, so
    // three colours land at 0, 0.5 and 1. The division below cannot be by zero, because a single
    // colour has returned above.
    const bool explicitStops = stops.size() == colors.size();
    for (int i = 0; i < colors.size(); ++i) {
        const qreal at = explicitStops ? stops.at(i).toReal() : qreal(i) / (colors.size() - 1);
        // QGradient rejects positions outside 0…1, so a stray stop is pulled to the nearest end
        // instead of being lost.
        g.setColorAt(std::clamp(at, 0.0, 1.0), brighter(colors.at(i).value<QColor>(), brightness));
    }
    return g;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    // Corners can take at most half the shorter side: radius 50 on a 100×40 box becomes 20, which
    // gives a pill.
    const qreal rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rr <= 0)
        path.addRect(r);
    else
        path.addRoundedRect(r, rr, rr);
    return path;
}

} // namespace

GradientBox::GradientBox(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GradientBox::touch()
{
    // One signal serves all the properties, so a change to one also re-evaluates QML bindings on
    // the others.
    emit changed();
    update();
}

// The equality test keeps a binding that yields the same value from causing another signal and
// repaint.
#define QUORLIN_SETTER(Name, member, Type)                                                       \
    void GradientBox::Name(Type v)                                                               \
    {                                                                                            \
        if (member == v)                                                                         \
            return;                                                                              \
        member = v;                                                                              \
        touch();                                                                                 \
    }
QUORLIN_SETTER(setRadius, m_radius, qreal)
QUORLIN_SETTER(setFillColors, m_fillColors, const QVariantList &)
QUORLIN_SETTER(setFillStops, m_fillStops, const QVariantList &)
QUORLIN_SETTER(setFillStart, m_fillStart, QPointF)
QUORLIN_SETTER(setFillEnd, m_fillEnd, QPointF)
QUORLIN_SETTER(setBrightness, m_brightness, qreal)
QUORLIN_SETTER(setBorderColors, m_borderColors, const QVariantList &)
QUORLIN_SETTER(setBorderStops, m_borderStops, const QVariantList &)
QUORLIN_SETTER(setBorderStart, m_borderStart, QPointF)
QUORLIN_SETTER(setBorderEnd, m_borderEnd, QPointF)
QUORLIN_SETTER(setBorderWidth, m_borderWidth, qreal)
#undef QUORLIN_SETTER

void GradientBox::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (!m_fillColors.isEmpty()) {
        painter->fillPath(roundedRect(box, m_radius),
                          makeBrush(m_fillColors, m_fillStops, m_fillStart, m_fillEnd, box, m_brightness));
    }
    if (!m_borderColors.isEmpty() && m_borderWidth > 0) {
        // A stroke is centred on its path. With width 4 in a 100×50 box the path runs from 2 to 98
        // and from 2 to 48, so the outer edge meets the box. Reducing the radius by the same half
        // keeps the outer corner at m_radius.
        const qreal half = m_borderWidth / 2;
        const QRectF inset = box.adjusted(half, half, -half, -half);
        // The gradient is measured over the full box, not the inset path, so equal end points line
        // up in fill and border.
        QPen pen(makeBrush(m_borderColors, m_borderStops, m_borderStart, m_borderEnd, box, 0),
                 m_borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        // drawPath fills as well as strokes; without a brush the fill painted earlier stays
        // visible.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(roundedRect(inset, m_radius - half));
    }
}
