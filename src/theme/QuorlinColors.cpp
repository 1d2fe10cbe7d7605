#include "QuorlinColors.h"

QuorlinColors::QuorlinColors(QObject *parent) : QObject(parent) {}

QColor QuorlinColors::alpha(const QColor &color, qreal alpha)
{
    QColor c = color.toRgb();
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}
