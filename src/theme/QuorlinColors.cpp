/*
 * Blends and fades colours in their RGB form, with the factor held to 0…1, so an overshooting
 * value such as 1.2 gives the end colour or full opacity.
 */
#include "QuorlinColors.h"

QuorlinColors::QuorlinColors(QObject *parent) : QObject(parent) {}

QColor QuorlinColors::mix(const QColor &from, const QColor &to, qreal t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const float k = float(qBound(0.0, t, 1.0));
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                            a.blueF() + (b.blueF() - a.blueF()) * k, a.alphaF() + (b.alphaF() - a.alphaF()) * k);
}

QColor QuorlinColors::alpha(const QColor &color, qreal alpha)
{
    QColor c = color.toRgb();
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}
