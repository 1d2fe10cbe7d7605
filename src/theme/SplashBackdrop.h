#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <atomic>
#include <functional>

class QPainterPath;

class QPainter;

// The splash's drawn cinema backdrop: a dark gradient, a warm glow, two film strips curving
// in from the sides, a glowing screen edge with its flares. `glowFactor` (G) brightens the
// glow, rim, flares and strips; `filmDrift` (D, 0…1) slides the film frames along the strips.
//
// The item repaints on every animation frame of the splash, so it keeps what does not move:
// the base gradient and the screen disc are rendered once per size, the rim strokes and the
// flares (whose opacities all scale with G) once per size at G = 1, to be drawn at opacity G.
// What lies behind the film frames (base, glow, strips' bodies) is composed once per glow
// value, which moves only in the script's first 0.82 s; a frame is then that composition, the
// film frames drawn anew, and the kept layers in front of them.
//
// The kept layers for the item's size and the current glow are drawn on a worker thread as
// soon as the item has a size, so the window's first frame (which the GUI thread waits for)
// only copies them.
//
// firstFrameDrawn() is emitted once, on the GUI thread, after the first frame that shows the
// item has reached the screen.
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

    // The backdrop as paint() draws it, from the cached layers (same picture as
    // drawCinemaBackdrop within rounding).
    void paintCached(QPainter *painter, QSizeF size, qreal glowFactor, qreal filmDrift);

    // The drawing itself, for a canvas of `size`.
    static void drawCinemaBackdrop(QPainter *p, QSizeF size, qreal glowFactor, qreal filmDrift);
    static void drawFilmStrip(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale, qreal drift);
    // The strip in its two parts: the body (alone it depends on A only), then the frames.
    static void drawFilmStripBody(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale);
    static void drawFilmStripFrames(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale, qreal drift);
    // Layer 4, the screen disc.
    static void drawScreen(QPainter *p, QSizeF size);
    // Layers 5 to 7, one fill or stroke each, in drawing order: the rim's two strokes, the wide
    // flare, the streak flare.
    enum class GlowPart { RimWide, RimThin, WideFlare, StreakFlare };
    static constexpr std::array<GlowPart, 4> glowParts{GlowPart::RimWide, GlowPart::RimThin,
                                                       GlowPart::WideFlare, GlowPart::StreakFlare};
    static void drawGlowPart(QPainter *p, QSizeF size, qreal glowFactor, GlowPart part);
    static QRectF glowPartBounds(QSizeF size, GlowPart part);
    static QPainterPath rimPath(QSizeF size);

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
    void firstFrameDrawn();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    // A layer drawn once: the picture of `rect` (in item points) of the canvas.
    struct Layer
    {
        QImage image;
        QRectF rect;
    };
    struct Layers
    {
        QSizeF size;
        qreal dpr = 0;
        Layer base, screen;
        std::array<Layer, 4> parts; // as glowParts
        // Everything behind the film frames, composed for one glow.
        qreal composedGlow = -1;
        Layer back;
    };
    static Layer renderLayer(QSizeF canvas, qreal dpr, QRectF bounds,
                             const std::function<void(QPainter *)> &draw);
    static Layers buildLayers(QSizeF size, qreal dpr);
    static void composeForGlow(Layers &layers, qreal glowFactor);
    // Starts drawing the layers for the item's present size on a worker thread.
    void prepareLayers();
    // The layers for a canvas of `size` at `dpr`: the kept ones, else the prepared ones (waiting
    // for the worker when it is still drawing them), else drawn here.
    void takeLayers(QSizeF size, qreal dpr);

    qreal m_glow = 0.45;
    qreal m_drift = 0;
    Layers m_layers;
    QFuture<Layers> m_prepared;
    QSizeF m_preparedSize;
    qreal m_preparedDpr = 0;
    std::atomic<bool> m_synced{false};
    std::atomic<bool> m_shown{false};
};
