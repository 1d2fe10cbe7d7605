#include "CinemaVideoSurface.h"

#include "Diagnostics.h"
#include "MpvRenderHost.h"
#include "MpvSession.h"
#include "MpvSoftwareHost.h"
#include "SoftwareVideoNode.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QtQuick/qsgtexture_platform.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Copies the frame into the pixels the surface covers in the window, in its place in the
// stacking order: what lies under the surface is drawn before and covered, what lies over it
// (the player's controls) is drawn after. Used only for a frame drawn at the surface's size, on
// an upright, opaque, unscaled surface, where a copy shows exactly what a textured quad would
// and costs less (no blending, no filtering, no scene graph batch). mpv draws the frame top row
// first; GL numbers rows bottom-up, so the copy is a vertical flip in GL's terms, which keeps
// rows in memory order where window buffers are stored top-down (Mesa's). Lives on the render
// thread, like its parent node.
class FrameCopyNode : public QSGRenderNode
{
public:
    ~FrameCopyNode() override { releaseResources(); }

    // `rect` in the item's coordinates, `inScene` where it is in the window's scene.
    void setFrame(unsigned texture, QSize size, const QRectF &rect, const QRectF &inScene)
    {
        m_texture = texture;
        m_size = size;
        m_rect = rect;
        m_inScene = inScene;
        markDirty(QSGNode::DirtyMaterial);
    }

    // Without DepthAwareRendering the renderer draws the whole scene in stacking order, so
    // nothing drawn over the surface is drawn before the copy.
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return m_rect; }
    StateFlags changedStates() const override { return ScissorState | RenderTargetState; }

    void render(const RenderState *state) override
    {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (!context || !m_texture || m_size.isEmpty())
            return;
        GLint drawFbo = 0, readFbo = 0;
        context->functions()->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        // Only into the window itself, where the surface's place in the scene is where it lands
        // (a surface inside a layer, which the player has none of, would stay empty).
        if (GLuint(drawFbo) != context->defaultFramebufferObject())
            return;
        QOpenGLExtraFunctions *gl = context->extraFunctions();
        if (context != m_context) {
            releaseResources();
            m_context = context;
        }
        // Where the surface's corners land in the window, in its pixels (bottom-up).
        GLint viewport[4] = {0, 0, 0, 0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        const QMatrix4x4 &m = *state->projectionMatrix();
        auto toPixels = [&](QPointF p) {
            const QPointF ndc = m.map(p);
            return QPointF(viewport[0] + (ndc.x() + 1) / 2 * viewport[2],
                           viewport[1] + (ndc.y() + 1) / 2 * viewport[3]);
        };
        const QPointF topLeft = toPixels(m_inScene.topLeft());
        const QPointF bottomRight = toPixels(m_inScene.bottomRight());
        const int x0 = qRound(topLeft.x()), x1 = qRound(bottomRight.x());
        const int yTop = qRound(topLeft.y()), yBottom = qRound(bottomRight.y());
        gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        if (!m_fbo)
            gl->glGenFramebuffers(1, &m_fbo);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        // Attached each time: a texture name of a render host that has gone may come back as
        // another one's.
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   m_texture, 0);
        if (state->scissorEnabled()) {
            const QRect r = state->scissorRect();
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(r.x(), r.y(), r.width(), r.height());
        } else {
            gl->glDisable(GL_SCISSOR_TEST);
        }
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The frame's first row is the picture's top row.
        gl->glBlitFramebuffer(0, 0, m_size.width(), m_size.height(), x0, yTop, x1, yBottom,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    }

    void releaseResources() override
    {
        if (m_fbo && m_context && QOpenGLContext::currentContext() == m_context)
            m_context->extraFunctions()->glDeleteFramebuffers(1, &m_fbo);
        m_fbo = 0;
        m_context = nullptr;
    }

private:
    unsigned m_texture = 0;
    QSize m_size;
    QRectF m_rect;
    QRectF m_inScene;
    QOpenGLContext *m_context = nullptr;
    GLuint m_fbo = 0;
};

// Lives on Qt Quick's render thread. It keeps shared ownership of the frames it shows, never a
// pointer into the session or the item: the GUI thread may delete the player's model (its
// session and render host) and the item while a frame is being drawn. While it shows a frame
// the render host leaves that texture alone; it lets go of it when it takes a newer one, when
// the surface stops holding the video and when it is deleted (on the render thread, with the
// window's context current).
class VideoNode : public QSGNode
{
public:
    VideoNode()
    {
        m_black.setColor(Qt::black);
        m_black.setFlag(QSGNode::OwnedByParent, false);
        m_picture.setFlag(QSGNode::OwnedByParent, false);
        m_picture.setOwnsTexture(false);
        m_picture.setFiltering(QSGTexture::Linear);
        m_copy.setFlag(QSGNode::OwnedByParent, false);
        appendChildNode(&m_black);
    }

    ~VideoNode() override
    {
        removeAllChildNodes();
        letGo();
    }

    void update(QQuickWindow *window, const std::shared_ptr<quorlin::MpvFrameStore> &store,
                const QRectF &bounds, QSize pixels, const std::optional<QRectF> &inScene,
                CinemaVideoSurface::SwapCounter &counter)
    {
        if (store != m_store) {
            letGo();
            m_store = store;
        }
        quorlin::MpvFrameStore::Frame frame;
        if (m_store) {
            m_store->setTargetSize(pixels);
            frame = m_store->acquire(m_held);
            m_held = frame.index;
        }
        if (!frame.texture || frame.size.isEmpty()) {
            show(Shown::Black, bounds, bounds);
            return;
        }
        if (inScene && frame.size == pixels) {
            m_copy.setFrame(frame.texture, frame.size, bounds, *inScene);
            show(Shown::Copy, bounds, bounds);
            countFrame(frame, counter);
            return;
        }
        Wrapped &w = m_wrapped[frame.index];
        if (!w.texture || w.id != frame.texture || w.size != frame.size) {
            w.texture.reset(QNativeInterface::QSGOpenGLTexture::fromNative(
                frame.texture, window, frame.size, QQuickWindow::TextureIsOpaque));
            w.id = frame.texture;
            w.size = frame.size;
        }
        if (m_picture.texture() != w.texture.get())
            m_picture.setTexture(w.texture.get());
        // mpv drew the frame at the surface's size; until it has drawn one at a new size the
        // last one is fitted in, letterboxed.
        QRectF place = bounds;
        if (frame.size != pixels) {
            const double scale = std::min(bounds.width() / frame.size.width(),
                                          bounds.height() / frame.size.height());
            const QSizeF fit(frame.size.width() * scale, frame.size.height() * scale);
            place = QRectF(bounds.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
        }
        show(Shown::Texture, bounds, place);
        countFrame(frame, counter);
    }

private:
    enum class Shown { Black, Texture, Copy };

    void countFrame(const quorlin::MpvFrameStore::Frame &frame,
                    CinemaVideoSurface::SwapCounter &counter)
    {
        if (frame.serial != m_serial || m_store.get() != m_counted) {
            m_serial = frame.serial;
            m_counted = m_store.get();
            m_picture.markDirty(QSGNode::DirtyMaterial);
            {
                QMutexLocker lock(&counter.lock);
                counter.store = m_store;
            }
            counter.drawnSerial.fetch_add(1);
        }
    }

    struct Wrapped
    {
        std::unique_ptr<QSGTexture> texture;
        unsigned id = 0;
        QSize size;
    };

    void letGo()
    {
        if (m_store)
            m_store->release(m_held);
        m_held = -1;
        m_store.reset();
        // The texture node keeps its last texture pointer (it takes no null one) but leaves the
        // tree until it is given a new texture.
        if (m_picture.parent())
            removeChildNode(&m_picture);
        if (m_copy.parent())
            removeChildNode(&m_copy);
        m_copy.setFrame(0, QSize(), QRectF(), QRectF());
        for (Wrapped &w : m_wrapped)
            w = {};
    }

    // The black rectangle only where the picture does not cover the surface.
    void show(Shown shown, const QRectF &bounds, const QRectF &place)
    {
        const bool black = shown == Shown::Black || place != bounds;
        if (shown == Shown::Texture) {
            if (m_picture.rect() != place)
                m_picture.setRect(place);
            if (!m_picture.parent())
                appendChildNode(&m_picture);
        } else if (m_picture.parent()) {
            removeChildNode(&m_picture);
        }
        if (shown == Shown::Copy) {
            if (!m_copy.parent())
                appendChildNode(&m_copy);
        } else if (m_copy.parent()) {
            removeChildNode(&m_copy);
        }
        if (black) {
            if (m_black.rect() != bounds)
                m_black.setRect(bounds);
            if (!m_black.parent())
                prependChildNode(&m_black);
        } else if (m_black.parent()) {
            removeChildNode(&m_black);
        }
    }

    QSGSimpleRectNode m_black;
    QSGSimpleTextureNode m_picture;
    FrameCopyNode m_copy;
    std::shared_ptr<quorlin::MpvFrameStore> m_store;
    int m_held = -1;
    Wrapped m_wrapped[quorlin::MpvFrameStore::kBuffers];
    quint64 m_serial = 0;
    const void *m_counted = nullptr; // compared only, never followed
};

} // namespace

CinemaVideoSurface::CinemaVideoSurface(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_counter->item = this;
    connect(this, &QQuickItem::windowChanged, this, &CinemaVideoSurface::watchWindow);
}

CinemaVideoSurface::~CinemaVideoSurface()
{
    disconnect(m_swapConnection);
    m_counter->item = nullptr;
}

QSGNode *CinemaVideoSurface::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The GUI thread is blocked here: the session and the flag can be read.
    QQuickWindow *w = window();
    if (w && w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return updateSoftwareNode(old, w);
    auto *node = static_cast<VideoNode *>(old);
    if (!node)
        node = new VideoNode;
    const qreal dpr = w ? w->effectiveDevicePixelRatio() : 1.0;
    const QRectF bounds = boundingRect();
    // The surface's size in device pixels, rounded as the window rounds its own size: mpv's
    // picture then maps one to one onto the pixels the surface covers (a size cut short leaves
    // a seam at the edge, one rounded up is squeezed back by a fraction of a pixel).
    const QSize pixels(std::max(1, qRound(bounds.width() * dpr)),
                       std::max(1, qRound(bounds.height() * dpr)));
    MpvSession *session = m_session.data();
    node->update(w, session && m_holdsVideo ? session->frameStore() : nullptr, bounds, pixels,
                 placeForCopy(), *m_counter);
    return node;
}

QSGNode *CinemaVideoSurface::updateSoftwareNode(QSGNode *old, QQuickWindow *window)
{
    auto *node = static_cast<quorlin::SoftwareVideoNode *>(old);
    if (!node)
        node = new quorlin::SoftwareVideoNode(window);
    const qreal dpr = window->effectiveDevicePixelRatio();
    const QRectF bounds = boundingRect();
    const QSize pixels(std::max(1, qRound(bounds.width() * dpr)),
                       std::max(1, qRound(bounds.height() * dpr)));
    MpvSession *session = m_session.data();
    if (session && session->videoApi() != MpvSession::VideoApi::Software && m_holdsVideo) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(quorlinPlayer, "a video session drawing for OpenGL cannot show in a window that draws in software");
    }
    node->update(window, session && m_holdsVideo ? session->softwareFrames() : nullptr, bounds,
                 pixels, *m_counter);
    return node;
}

std::optional<QRectF> CinemaVideoSurface::placeForCopy() const
{
    // QUORLIN_VIDEO_COPY=0 always draws the frame as a texture (for comparison, or a driver
    // whose copies misbehave).
    static const bool enabled = qEnvironmentVariable("QUORLIN_VIDEO_COPY") != QLatin1String("0");
    if (!enabled)
        return std::nullopt;
    // Opaque all the way up, unrotated, unmirrored and unscaled: each of the surface's pixels
    // is one pixel of a frame drawn at its size. (Clipping by an ancestor is rectangular then,
    // and the copy keeps to it.)
    for (const QQuickItem *i = this; i; i = i->parentItem()) {
        if (i->opacity() < 1.0)
            return std::nullopt;
    }
    const QPointF o = mapToScene(QPointF(0, 0));
    const QPointF x = mapToScene(QPointF(width(), 0)) - o;
    const QPointF y = mapToScene(QPointF(0, height())) - o;
    auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.01; };
    if (!near(x.x(), width()) || !near(x.y(), 0) || !near(y.x(), 0) || !near(y.y(), height()))
        return std::nullopt;
    return QRectF(o, size());
}

void CinemaVideoSurface::setSession(MpvSession *session)
{
    if (m_session == session)
        return;
    if (m_frameConnection)
        disconnect(m_frameConnection);
    if (m_firstConnection)
        disconnect(m_firstConnection);
    if (m_clearedConnection)
        disconnect(m_clearedConnection);
    m_session = session;
    if (session) {
        m_frameConnection = connect(session, &MpvSession::frameRendered, this, [this] {
            if (m_holdsVideo)
                update();
        });
        m_clearedConnection = connect(session, &MpvSession::pictureCleared, this, [this] {
            if (m_holdsVideo)
                update();
        });
        // The window's own request for a frame waits for the platform's update timer; the
        // first picture of a stream goes to the window at once instead.
        m_firstConnection = connect(session, &MpvSession::firstFrame, this, [this] {
            if (m_holdsVideo && window())
                QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest));
        });
    }
    emit sessionChanged();
    update();
}

void CinemaVideoSurface::setHoldsVideo(bool holds)
{
    if (m_holdsVideo == holds)
        return;
    m_holdsVideo = holds;
    emit holdsVideoChanged();
    update();
}

quint64 CinemaVideoSurface::framesShown() const
{
    return m_counter->frames.load();
}

qint64 CinemaVideoSurface::lastShownAt() const
{
    return m_counter->lastShownAt.load();
}

void CinemaVideoSurface::watchWindow(QQuickWindow *window)
{
    disconnect(m_swapConnection);
    if (!window)
        return;
    // Runs where the window swaps (the render thread, or the GUI thread with the basic loop):
    // it touches only the counter and the frame store, and the signal goes out on the GUI
    // thread, if the item is still there.
    m_swapConnection = connect(
        window, &QQuickWindow::frameSwapped, window,
        [counter = m_counter] {
            const quint64 drawn = counter->drawnSerial.load();
            if (drawn == 0 || counter->swappedSerial.exchange(drawn) == drawn)
                return;
            counter->lastShownAt.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
            counter->frames.fetch_add(1);
            std::shared_ptr<quorlin::MpvFrameStore> store;
            std::shared_ptr<quorlin::MpvSoftwareFrames> softwareStore;
            {
                QMutexLocker lock(&counter->lock);
                store = counter->store.lock();
                softwareStore = counter->softwareStore.lock();
            }
            if (store)
                store->reportSwap();
            if (softwareStore)
                softwareStore->reportSwap();
            QMetaObject::invokeMethod(qApp, [weak = std::weak_ptr<SwapCounter>(counter)] {
                if (auto c = weak.lock(); c && c->item)
                    emit c->item->framesShownChanged();
            });
        },
        Qt::DirectConnection);
}
