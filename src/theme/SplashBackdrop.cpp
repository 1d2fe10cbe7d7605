/*
 * Paints a cinema scene (base gradient, glow, two film strips, a curved screen, rim and flares)
 * and shows it through the scene graph with as little redrawing as it can. prepareLayers draws the
 * pictures on a worker thread into m_prepared, takeLayers moves them into m_layers, and
 * updatePaintNode turns them into textures. A change of glow is mostly met by opacity and by
 * resizing the glow's rectangle, while the film frames are redrawn for each new glow or drift. The
 * same drawing functions also serve plain painters, with cached pictures (paintCached) or straight
 * from vectors (drawCinemaBackdrop).
 */
#include "SplashBackdrop.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGOpacityNode>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// One gradient stop: the position runs from 0 to 1 and the channels from 0 to 255. The alpha is
// separate, 0 to 1, because callers multiply it by the glow factor.
struct Stop
{
    qreal at;
    int r, g, b;
    qreal alpha;
};

QColor rgba(int r, int g, int b, qreal a)
{
    // The alpha is clamped because fromRgbF takes 0 to 1 only: a stop of 0.9 at a glow of 1.2
    // gives 1.08 and is drawn as 1.
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, float(std::clamp(a, 0.0, 1.0)));
}

// Takes and returns the gradient by its concrete type, so linear and radial gradients both pass
// through and can go straight into a brush.
template<typename G>
G withStops(G g, std::initializer_list<Stop> stops)
{
    for (const Stop &s : stops)
        g.setColorAt(s.at, rgba(s.r, s.g, s.b, s.alpha));
    return g;
}

// Leaves its pen and brush set on the painter; the next drawing step has to set its own.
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
    // The line runs straight down at a fixed x, so each pixel column is the same. buildLayers
    // relies on this to draw a single column and stretch it.
    p->setBrush(withStops(QLinearGradient(W / 2, 0, W / 2, H), {{0, 3, 4, 7, 1},
                                                               {0.46, 6, 8, 13, 1},
                                                               {0.64, 16, 16, 20, 1},
                                                               {1, 2, 3, 6, 1}}));
    p->drawRect(QRectF(0, 0, W, H));
}

// Layer 2: the glow of radius r.
void drawGlow(QPainter *p, QSizeF size, qreal r, qreal G)
{
    // The height 0.635 is the top of the screen's arc. The glow, rim and flares share this point,
    // and glowRect scales the glow about it, so the value must stay the same in all of them.
    const QPointF top(size.width() / 2, 0.635 * size.height());
    // G appears in the alphas as a plain factor and the radius comes in separately. That lets a
    // picture made at G = 1 stand for a lower G through opacity and a smaller rectangle.
    fillCircle(p, top, r, withStops(QRadialGradient(top, r), {{0, 255, 228, 172, 0.34 * G},
                                                             {0.4, 217, 155, 66, 0.18 * G},
                                                             {0.72, 110, 83, 48, 0.07 * G},
                                                             {1, 0, 0, 0, 0}}));
}

} // namespace

// A transparent pixel: what an image node shows while it has nothing to show.
static QSGTexture *emptyTexture(QQuickWindow *window)
{
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    // Makes a new texture on each call: the image nodes own and delete theirs, so two nodes must
    // not share one.
    return window->createTextureFromImage(none);
}

// The scene graph's picture of the backdrop: until the glow or the drift first moves, the whole
// picture in one opaque texture (composed ahead, the cheapest first frame); from then on its
// layers, back to front: the base, the glow, the strips' bodies, their frames, the screen and
// the four glow parts.
//
// An opacity node (always opaque), not a plain one: the software renderer places a node added
// later by the state it keeps for the node's parent, and it keeps none for plain nodes (the
// layers would be drawn without the item's place, scale and opacity).
class BackdropNode : public QSGOpacityNode
{
public:
    QSGImageNode *still = nullptr;
    // The glow and drift the still picture was drawn for. As soon as either differs from the
    // item's values, the still is given up for the layers.
    qreal stillGlow = -1, stillDrift = -1;
    // Goes from false to true once and stays so for the life of the node.
    bool layered = false;

    void showStill(QQuickWindow *window, QSGTexture *texture, QRectF rect)
    {
        still = window->createImageNode();
        still->setOwnsTexture(true);
        still->setFiltering(QSGTexture::Linear);
        still->setTexture(texture);
        still->setRect(rect);
        appendChildNode(still);
    }

    // Replaces the still picture by the layered tree. The order of the appendChildNode calls is
    // the painting order, so moving one changes what covers what. The nodes start with a
    // transparent pixel; updatePaintNode puts in the real pictures.
    void buildLayers(QQuickWindow *window)
    {
        if (still) {
            // The still is taken out of the tree before it is deleted; its texture goes with it,
            // since the node owns it.
            removeChildNode(still);
            delete still;
            still = nullptr;
        }
        layered = true;
        // Every node holds a texture before it joins the tree: the software renderer reads a
        // node's texture as soon as it is added to a tree that is shown.
        auto image = [window] {
            QSGImageNode *n = window->createImageNode();
            n->setOwnsTexture(true);
            n->setFiltering(QSGTexture::Linear);
            n->setTexture(emptyTexture(window));
            return n;
        };
        base = image();
        appendChildNode(base);
        // An opacity node above the picture lets the glow factor change without a new texture.
        glowOpacity = new QSGOpacityNode;
        glow = image();
        glowOpacity->appendChildNode(glow);
        appendChildNode(glowOpacity);
        // Both strip bodies fade together under one opacity node.
        bodyOpacity = new QSGOpacityNode;
        for (QSGImageNode *&body : bodies) {
            body = image();
            bodyOpacity->appendChildNode(body);
        }
        appendChildNode(bodyOpacity);
        // The frames have no opacity node: the glow is already in their drawn alphas. The screen
        // below has none because it does not depend on the glow.
        for (QSGImageNode *&f : frames) {
            f = image();
            appendChildNode(f);
        }
        screen = image();
        appendChildNode(screen);
        for (int i = 0; i < int(parts.size()); ++i) {
            partOpacity[i] = new QSGOpacityNode;
            parts[i] = image();
            partOpacity[i]->appendChildNode(parts[i]);
            appendChildNode(partOpacity[i]);
        }
    }

    QSGImageNode *base = nullptr, *glow = nullptr, *screen = nullptr;
    // These pointers and the arrays below get their values in buildLayers, so they may be read
    // only once `layered` is true.
    QSGOpacityNode *glowOpacity, *bodyOpacity;
    std::array<QSGImageNode *, 2> bodies, frames;
    std::array<QSGImageNode *, 4> parts;
    std::array<QSGOpacityNode *, 4> partOpacity;
    // What the textures were made for.
    QSizeF size;
    qreal dpr = 0;
    // What the two frame textures were drawn for; a glow of -1 marks them as out of date.
    qreal framesGlow = -1, framesDrift = -1;
};

SplashBackdrop::SplashBackdrop(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode for the item.
    setFlag(ItemHasContents);
}

void SplashBackdrop::setGlowFactor(qreal g)
{
    // Nearly equal values stop here, so they cause neither a signal nor a new frame.
    if (qFuzzyCompare(m_glow, g))
        return;
    m_glow = g;
    emit changed();
    update();
}

void SplashBackdrop::setFilmDrift(qreal d)
{
    // qFuzzyCompare is relative and finds nothing but 0 equal to 0. With 1 added, a drift of 0 and
    // one of 1e-14 compare as 1 and 1.00000000000001 and count as equal.
    if (qFuzzyCompare(m_drift + 1, d + 1))
        return;
    m_drift = d;
    emit changed();
    update();
}

// Makes m_layers hold pictures for this size and pixel ratio: it keeps those already there, else
// takes the worker's, else draws them on the spot. The test on the base picture matters because
// updatePaintNode empties the pictures it uploads, and a second user then needs new ones.
void SplashBackdrop::takeLayers(QSizeF size, qreal dpr)
{
    // (Layers handed to the scene graph's textures keep their places, not their pictures.)
    if (m_layers.size == size && qFuzzyCompare(m_layers.dpr, dpr) && !m_layers.base.image.isNull())
        return;
    if (m_prepared.isValid() && m_preparedSize == size && qFuzzyCompare(m_preparedDpr, dpr)) {
        // result() waits if the worker has not finished yet.
        m_layers = m_prepared.result();
        // The future is dropped so that its pictures are handed over once and no second reference
        // keeps them in memory.
        m_prepared = {};
        return;
    }
    // Pictures drawn here come without a still and without frames; updatePaintNode then goes
    // directly to the layers.
    m_layers = buildLayers(size, dpr);
}

// Starts drawing on a worker thread so that the first frame finds its pictures ready. The result
// is used only if size and pixel ratio still match when takeLayers asks for it.
void SplashBackdrop::prepareLayers()
{
    const QSizeF size(width(), height());
    // Before the item has a window, the application's ratio is the best guess; if the window's
    // turns out different, takeLayers draws anew.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    // Nothing to do for an empty item, for pictures already held, or when the same job is already
    // started.
    if (size.isEmpty() || (m_layers.size == size && qFuzzyCompare(m_layers.dpr, dpr)) ||
        (m_prepared.isValid() && m_preparedSize == size && qFuzzyCompare(m_preparedDpr, dpr)))
        return;
    // Size and ratio are kept beside the future so they can be compared without waiting for its
    // result.
    m_preparedSize = size;
    m_preparedDpr = dpr;
    // The lambda captures values and not the item, so the worker never touches members that the
    // other threads change.
    m_prepared = QtConcurrent::run([size, dpr, glow = m_glow, drift = m_drift] {
        Layers layers = buildLayers(size, dpr);
        layers.frames = frameLayers(size, dpr, glow, drift);
        layers.framesGlow = glow;
        layers.framesDrift = drift;
        // What lies behind the strips' frames is drawn here rather than from the layers made
        // for the scene graph, whose scaled drawing costs more than the drawing itself.
        layers.still = renderLayer(size, dpr, QRectF(QPointF(0, 0), size), [&](QPainter *p) {
            // The layers up to the strip bodies are painted directly; `front` then adds the rest
            // on top. Its base, glow and bodies stay without pictures, which drawLayers skips, so
            // nothing is painted twice.
            drawBase(p, size);
            drawGlow(p, size, glowRadius(size, glow), glow);
            drawFilmStripBody(p, size, true, 0.72 * glow);
            drawFilmStripBody(p, size, false, 0.72 * glow);
            Layers front;
            front.frames = layers.frames;
            // With the glow and drift filled in, drawLayers uses the frame pictures just made
            // instead of drawing the frames again.
            front.framesGlow = glow;
            front.framesDrift = drift;
            front.screen = layers.screen;
            front.parts = layers.parts;
            drawLayers(p, front, size, glow, drift);
        });
        return layers;
    });
}

void SplashBackdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new pictures.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // Only ahead of the first frame: later sizes are drawn where they are needed.
    if (m_layers.size.isEmpty())
        prepareLayers();
    update();
}

void SplashBackdrop::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Becoming visible (also through an ancestor) brings the item into the next frame's sync.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
    QQuickItem::itemChange(change, value);
}

// Brings the node up to date in one of three ways: show the finished still picture, leave the node
// as it is, or switch to the layers and refresh whatever no longer fits the size, pixel ratio,
// glow or drift.
QSGNode *SplashBackdrop::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Runs while the scene is synchronised for a frame (the GUI thread waits). Once the item is
    // visible here, the frame rendered next is the first to show it, and that frame's swap is
    // the moment it is seen. (An invisible item is synchronised too, so visibility counts.)
    QQuickWindow *win = window();
    // The exchange comes last in the condition: a sync while the item is invisible or has no
    // window must not use up the one chance to connect.
    if (isVisible() && win && !m_synced.exchange(true)) {
        // The connection sits behind a shared pointer because the lambda has to disconnect the
        // very connection that connect() returns only after the lambda was made.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(win, &QQuickWindow::frameSwapped, this, [this, connection] {
            // Lets the signal through once, even if another swap arrives before the disconnect has
            // taken effect.
            if (m_shown.exchange(true))
                return;
            QObject::disconnect(*connection);
            // With a threaded renderer the swap is reported on the render thread; the queued call
            // brings firstFrameDrawn to the item's own thread.
            QMetaObject::invokeMethod(this, &SplashBackdrop::firstFrameDrawn, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }
    const QSizeF size(width(), height());
    if (!win || size.isEmpty()) {
        // The old node must be deleted here, because returning null without that would leak it. A
        // later sync with a real size starts again with a new node.
        delete oldNode;
        return nullptr;
    }
    const qreal dpr = win->effectiveDevicePixelRatio();
    // The cast holds because this function is where the item's nodes are made, and it makes no
    // other type.
    auto *node = static_cast<BackdropNode *>(oldNode);
    if (!node)
        node = new BackdropNode;
    // False for a new node, whose size is still invalid.
    const bool sameCanvas = node->size == size && qFuzzyCompare(node->dpr, dpr);

    // Uploads a layer into a node and then empties its picture. The layer's rectangle stays, since
    // glowRect needs the glow's on later syncs.
    auto show = [win](QSGImageNode *n, Layer &layer, bool opaque = false) {
        if (layer.image.isNull()) {
            // Nothing to show: a transparent pixel keeps the node valid.
            n->setTexture(emptyTexture(win));
            n->setRect(QRectF());
        } else {
            n->setTexture(win->createTextureFromImage(
                layer.image, opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::CreateTextureOptions()));
            n->setRect(layer.rect);
        }
        // The texture holds the picture from here on.
        layer.image = QImage();
    };
    if (!node->layered && !node->still) {
        takeLayers(size, dpr);
        // The still has the glow and drift baked in, so it fits only if neither has moved since
        // the worker started.
        if (!m_layers.still.image.isNull() && m_layers.framesGlow == m_glow && m_layers.framesDrift == m_drift) {
            node->showStill(win, win->createTextureFromImage(m_layers.still.image, QQuickWindow::TextureIsOpaque),
                            m_layers.still.rect);
            // Only the still is released here; the separate layers remain in m_layers, ready for
            // the first change of glow or drift.
            m_layers.still.image = QImage();
            node->size = size;
            node->dpr = dpr;
            node->stillGlow = m_glow;
            node->stillDrift = m_drift;
            return node;
        }
    }
    // Nothing has moved since the still was shown, so no work is done and the layers are not
    // built.
    if (node->still && sameCanvas && node->stillGlow == m_glow && node->stillDrift == m_drift)
        return node;
    if (!node->layered) {
        node->buildLayers(win);
        // An invalid size makes the next test fail to match, so the new, still transparent nodes
        // get their pictures at once.
        node->size = QSizeF();
    }
    if (node->size != size || !qFuzzyCompare(node->dpr, dpr)) {
        // Coming from the still, this returns at once with the pictures kept in m_layers; after a
        // resize it usually draws them anew.
        takeLayers(size, dpr);
        show(node->base, m_layers.base, true);
        show(node->glow, m_layers.glow);
        for (int i = 0; i < 2; ++i)
            show(node->bodies[i], m_layers.bodies[i]);
        show(node->screen, m_layers.screen);
        for (int i = 0; i < int(glowParts.size()); ++i)
            show(node->parts[i], m_layers.parts[i]);
        node->size = size;
        node->dpr = dpr;
        // A new canvas needs new frame pictures even when glow and drift are unchanged.
        node->framesGlow = -1;
        node->markDirty(QSGNode::DirtyMaterial);
    }

    // Opacities and the glow's rectangle use the clamped value; the frames below compare and draw
    // with the raw one.
    const qreal g = std::clamp(m_glow, 0.0, 1.0);
    node->glow->setRect(glowRect(size, m_layers.glow, g));
    node->glowOpacity->setOpacity(g);
    node->bodyOpacity->setOpacity(g);
    for (QSGOpacityNode *o : node->partOpacity)
        o->setOpacity(g);
    // The frames cannot be faded like the other layers: drift moves them, and filmFrames drops the
    // weak ones, so their look is not proportional to the glow. A change of either value redraws
    // and uploads both pictures.
    if (node->framesGlow != m_glow || node->framesDrift != m_drift) {
        // The worker drew the first frame's already.
        std::array<Layer, 2> frames;
        if (m_layers.framesGlow == m_glow && m_layers.framesDrift == m_drift)
            frames = m_layers.frames;
        else
            frames = frameLayers(size, dpr, m_glow, m_drift);
        m_layers.frames = {};
        // Marks the worker's frames as used up. Otherwise a later sync or drawLayers with the same
        // glow and drift would take the emptied pictures for valid ones.
        m_layers.framesGlow = -1;
        for (int i = 0; i < 2; ++i)
            show(node->frames[i], frames[i]);
        node->framesGlow = m_glow;
        node->framesDrift = m_drift;
    }
    return node;
}

// Draws the part of the canvas inside `bounds` into a picture of its own. `draw` works in canvas
// coordinates, as if it painted the whole backdrop. An empty area gives a layer with a null
// picture, which the users of layers check for.
SplashBackdrop::Layer SplashBackdrop::renderLayer(QSizeF canvas, qreal dpr, QRectF bounds,
                                                  const std::function<void(QPainter *)> &draw,
                                                  bool clipToCanvas)
{
    Layer layer;
    // Whole device pixels (inside the canvas unless told otherwise).
    QRect device = QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toAlignedRect();
    if (clipToCanvas)
        device = device.intersected(QRect(QPoint(0, 0), (canvas * dpr).toSize()));
    if (device.isEmpty())
        return layer;
    // The rectangle is worked back from the whole pixels, so picture and screen pixels line up. At
    // a ratio of 1.5, x from 10 to 15 becomes pixels 15 to 22.5, widened to 23, and the layer
    // reaches from 10 to about 15.33.
    layer.rect = QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr);
    layer.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::transparent);
    // Scaled here rather than through the image's pixel ratio, which may be below 1.
    QPainter p(&layer.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    // Comes after the scaling, so the offset is in canvas units and the layer's corner lands on
    // pixel (0, 0).
    p.translate(-layer.rect.topLeft());
    draw(&p);
    return layer;
}

// Draws the layers that fade with the glow at full strength, G = 1, for the node or drawLayers to
// dim later. It uses nothing but its arguments, so the worker can call it as well as takeLayers.
// The still and the frames are left empty.
SplashBackdrop::Layers SplashBackdrop::buildLayers(QSizeF size, qreal dpr)
{
    Layers layers;
    layers.size = size;
    layers.dpr = dpr;
    const QRectF all(QPointF(0, 0), size);
    // The base gradient runs from top to bottom only: one column of it, stretched across.
    layers.base = renderLayer(size, dpr, QRectF(0, 0, 1, size.height()), [&](QPainter *p) { drawBase(p, size); });
    // Replaces the one-unit-wide rectangle by the full canvas; this is what stretches the column.
    layers.base.rect = all;
    // The glow at G = 1, whole: shown smaller for a lower G, its edge must not be cut by the
    // canvas. A soft gradient, so a quarter of the resolution is as good as full.
    const qreal r = glowRadius(size, 1);
    const QPointF top(size.width() / 2, 0.635 * size.height());
    // On a canvas of 1200 by 700 the radius is 552 and the centre lies at y = 444.5, so the
    // picture starts at y = -107.5. Clipped there, the glow would show a hard edge once it is
    // scaled down.
    layers.glow = renderLayer(size, dpr / 4, QRectF(top - QPointF(r, r), QSizeF(2 * r, 2 * r)),
                              [&](QPainter *p) { drawGlow(p, size, r, 1); }, false);
    for (int i = 0; i < 2; ++i)
        layers.bodies[i] = renderLayer(size, dpr, stripBounds(size, i == 0),
                                       [&](QPainter *p) { drawFilmStripBody(p, size, i == 0, 0.72); });
    const ScreenCircle sc = screenCircle(size);
    layers.screen = renderLayer(size, dpr,
                                QRectF(sc.centre - QPointF(sc.radius, sc.radius),
                                       QSizeF(2 * sc.radius, 2 * sc.radius)),
                                [&](QPainter *p) { drawScreen(p, size); });
    // The index in `parts` follows the order of glowParts; the node's arrays use the same index.
    for (int i = 0; i < int(glowParts.size()); ++i)
        layers.parts[i] = renderLayer(size, dpr, glowPartBounds(size, glowParts[i]),
                                      [&](QPainter *p) { drawGlowPart(p, size, 1, glowParts[i]); });
    return layers;
}

// Where the G = 1 glow picture goes for another G: it shrinks about the glow's centre by the ratio
// of the radii. On a canvas 1000 wide the radius is 460 at G = 1 and 420 at G = 0, a factor of
// about 0.913.
QRectF SplashBackdrop::glowRect(QSizeF size, const Layer &glow, qreal G)
{
    const qreal s = glowRadius(size, G) / glowRadius(size, 1);
    const QPointF top(size.width() / 2, 0.635 * size.height());
    return QRectF(top + (glow.rect.topLeft() - top) * s, glow.rect.size() * s);
}

// The frames of the left strip, then of the right. Each picture covers its whole strip, so its
// place does not change with the drift.
std::array<SplashBackdrop::Layer, 2> SplashBackdrop::frameLayers(QSizeF size, qreal dpr, qreal G, qreal D)
{
    std::array<Layer, 2> frames;
    for (int i = 0; i < 2; ++i) {
        const bool isLeft = i == 0;
        frames[i] = renderLayer(size, dpr, stripBounds(size, isLeft), [&](QPainter *p) {
            drawFilmStripFrames(p, size, isLeft, 0.72 * G, D);
        });
    }
    return frames;
}

// Hands out the two frame pictures without their places on the canvas. They are drawn anew on each
// call and do not touch the item's cache.
void SplashBackdrop::drawFrameLayers(QImage *left, QImage *right, QSizeF size, qreal dpr, qreal G, qreal D)
{
    const std::array<Layer, 2> frames = frameLayers(size, dpr, G, D);
    *left = frames[0].image;
    *right = frames[1].image;
}

// Paints from the item's cached layers at the painter's pixel ratio. It shares m_layers with
// updatePaintNode, so pictures already given to textures are drawn again first.
void SplashBackdrop::paintCached(QPainter *painter, QSizeF size, qreal G, qreal D)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    takeLayers(size, dpr);
    drawLayers(painter, m_layers, size, G, D);
}

// The painter's counterpart of the node tree: same order, same opacities. Layers without a picture
// are skipped, which lets prepareLayers pass a partly filled set.
void SplashBackdrop::drawLayers(QPainter *painter, const Layers &layers, QSizeF size, qreal G, qreal D)
{
    const qreal g = std::clamp(G, 0.0, 1.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The glow picture has a quarter of the resolution and is enlarged here; without smoothing its
    // pixels would show.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    auto draw = [painter](const Layer &l, qreal opacity, QRectF rect) {
        if (l.image.isNull() || opacity <= 0)
            return;
        painter->setOpacity(opacity);
        painter->drawImage(rect, l.image);
    };
    draw(layers.base, 1, layers.base.rect);
    draw(layers.glow, g, glowRect(size, layers.glow, g));
    for (const Layer &l : layers.bodies)
        draw(l, g, l.rect);
    // Ready frames are used only for exactly this glow and drift; otherwise the frames are drawn
    // as vectors.
    if (layers.framesGlow == G && layers.framesDrift == D) {
        for (const Layer &l : layers.frames)
            draw(l, 1, l.rect);
    } else {
        // The layers drawn before leave the painter at the glow's opacity, and the frames carry
        // their strength in their own colours.
        painter->setOpacity(1);
        drawFilmStripFrames(painter, size, true, 0.72 * G, D);
        drawFilmStripFrames(painter, size, false, 0.72 * G, D);
    }
    draw(layers.screen, 1, layers.screen.rect);
    for (const Layer &l : layers.parts)
        draw(l, g, l.rect);
    painter->restore();
}

// The radius goes from 0.42 of the width at g = 0 to 0.46 at g = 1; the height plays no part.
qreal SplashBackdrop::glowRadius(QSizeF size, qreal g)
{
    return (0.42 + 0.04 * g) * size.width();
}

// The circle whose top forms the screen's upper edge, found from a chord of half length c lying s
// below the top point. For 1000 by 600, c = 520 and s = 99 give a radius of about 1415 and a half
// angle of about 21.6 degrees. The chord is wider than the canvas, so the arc's ends lie outside
// it. The height must be above 0, because s is a divisor.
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

// A point on a strip's upper edge; t runs from the side of the canvas (0) towards the middle (1).
// The left strip goes from x = -0.04 to 0.42 and y = 0.25 to 0.635, ending at the height of the
// screen's top. The right one mirrors it: its x is 1 minus the left one's.
QPointF SplashBackdrop::stripOuter(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.04) : (1.04 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t;
    return {x * size.width(), y * size.height()};
}

// The matching point on the lower edge. The gap between the edges shrinks from 0.2 of the height
// at t = 0 to 0.092 at t = 1, so the strip narrows as if going into the distance.
QPointF SplashBackdrop::stripInner(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.06) : (1.06 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t + 0.2 * (1 - 0.54 * t);
    return {x * size.width(), y * size.height()};
}

// Places up to seven frames along a strip, as spans of t with a strength f. Each slot is 1/7 long
// and its frame fills 0.86 of it; D shifts them all by 0.055 per unit. For D = 0 the first frame
// is cut to 0.02 to 0.123, and with A = 0.72 its strength is about 0.16.
QList<SplashBackdrop::FilmFrame> SplashBackdrop::filmFrames(qreal A, qreal D)
{
    QList<FilmFrame> frames;
    for (int i = 0; i <= 6; ++i) {
        const qreal a = 0.055 * D + i / 7.0;
        const qreal b = 0.055 * D + (i + 0.86) / 7.0;
        const qreal t0 = a < 0.02 ? 0.02 : std::min(a, 0.94);
        const qreal t1 = std::clamp(b, 0.02, 0.96);
        // Skips frames that the limits have squeezed to 0.01 or less. Written as a negation, the
        // test also skips values that are not numbers.
        if (!(t0 + 0.01 < t1))
            continue;
        const qreal sine = std::sin(pi * (t0 + t1) / 2);
        // The sine is strongest at the middle of the strip and fades the frames towards both ends.
        const qreal f = sine >= 0 ? A * sine : 0;
        // This cut-off makes the frames appear one by one as the glow rises: at A = 0.072 the
        // first frame would have 0.016 and is left out, while those in the middle are drawn.
        if (f < 0.04)
            continue;
        frames.append({i, t0, t1, f});
    }
    return frames;
}

void SplashBackdrop::drawFilmStrip(QPainter *p, QSizeF size, bool left, qreal A, qreal D)
{
    drawFilmStripBody(p, size, left, A);
    drawFilmStripFrames(p, size, left, A, D);
}

QPainterPath SplashBackdrop::stripBodyPath(QSizeF size, bool left)
{
    // 21 points along the outer edge, back along the inner one.
    QPainterPath body(stripOuter(size, left, 0));
    for (int n = 1; n <= 20; ++n)
        body.lineTo(stripOuter(size, left, n / 20.0));
    for (int n = 20; n >= 0; --n)
        body.lineTo(stripInner(size, left, n / 20.0));
    body.closeSubpath();
    return body;
}

QRectF SplashBackdrop::stripBounds(QSizeF size, bool left)
{
    // The frames' edges are stroked 0.75 wide, inside the body; a pixel more for antialiasing.
    return stripBodyPath(size, left).boundingRect().adjusted(-2, -2, 2, 2)
        .intersected(QRectF(QPointF(0, 0), size));
}

// The strength A is a plain factor in both visible stops, so a body drawn once at 0.72 can be
// faded by opacity.
void SplashBackdrop::drawFilmStripBody(QPainter *p, QSizeF size, bool left, qreal A)
{
    const qreal W = size.width();
    const qreal H = size.height();
    // 1. The body.
    const QPainterPath body = stripBodyPath(size, left);
    // The gradient starts at the strip's own side of the canvas and is fully transparent at both
    // ends; the right strip uses the mirrored line.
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
    // Maps strip coordinates to the canvas: t runs along the strip, k across it, from 0 on the
    // outer edge to 1 on the inner edge. Shapes built from it follow the strip's slant and
    // narrowing.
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
        // The frame takes k from 0.16 to 0.84 and leaves a margin on each side for the
        // perforations.
        const QPainterPath frame = quad(fr.t0, fr.t1, 0.16, 0.84);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(6, 7, 11, 0.62 * fr.f));
        p->drawPath(frame);
        QPen edge(rgba(214, 168, 100, 0.15 * fr.f), 0.75, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p->setPen(edge);
        p->setBrush(Qt::NoBrush);
        p->drawPath(frame);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(5, 6, 10, 0.78 * fr.f));
        // Four holes along each margin, placed as shares of the frame's length: they start at
        // 0.05, 0.3, 0.55 and 0.8 and are 0.13 long, so the last ends at 0.93, inside the frame.
        for (int j = 0; j < 4; ++j) {
            const qreal u = j / 4.0 + 0.05;
            const qreal s0 = fr.t0 + (fr.t1 - fr.t0) * u;
            const qreal s1 = fr.t0 + (fr.t1 - fr.t0) * (u + 0.13);
            p->drawPath(quad(s0, s1, 0.04, 0.115));
            p->drawPath(quad(s0, s1, 0.885, 0.96));
        }
    }
}

// Depends on the size alone, not on glow or drift, so its picture lasts until the canvas changes.
// It is opaque and hides whatever of the glow and strips lies below the arc.
void SplashBackdrop::drawScreen(QPainter *p, QSizeF size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    p->setPen(Qt::NoPen);
    const ScreenCircle sc = screenCircle(size);
    // The light sits just under the arc's top (0.635), so the brightest part falls on the screen
    // itself.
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
    QPainterPath rim;
    const QRectF box(sc.centre.x() - sc.radius, sc.centre.y() - sc.radius, 2 * sc.radius, 2 * sc.radius);
    // QPainterPath angles run counter-clockwise with y up: -90° (down-is-positive) is +90° here.
    rim.arcMoveTo(box, 90 + sc.halfAngleDegrees);
    // The negative sweep goes clockwise, from the left end over the top to the right end: with a
    // half angle of 21.6 degrees, from 111.6 down to 68.4.
    rim.arcTo(box, 90 + sc.halfAngleDegrees, -2 * sc.halfAngleDegrees);
    return rim;
}

// The area a part can touch, used to size its picture. The flares' factors repeat those in
// drawGlowPart; change them in both places, or the flare is cut off.
QRectF SplashBackdrop::glowPartBounds(QSizeF size, GlowPart part)
{
    const qreal W = size.width();
    const QPointF top(W / 2, 0.635 * size.height());
    switch (part) {
    case GlowPart::RimWide:
    case GlowPart::RimThin:
        // The wider stroke of 7.5 reaches 3.75 beyond the path, so a margin of 4 holds it.
        return rimPath(size).boundingRect().adjusted(-4, -4, 4, 4);
    case GlowPart::WideFlare:
        // On a canvas 1000 wide the flare covers 280.5 by 88.4 before the margin of 1.
        return QRectF(top.x() - 0.085 * W * 1.65, top.y() - 0.085 * W * 0.52, 2 * 0.085 * W * 1.65,
                      2 * 0.085 * W * 0.52).adjusted(-1, -1, 1, 1);
    case GlowPart::StreakFlare:
        return QRectF(top.x() - 0.065 * W * 4.2, top.y() - 0.065 * W * 0.09, 2 * 0.065 * W * 4.2,
                      2 * 0.065 * W * 0.09).adjusted(-1, -1, 1, 1);
    }
    return {};
}

// Draws one part around the arc's top point. G is a plain factor in the alphas, so buildLayers can
// draw at G = 1 and leave the fading to opacity.
void SplashBackdrop::drawGlowPart(QPainter *p, QSizeF size, qreal G, GlowPart part)
{
    const qreal W = size.width();
    const qreal H = size.height();
    const QPointF top(W / 2, 0.635 * H);
    // 5. Rim: the short arc through the top point, stroked twice (a, then b).
    auto strokeRim = [&](qreal width, std::initializer_list<Stop> stops) {
        // The rim's gradient spans the canvas width and is transparent at both ends, so the stroke
        // fades out before the sides and is brightest in the middle.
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
        // Moving first and scaling second turns the circle at the origin into an ellipse centred
        // on the top point; the other order would scale the offset too.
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
        // Stretches the circle into a thin streak: 1000 units of width give 546 by 11.7.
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

// Draws the whole scene as vectors, with no cached pictures. Any change to the order or strengths
// here has to be matched in drawLayers and the node tree, which show the same scene from pictures.
// An empty size draws nothing, and the painter's state is restored at the end.
void SplashBackdrop::drawCinemaBackdrop(QPainter *p, QSizeF size, qreal G, qreal D)
{
    const qreal W = size.width();
    const qreal H = size.height();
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
