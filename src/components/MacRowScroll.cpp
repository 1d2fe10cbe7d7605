#include "MacRowScroll.h"

#include <cmath>

MacRowScroll::Step MacRowScroll::step(double pixelX, double pixelY, double angleX, double angleY,
                                      bool shift)
{
    // A wheel notch is 120 units of angle; it moves a row by 120 pixels.
    constexpr double pixelsPerAngleUnit = 1.0;
    const bool pixels = pixelX != 0 || pixelY != 0;
    const double x = pixels ? pixelX : angleX;
    const double y = pixels ? pixelY : angleY;
    double along = 0;
    if (std::abs(x) > std::abs(y))
        along = x;
    else if (shift)
        along = y != 0 ? y : x;
    if (along == 0)
        return {};
    // Deltas point the way the content moves; the row's position moves the other way.
    return {pixels ? -along : -along * pixelsPerAngleUnit, !pixels};
}

QVariantMap MacRowScroll::wheelStep(QPointF pixelDelta, QPointF angleDelta, bool shift)
{
    const Step s = step(pixelDelta.x(), pixelDelta.y(), angleDelta.x(), angleDelta.y(), shift);
    return {{QStringLiteral("dx"), s.dx}, {QStringLiteral("animated"), s.animated}};
}
