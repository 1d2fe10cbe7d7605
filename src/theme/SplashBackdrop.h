#pragma once

#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// The splash's drawn cinema backdrop: a dark gradient, a warm glow, two film strips curving
// in from the sides, a glowing screen edge with its flares. `glowFactor` (G) brightens the
// glow, rim, flares and strips; `filmDrift` (D, 0…1) slides the film frames along the strips.
class SplashBackdrop : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal glowFactor READ glowFactor WRITE setGlowFactor NOTIFY changed)
    Q_PROPERTY(qreal filmDrift READ filmDrift WRITE setFilmDrift NOTIFY changed)

public:
    explicit SplashBackdrop(QQuickItem *parent = nullptr);

    qreal glowFactor() const { return m_glow; }
    void setGlowFactor(qreal g);
    qreal filmDrift() const { return m_drift; }
    void setFilmDrift(qreal d);

    void paint(QPainter *painter) override;

    // The drawing itself, for a canvas of `size`.
    static void drawCinemaBackdrop(QPainter *p, QSizeF size, qreal glowFactor, qreal filmDrift);
    static void drawFilmStrip(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale, qreal drift);

    // Geometry of the drawing (canvas W × H).
    static qreal glowRadius(QSizeF size, qreal glowFactor);
    struct ScreenCircle
    {
        QPointF centre;
        qreal radius;
        qreal halfAngleDegrees; // the rim runs from -90° - a to -90° + a
    };
    static ScreenCircle screenCircle(QSizeF size);
    static QPointF stripOuter(QSizeF size, bool isLeft, qreal t);
    static QPointF stripInner(QSizeF size, bool isLeft, qreal t);
    struct FilmFrame
    {
        int index;
        qreal t0, t1, f; // span along the strip and opacity factor
    };
    // The frames drawn for opacity scale A and drift D (skipped ones are left out).
    static QList<FilmFrame> filmFrames(qreal alphaScale, qreal drift);

signals:
    void changed();

private:
    qreal m_glow = 0.45;
    qreal m_drift = 0;
};
