/*
 * Draws the splash's cinema picture with QPainter, either straight onto a canvas
 * (drawCinemaBackdrop) or from kept images (paint, through paintCached). A size set before the
 * first paint starts a worker that builds the images. The paint then takes them, or builds its own
 * if size or pixel ratio differ, composes the back again when the glow has changed, and draws the
 * film frames anew. Both routes use the same static drawing functions but each spells out the
 * layer order itself, so a change of order has to be made in both. Apart from the painting,
 * updatePaintNode ties the first visible sync to a frame swap to announce the first shown frame.
 */
#include "SplashBackdrop.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A colour stop of a gradient: position from 0 to 1, channels from 0 to 255, and an opacity that
// may come in above 1 because rgba() clamps it.
struct Stop
{
    qreal at;
    int r, g, b;
    qreal alpha;
};

// Only the opacity is clamped, since callers multiply it by a glow that no setter limits: at G =
// 1.2 the thin rim's middle stop asks for 1.2 and gets 1. The channels must already lie in 0 to
// 255.
QColor rgba(int r, int g, int b, qreal a)
{
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, float(std::clamp(a, 0.0, 1.0)));
}

// Takes the gradient by value and returns it as its own type, so a linear or radial gradient can
// be built inside the call that needs a brush. G is the gradient's type here, not the glow.
template<typename G>
G withStops(G g, std::initializer_list<Stop> stops)
{
    for (const Stop &s : stops)
        g.setColorAt(s.at, rgba(s.r, s.g, s.b, s.alpha));
    return g;
}

// Leaves the painter without a pen and with this brush, so a caller that strokes afterwards has to
// set its pen again.
void fillCircle(QPainter *p, QPointF c, qreal r, const QBrush &brush)
{
    p->setPen(Qt::NoPen);
    p->setBrush(brush);
    p->drawEllipse(c, r, r);
}

constexpr qreal pi = 3.14159265358979323846;

// Layer 1: the base gradient.
void drawBase(QPainter *p, QSizeF size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    p->setPen(Qt::NoPen);
    // Every stop has opacity 1. Both the opaque painting flag and the plain copy of the back in
    // paintCached rest on that.
    p->setBrush(withStops(QLinearGradient(W / 2, 0, W / 2, H), {{0, 3, 4, 7, 1},
                                                               {0.46, 6, 8, 13, 1},
                                                               {0.64, 16, 16, 20, 1},
                                                               {1, 2, 3, 6, 1}}));
    p->drawRect(QRectF(0, 0, W, H));
}

// Layer 2: the glow of radius r.
void drawGlow(QPainter *p, QSizeF size, qreal r, qreal G)
{
    // This point is also the top of the screen disc (see screenCircle), which is drawn later and
    // covers the part of the glow that falls on it.
    const QPointF top(size.width() / 2, 0.635 * size.height());
    fillCircle(p, top, r, withStops(QRadialGradient(top, r), {{0, 255, 228, 172, 0.34 * G},
                                                             {0.4, 217, 155, 66, 0.18 * G},
                                                             {0.72, 110, 83, 48, 0.07 * G},
                                                             {1, 0, 0, 0, 0}}));
}

} // namespace

SplashBackdrop::SplashBackdrop(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(true);
}

void SplashBackdrop::setGlowFactor(qreal g)
{
    if (qFuzzyCompare(m_glow, g))
        return;
    m_glow = g;
    emit changed();
    update();
}

void SplashBackdrop::setFilmDrift(qreal d)
{
    // qFuzzyCompare is relative and has no tolerance when one side is 0, which is the drift's
    // starting value. Adding 1 to both sides gives a tolerance of about 1e-12 there too.
    if (qFuzzyCompare(m_drift + 1, d + 1))
        return;
    m_drift = d;
    emit changed();
    update();
}

void SplashBackdrop::paint(QPainter *painter)
{
    paintCached(painter, QSizeF(width(), height()), m_glow, m_drift);
}

void SplashBackdrop::takeLayers(QSizeF size, qreal dpr)
{
    if (m_layers.size == size && qFuzzyCompare(m_layers.dpr, dpr))
        return;
    if (m_prepared.isValid() && m_preparedSize == size && qFuzzyCompare(m_preparedDpr, dpr)) {
        // result() blocks until the worker is done, which costs only the rest of its drawing
        // rather than a new start. The set may have been composed for an older glow; paintCached
        // notices that and composes again.
        m_layers = m_prepared.result();
        m_prepared = {};
        return;
    }
    // Layers built here have no back yet; their composedGlow of -1 makes paintCached compose it.
    m_layers = buildLayers(size, dpr);
}

void SplashBackdrop::prepareLayers()
{
    const QSizeF size(width(), height());
    // The item may get its size before it has a window; the application's ratio then stands in. If
    // the paint later meets another ratio, takeLayers does not accept the prepared set.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    if (size.isEmpty() || (m_layers.size == size && qFuzzyCompare(m_layers.dpr, dpr)) ||
        (m_prepared.isValid() && m_preparedSize == size && qFuzzyCompare(m_preparedDpr, dpr)))
        return;
    // Size and ratio are the key by which takeLayers recognises the prepared set, so they change
    // together with m_prepared.
    m_preparedSize = size;
    m_preparedDpr = dpr;
    // The lambda captures copies and calls static functions only, so the worker never touches the
    // item while the GUI thread changes it.
    m_prepared = QtConcurrent::run([size, dpr, glow = m_glow] {
        Layers layers = buildLayers(size, dpr);
        composeForGlow(layers, glow);
        return layers;
    });
}

// A default QSizeF is (-1, -1) and counts as empty, so m_layers.size stays empty until a paint has
// taken its layers.
void SplashBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only ahead of the first paint: later sizes are drawn where they are needed.
    if (newGeometry.size() != oldGeometry.size() && m_layers.size.isEmpty())
        prepareLayers();
}

void SplashBackdrop::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Becoming visible (also through an ancestor) brings the item into the next frame's sync.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
    QQuickPaintedItem::itemChange(change, value);
}

// The order of the tests matters: visibility comes before the exchange, so a pass with the item
// invisible leaves m_synced false and a later visible pass can still connect.
QSGNode *SplashBackdrop::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // Runs while the scene is synchronised for a frame (the GUI thread waits). Once the item is
    // visible here, the frame rendered next is the first to show it, and that frame's swap is
    // the moment it is seen. (An invisible item is synchronised too, so visibility counts.)
    if (isVisible() && !m_synced.exchange(true) && window()) {
        // The lambda has to disconnect its own connection, which exists only once connect() has
        // returned. The shared pointer gives it a place to read the handle from later.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(window(), &QQuickWindow::frameSwapped, this, [this, connection] {
            // With a direct connection this runs on the thread that swaps. The exchange lets one
            // call through, even if another swap arrives before the disconnect has taken effect.
            if (m_shown.exchange(true))
                return;
            QObject::disconnect(*connection);
            // Queued, so the signal is emitted on the item's own thread and not in the middle of
            // the swap.
            QMetaObject::invokeMethod(this, &SplashBackdrop::firstFrameDrawn, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

// Draws one part of the canvas into an image just large enough for it. `draw` works in full canvas
// coordinates, and whatever it paints outside `bounds` may be cut off. Bounds that miss the canvas
// give a null image, which paintCached skips.
SplashBackdrop::Layer SplashBackdrop::renderLayer(QSizeF canvas, qreal dpr, QRectF bounds,
                                                  const std::function<void(QPainter *)> &draw)
{
    Layer layer;
    // Whole device pixels inside the canvas.
    const QRect device = QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toAlignedRect()
                             .intersected(QRect(QPoint(0, 0), (canvas * dpr).toSize()));
    if (device.isEmpty())
        return layer;
    // The rounded rectangle is turned back into item points so that image pixels fall exactly on
    // device pixels. At dpr 1.5, bounds from x = 10.2 to 30.2 are 15.3 to 45.3 in pixels, widened
    // to 15 to 46, so rect runs from 10 to about 30.67.
    layer.rect = QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr);
    layer.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the painter works in item points.
    layer.image.setDevicePixelRatio(dpr);
    // A new QImage holds uninitialised memory, and most layers do not cover all of theirs.
    layer.image.fill(Qt::transparent);
    QPainter p(&layer.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-layer.rect.topLeft());
    draw(&p);
    return layer;
}

SplashBackdrop::Layers SplashBackdrop::buildLayers(QSizeF size, qreal dpr)
{
    Layers layers;
    layers.size = size;
    layers.dpr = dpr;
    // Marks the back as not composed: the comparison with a glow of 0 or more fails and
    // composeForGlow runs.
    layers.composedGlow = -1;
    const QRectF all(QPointF(0, 0), size);
    layers.base = renderLayer(size, dpr, all, [&](QPainter *p) { drawBase(p, size); });
    const ScreenCircle sc = screenCircle(size);
    // The circle is far larger than the canvas, but renderLayer clips it. On 1000 × 600 its square
    // is about 2830 wide, while the kept image has the full width and only the rows from about 381
    // down to 600.
    layers.screen = renderLayer(size, dpr,
                                QRectF(sc.centre - QPointF(sc.radius, sc.radius),
                                       QSizeF(2 * sc.radius, 2 * sc.radius)),
                                [&](QPainter *p) { drawScreen(p, size); });
    // parts[i] belongs to glowParts[i], so paintCached draws them in the right order by walking
    // the array.
    for (int i = 0; i < int(glowParts.size()); ++i)
        layers.parts[i] = renderLayer(size, dpr, glowPartBounds(size, glowParts[i]),
                                      [&](QPainter *p) { drawGlowPart(p, size, 1, glowParts[i]); });
    return layers;
}

// Needs size and base to be filled in. It reads only those, so it can be repeated for each new
// glow without building the other layers again.
void SplashBackdrop::composeForGlow(Layers &layers, qreal G)
{
    const QSizeF size = layers.size;
    layers.composedGlow = G;

    // Behind the strips' frames: the base, the glow and the strips' bodies.
    QImage &back = layers.back.image;
    // A deep copy, because the glow and bodies are painted into it and the base must stay bare for
    // the next glow. The base starts at (0, 0), so the painter needs no shift as in renderLayer.
    back = layers.base.image.copy();
    layers.back.rect = layers.base.rect;
    {
        QPainter p(&back);
        p.setRenderHint(QPainter::Antialiasing);
        drawGlow(&p, size, glowRadius(size, G), G);
        // The strips' bodies go here too: the left strip and the right one never overlap, so
        // both bodies under both sets of frames is the same picture as one strip after the other.
        drawFilmStripBody(&p, size, true, 0.72 * G);
        drawFilmStripBody(&p, size, false, 0.72 * G);
    }
}

void SplashBackdrop::paintCached(QPainter *painter, QSizeF size, qreal G, qreal D)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // May replace the layers together with their composedGlow, so it has to come before the glow
    // is compared.
    takeLayers(size, dpr);
    // The glow moves in the first part of the script only; from then on a frame is a copy of
    // the back, the film frames and the front layers.
    if (!(m_layers.composedGlow == G))
        composeForGlow(m_layers, G);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The back is opaque: a plain copy.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(m_layers.back.rect, m_layers.back.image);
    // The remaining pictures have transparent pixels; copied in Source mode they would wipe out
    // the back around them.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The factor 0.72 also stands in composeForGlow and drawCinemaBackdrop; if they differ, frames
    // and bodies no longer match in strength.
    drawFilmStripFrames(painter, size, true, 0.72 * G, D);
    drawFilmStripFrames(painter, size, false, 0.72 * G, D);
    // In front of them: the screen, then the rim and the flares at opacity G (every colour
    // stop of theirs has an opacity proportional to G, and each is one fill or one stroke: its
    // drawing at G = 1 shown at opacity G is its drawing at G).
    auto draw = [painter](const Layer &l) {
        if (!l.image.isNull())
            painter->drawImage(l.rect, l.image);
    };
    draw(m_layers.screen);
    const qreal g = std::clamp(G, 0.0, 1.0);
    if (g > 0) {
        painter->setOpacity(g);
        for (const Layer &l : m_layers.parts)
            draw(l);
    }
    painter->restore();
}

// Grows from 0.42 of the width at g = 0 to 0.46 at g = 1: 420 to 460 on a canvas 1000 wide.
qreal SplashBackdrop::glowRadius(QSizeF size, qreal g)
{
    return (0.42 + 0.04 * g) * size.width();
}

// Finds the circle whose top is at 0.635 H and which has dropped by s at a distance c to either
// side. From R² = c² + (R - s)² follows R = (c² + s²) / 2s. On 1000 × 600, c = 520 and s = 99 give
// R ≈ 1415 and a half angle of about 21.6°. As c exceeds half the width, the rim's ends lie
// outside the canvas. H must be above 0, since s divides.
SplashBackdrop::ScreenCircle SplashBackdrop::screenCircle(QSizeF size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    const qreal s = 0.165 * H;
    const qreal c = 0.52 * W;
    const qreal R = (c * c + s * s) / (2 * s);
    const qreal a = std::atan2(c, R - s) * 180 / pi;
    return {QPointF(W / 2, 0.635 * H + R), R, a};
}

QPointF SplashBackdrop::stripOuter(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.04) : (1.04 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t;
    return {x * size.width(), y * size.height()};
}

// Lies below the outer edge and 0.02 W further out. The vertical distance shrinks from 0.2 H at t
// = 0 to 0.092 H at t = 1, which makes the strip narrow towards the middle.
QPointF SplashBackdrop::stripInner(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.06) : (1.06 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t + 0.2 * (1 - 0.54 * t);
    return {x * size.width(), y * size.height()};
}

QList<SplashBackdrop::FilmFrame> SplashBackdrop::filmFrames(qreal A, qreal D)
{
    QList<FilmFrame> frames;
    for (int i = 0; i <= 6; ++i) {
        const qreal a = 0.055 * D + i / 7.0;
        const qreal b = 0.055 * D + (i + 0.86) / 7.0;
        const qreal t0 = a < 0.02 ? 0.02 : std::min(a, 0.94);
        const qreal t1 = std::clamp(b, 0.02, 0.96);
        if (!(t0 + 0.01 < t1))
            continue;
        // Fades the frames towards both ends of the strip: the factor is highest for a frame
        // centred at t = 0.5.
        const qreal sine = std::sin(pi * (t0 + t1) / 2);
        const qreal f = sine >= 0 ? A * sine : 0;
        // Frames this faint are dropped, so a glow of 0 gives an empty list.
        if (f < 0.04)
            continue;
        // Stores the slot number, which differs from the list position once an earlier slot has
        // been skipped.
        frames.append({i, t0, t1, f});
    }
    return frames;
}

void SplashBackdrop::drawFilmStrip(QPainter *p, QSizeF size, bool left, qreal A, qreal D)
{
    drawFilmStripBody(p, size, left, A);
    drawFilmStripFrames(p, size, left, A, D);
}

void SplashBackdrop::drawFilmStripBody(QPainter *p, QSizeF size, bool left, qreal A)
{
    const qreal W = size.width();
    const qreal H = size.height();
    // 1. The body: 21 points along the outer edge, back along the inner one.
    QPainterPath body(stripOuter(size, left, 0));
    for (int n = 1; n <= 20; ++n)
        body.lineTo(stripOuter(size, left, n / 20.0));
    for (int n = 20; n >= 0; --n)
        body.lineTo(stripInner(size, left, n / 20.0));
    body.closeSubpath();
    // The gradient ends at 0.42 W, or 0.58 W on the right, which is where the outer edge ends at t
    // = 1. Both its end stops are transparent, so the body fades out at the canvas side and at its
    // tip.
    const QPointF from = left ? QPointF(0, H / 2) : QPointF(W, H / 2);
    const QPointF to = left ? QPointF(0.42 * W, H / 2) : QPointF(0.58 * W, H / 2);
    p->setPen(Qt::NoPen);
    p->setBrush(withStops(QLinearGradient(from, to), {{0, 0, 0, 0, 0},
                                                      {0.22, 212, 166, 98, 0.16 * A},
                                                      {0.65, 224, 176, 106, 0.22 * A},
                                                      {1, 0, 0, 0, 0}}));
    p->drawPath(body);
}

void SplashBackdrop::drawFilmStripFrames(QPainter *p, QSizeF size, bool left, qreal A, qreal D)
{
    // The point at fraction k of the way from the outer edge (k = 0) to the inner edge (k = 1), at
    // position t along the strip.
    auto across = [&](qreal t, qreal k) {
        const QPointF o = stripOuter(size, left, t);
        const QPointF i = stripInner(size, left, t);
        return o + k * (i - o);
    };
    auto quad = [&](qreal s0, qreal s1, qreal k0, qreal k1) {
        QPainterPath path(across(s0, k0));
        path.lineTo(across(s1, k0));
        path.lineTo(across(s1, k1));
        path.lineTo(across(s0, k1));
        path.closeSubpath();
        return path;
    };

    // 2. The frames with their perforations.
    for (const FilmFrame &fr : filmFrames(A, D)) {
        // The picture takes the middle 68% of the strip's width, leaving a band on each side for
        // the perforations at 0.04…0.115 and 0.885…0.96.
        const QPainterPath frame = quad(fr.t0, fr.t1, 0.16, 0.84);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(6, 7, 11, 0.62 * fr.f));
        p->drawPath(frame);
        QPen edge(rgba(214, 168, 100, 0.15 * fr.f), 0.75, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p->setPen(edge);
        p->setBrush(Qt::NoBrush);
        p->drawPath(frame);
        // Without this the edge pen would outline the perforations as well.
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(5, 6, 10, 0.78 * fr.f));
        // Four holes on each side, at 5–18%, 30–43%, 55–68% and 80–93% of the frame's length. As
        // they are measured within the frame, they drift and shorten with it.
        for (int j = 0; j < 4; ++j) {
            const qreal u = j / 4.0 + 0.05;
            const qreal s0 = fr.t0 + (fr.t1 - fr.t0) * u;
            const qreal s1 = fr.t0 + (fr.t1 - fr.t0) * (u + 0.13);
            p->drawPath(quad(s0, s1, 0.04, 0.115));
            p->drawPath(quad(s0, s1, 0.885, 0.96));
        }
    }
}

void SplashBackdrop::drawScreen(QPainter *p, QSizeF size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    p->setPen(Qt::NoPen);
    const ScreenCircle sc = screenCircle(size);
    // Slightly below the disc's top edge. Beyond the gradient's radius the last stop's colour
    // continues, and as all stops are opaque, the disc hides the glow and strips behind it.
    const QPointF screenLight(W / 2, 0.645 * H);
    fillCircle(p, sc.centre, sc.radius,
               withStops(QRadialGradient(screenLight, 0.58 * W), {{0, 36, 38, 48, 1},
                                                                 {0.22, 21, 24, 34, 1},
                                                                 {0.52, 10, 12, 19, 1},
                                                                 {0.85, 4, 6, 10, 1},
                                                                 {1, 2, 3, 6, 1}}));
}

QPainterPath SplashBackdrop::rimPath(QSizeF size)
{
    const ScreenCircle sc = screenCircle(size);
    // The path has to begin with arcMoveTo: arcTo on its own would first draw a line from (0, 0)
    // to the arc.
    QPainterPath rim;
    const QRectF box(sc.centre.x() - sc.radius, sc.centre.y() - sc.radius, 2 * sc.radius, 2 * sc.radius);
    // QPainterPath angles run counter-clockwise with y up: -90° (down-is-positive) is +90° here.
    rim.arcMoveTo(box, 90 + sc.halfAngleDegrees);
    // The negative sweep runs clockwise, from left to right over the top: with a half angle of
    // 21.6° from 111.6° to 68.4°.
    rim.arcTo(box, 90 + sc.halfAngleDegrees, -2 * sc.halfAngleDegrees);
    return rim;
}

QRectF SplashBackdrop::glowPartBounds(QSizeF size, GlowPart part)
{
    const qreal W = size.width();
    const QPointF top(W / 2, 0.635 * size.height());
    switch (part) {
    case GlowPart::RimWide:
    case GlowPart::RimThin:
        // Half of the wider stroke is 3.75, so a margin of 4 holds both strokes.
        return rimPath(size).boundingRect().adjusted(-4, -4, 4, 4);
    case GlowPart::WideFlare:
        // Radius times scale, plus 1 for the soft edge: for W = 1000 it reaches 140.25 to each
        // side and 44.2 up and down. These numbers repeat those in drawGlowPart, as do the
        // streak's below; if only one place changes, the kept image cuts the flare off.
        return QRectF(top.x() - 0.085 * W * 1.65, top.y() - 0.085 * W * 0.52, 2 * 0.085 * W * 1.65,
                      2 * 0.085 * W * 0.52).adjusted(-1, -1, 1, 1);
    case GlowPart::StreakFlare:
        return QRectF(top.x() - 0.065 * W * 4.2, top.y() - 0.065 * W * 0.09, 2 * 0.065 * W * 4.2,
                      2 * 0.065 * W * 0.09).adjusted(-1, -1, 1, 1);
    }
    return {};
}

void SplashBackdrop::drawGlowPart(QPainter *p, QSizeF size, qreal G, GlowPart part)
{
    const qreal W = size.width();
    const qreal H = size.height();
    const QPointF top(W / 2, 0.635 * H);
    // 5. Rim: the short arc through the top point, stroked twice (a, then b).
    auto strokeRim = [&](qreal width, std::initializer_list<Stop> stops) {
        // The gradient spans the canvas width, not the arc, so the rim is brightest at W / 2 and
        // fades out exactly at the canvas sides.
        const QPointF l(0, 0.635 * H), r(W, 0.635 * H);
        QPen pen(QBrush(withStops(QLinearGradient(l, r), stops)), width, Qt::SolidLine, Qt::RoundCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawPath(rimPath(size));
    };
    switch (part) {
    case GlowPart::RimWide:
        strokeRim(7.5, {{0, 0, 0, 0, 0},
                        {0.14, 196, 138, 59, 0.25 * G},
                        {0.38, 245, 196, 105, 0.55 * G},
                        {0.5, 255, 244, 214, 0.9 * G},
                        {0.62, 245, 196, 105, 0.55 * G},
                        {0.86, 196, 138, 59, 0.25 * G},
                        {1, 0, 0, 0, 0}});
        break;
    case GlowPart::RimThin:
        strokeRim(1.6, {{0, 0, 0, 0, 0},
                        {0.28, 240, 185, 96, 0.88 * G},
                        {0.5, 255, 251, 240, G},
                        {0.72, 240, 185, 96, 0.88 * G},
                        {1, 0, 0, 0, 0}});
        break;
    case GlowPart::WideFlare: {
        // 6. Wide flare, in its own scaled copy of the context.
        p->save();
        // Moving before scaling keeps the flare's centre on the top point; the other way round the
        // offset would be scaled too.
        p->translate(top);
        p->scale(1.65, 0.52);
        const qreal fr = 0.085 * W;
        fillCircle(p, QPointF(0, 0), fr, withStops(QRadialGradient(QPointF(0, 0), fr),
                                                   {{0, 255, 254, 246, 0.96 * G},
                                                    {0.24, 255, 230, 168, 0.62 * G},
                                                    {0.55, 230, 162, 60, 0.22 * G},
                                                    {1, 0, 0, 0, 0}}));
        p->restore();
        break;
    }
    case GlowPart::StreakFlare: {
        // 7. Streak flare, in a fresh copy.
        p->save();
        p->translate(top);
        p->scale(4.2, 0.09);
        const qreal sr = 0.065 * W;
        fillCircle(p, QPointF(0, 0), sr, withStops(QRadialGradient(QPointF(0, 0), sr),
                                                   {{0, 255, 253, 244, 0.92 * G},
                                                    {0.35, 247, 206, 120, 0.42 * G},
                                                    {1, 0, 0, 0, 0}}));
        p->restore();
        break;
    }
    }
}

void SplashBackdrop::drawCinemaBackdrop(QPainter *p, QSizeF size, qreal G, qreal D)
{
    const qreal W = size.width();
    const qreal H = size.height();
    // Also keeps screenCircle from dividing by a height of 0.
    if (W <= 0 || H <= 0)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);

    // 1. Base.
    drawBase(p, size);

    // 2. Glow.
    drawGlow(p, size, glowRadius(size, G), G);

    // 3. Film strips.
    drawFilmStrip(p, size, true, 0.72 * G, D);
    drawFilmStrip(p, size, false, 0.72 * G, D);

    // 4. Screen.
    drawScreen(p, size);

    // 5 to 7. Rim and flares.
    for (GlowPart part : glowParts)
        drawGlowPart(p, size, G, part);
    p->restore();
}
