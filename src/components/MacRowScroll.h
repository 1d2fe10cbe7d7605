#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// How far a sideways row (MacHorizontalRow) scrolls for one wheel event (positive: towards its
// end), and whether the step is animated (a wheel notch) or followed directly (a trackpad). A
// trackpad's or tilt wheel's sideways movement scrolls the row, and so does a vertical wheel
// with Shift held; a plain vertical movement gives 0 and is left to the page.
class MacRowScroll : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    struct Step {
        double dx = 0;
        bool animated = false;
    };

    explicit MacRowScroll(QObject *parent = nullptr) : QObject(parent) {}

    static Step step(double pixelX, double pixelY, double angleX, double angleY, bool shift);
    // The same for QML: {dx, animated}.
    Q_INVOKABLE static QVariantMap wheelStep(QPointF pixelDelta, QPointF angleDelta, bool shift);
};
