#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <atomic>
#include <functional>

class QPainterPath;

class QPainter;

// The splash's drawn cinema backdrop: a dark gradient, a warm glow, two film strips curving
// in from the sides, a glowing screen edge with its flares. `glowFactor` (G, 0…1) brightens the
// glow, rim, flares and strips; `filmDrift` (D, 0…1) slides the film frames along the strips.
//
// Only the film frames change shape as G and D move; everything else is drawn once per size
// into layers the scene graph keeps as textures and shows as G asks: the base gradient and the
// screen disc as they are; the glow (drawn at G = 1) scaled to its radius for G and at opacity
// G; the strips' bodies, the rim strokes and the flares (drawn at G = 1; every colour stop of
// theirs has an opacity proportional to G, and each is one fill or one stroke, so their drawing
// at G = 1 shown at opacity G is their drawing at G) at opacity G. An animation frame of the
// splash draws anew only the two strips' frames, each into an image of its strip's size.
//
// The kept layers for the item's size are drawn on a worker thread as soon as the item has a
// size, with the whole picture for the present glow and drift, so the window's first frame
// (which the GUI thread waits for) only takes that one opaque picture; the layers follow in the
// frame where the glow or the drift first moves.
//
// firstFrameDrawn() is emitted once, on the GUI thread, after the first frame that shows the
// item has reached the screen.
class SplashBackdrop : public QQuickItem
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

    // The backdrop composed from the kept layers the way the scene graph shows them (same
    // picture as drawCinemaBackdrop within rounding).
    void paintCached(QPainter *painter, QSizeF size, qreal glowFactor, qreal filmDrift);
    // What an animation frame draws: the frames of both strips, each into its strip's image.
    static void drawFrameLayers(QImage *left, QImage *right, QSizeF size, qreal dpr, qreal glowFactor,
                                qreal filmDrift);

    // The drawing itself, for a canvas of `size`.
    static void drawCinemaBackdrop(QPainter *p, QSizeF size, qreal glowFactor, qreal filmDrift);
    static void drawFilmStrip(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale, qreal drift);
    // The strip in its two parts: the body (alone it depends on A only), then the frames.
    static void drawFilmStripBody(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale);
    static void drawFilmStripFrames(QPainter *p, QSizeF size, bool isLeft, qreal alphaScale, qreal drift);
    // The outline of a strip's body, and the rectangle its body and frames lie in.
    static QPainterPath stripBodyPath(QSizeF size, bool isLeft);
    static QRectF stripBounds(QSizeF size, bool isLeft);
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
        Layer base, glow, screen;
        std::array<Layer, 2> bodies; // left, right
        std::array<Layer, 4> parts; // as glowParts
        // The strips' frames for one glow and drift (the first frame's, drawn ahead).
        std::array<Layer, 2> frames;
        qreal framesGlow = -1, framesDrift = -1;
        // The whole picture for that glow and drift, shown by the first frame.
        Layer still;
    };
    static void drawLayers(QPainter *painter, const Layers &layers, QSizeF size, qreal glowFactor, qreal filmDrift);
    static Layer renderLayer(QSizeF canvas, qreal dpr, QRectF bounds,
                             const std::function<void(QPainter *)> &draw, bool clipToCanvas = true);
    static Layers buildLayers(QSizeF size, qreal dpr);
    static std::array<Layer, 2> frameLayers(QSizeF size, qreal dpr, qreal glowFactor, qreal filmDrift);
    // Where the glow layer (drawn at G = 1) is shown for G.
    static QRectF glowRect(QSizeF size, const Layer &glow, qreal glowFactor);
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
