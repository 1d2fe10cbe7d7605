#pragma once

#include <QMutex>
#include <QObject>
#include <QSize>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class QOpenGLContext;
class QOffscreenSurface;

namespace quorlin {

// What the video surfaces draw from: the newest finished frame of a render host and the size
// the surface that holds the video wants. Shared by the render host and every surface's
// renderer, so it outlives whichever of them goes first: a renderer may still be copying a frame
// on Qt Quick's render thread when the player's model, its session and the render host are
// deleted on the GUI thread. Once the host has shut down the store holds no frame, and a
// renderer that still has it draws black.
class MpvFrameStore
{
public:
    struct Frame
    {
        unsigned texture = 0;
        QSize size;
        quint64 serial = 0;
    };

    // Held while a surface copies the front texture, so it is not drawn into or deleted
    // meanwhile.
    QMutex &lock() { return m_lock; }
    Frame frontLocked() const { return m_front; }
    quint64 serial() const { return m_serial.load(); }
    // The size of the surface that shows the frames; a change asks the host for a new draw of
    // the current frame (also while paused).
    void setTargetSize(QSize size);
    QSize targetSize() const { return QSize(m_targetW.load(), m_targetH.load()); }

private:
    friend class MpvRenderHost;
    QMutex m_lock;
    Frame m_front;
    std::atomic<quint64> m_serial{0};
    std::atomic<int> m_targetW{0};
    std::atomic<int> m_targetH{0};
    // Set while the host's GL thread runs; guarded by m_lock.
    std::function<void()> m_redraw;
};

// The one mpv render context of a session, on a GL thread of its own. mpv draws each new
// frame into one of two textures of a context shared with every window; the surface that
// currently holds the video copies the newest one into its own frame. Because the render
// context never moves, a second window (picture in picture) can take the picture over and
// give it back without reloading or rebuffering the stream.
class MpvRenderHost : public QObject
{
    Q_OBJECT
public:
    using Frame = MpvFrameStore::Frame;

    explicit MpvRenderHost(mpv_handle *mpv);
    ~MpvRenderHost() override;

    // Starts the GL thread and creates the render context there; false when no shared
    // OpenGL context can be made (no display, software platform).
    bool start();
    void setVideoSize(int width, int height);
    // The size of the surface that shows the frames: mpv draws at that size in one pass
    // (scaling included), so no second full-size copy is made. Changing it re-draws the
    // current frame, also while paused.
    void setTargetSize(QSize size) { m_store->setTargetSize(size); }
    quint64 framesRendered() const { return m_store->serial(); }
    // The frames, for a surface's renderer to keep as long as it draws.
    std::shared_ptr<MpvFrameStore> frameStore() const { return m_store; }

signals:
    void frameReady();

private:
    class Worker;
    mpv_handle *m_mpv;
    QThread m_thread;
    std::unique_ptr<QOffscreenSurface> m_surface;
    Worker *m_worker = nullptr;
    std::shared_ptr<MpvFrameStore> m_store = std::make_shared<MpvFrameStore>();
    std::atomic<int> m_videoW{0};
    std::atomic<int> m_videoH{0};
    friend class Worker;
};

} // namespace quorlin
