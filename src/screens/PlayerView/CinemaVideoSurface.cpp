#include "CinemaVideoSurface.h"

#include "MpvRenderHost.h"
#include "MpvSession.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QtQuick/qsgtexture_platform.h>

#include <algorithm>
#include <chrono>

namespace {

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
        appendChildNode(&m_black);
    }

    ~VideoNode() override
    {
        removeAllChildNodes();
        letGo();
    }

    void update(QQuickWindow *window, const std::shared_ptr<quorlin::MpvFrameStore> &store,
                const QRectF &bounds, QSize pixels, CinemaVideoSurface::SwapCounter &counter)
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
            show(false, bounds, bounds);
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
        show(true, bounds, place);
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

private:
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
        for (Wrapped &w : m_wrapped)
            w = {};
    }

    // The black rectangle only where the picture does not cover the surface.
    void show(bool picture, const QRectF &bounds, const QRectF &place)
    {
        const bool black = !picture || place != bounds;
        if (picture) {
            if (m_picture.rect() != place)
                m_picture.setRect(place);
            if (!m_picture.parent())
                appendChildNode(&m_picture);
        } else if (m_picture.parent()) {
            removeChildNode(&m_picture);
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
    auto *node = static_cast<VideoNode *>(old);
    if (!node)
        node = new VideoNode;
    QQuickWindow *w = window();
    const qreal dpr = w ? w->effectiveDevicePixelRatio() : 1.0;
    const QRectF bounds = boundingRect();
    // The surface's size in device pixels, rounded as the window rounds its own size: mpv's
    // picture then maps one to one onto the pixels the surface covers (a size cut short leaves
    // a seam at the edge, one rounded up is squeezed back by a fraction of a pixel).
    const QSize pixels(std::max(1, qRound(bounds.width() * dpr)),
                       std::max(1, qRound(bounds.height() * dpr)));
    MpvSession *session = m_session.data();
    node->update(w, session && m_holdsVideo ? session->frameStore() : nullptr, bounds, pixels,
                 *m_counter);
    return node;
}

void CinemaVideoSurface::setSession(MpvSession *session)
{
    if (m_session == session)
        return;
    if (m_frameConnection)
        disconnect(m_frameConnection);
    m_session = session;
    if (session)
        m_frameConnection = connect(session, &MpvSession::frameRendered, this, [this] {
            if (m_holdsVideo)
                update();
        });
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
            {
                QMutexLocker lock(&counter->lock);
                store = counter->store.lock();
            }
            if (store)
                store->reportSwap();
            QMetaObject::invokeMethod(qApp, [weak = std::weak_ptr<SwapCounter>(counter)] {
                if (auto c = weak.lock(); c && c->item)
                    emit c->item->framesShownChanged();
            });
        },
        Qt::DirectConnection);
}
