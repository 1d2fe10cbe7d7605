#pragma once

#include "MpvDrawRules.h"

#include <QMutex>
#include <QObject>
#include <QSize>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLExtraFunctions;

namespace quorlin {

// The textures mpv draws into and the windows show, shared by the render host (which draws
// them on its GL thread) and every video surface (which shows them as its scene graph texture,
// on Qt Quick's render thread). No side copies a frame or waits on the CPU: the host marks each
// finished frame with a fence the showing context waits on in the GPU, and a surface that lets
// go of a texture marks the end of its reads with a fence the host waits on before drawing into
// that texture again. A texture is never drawn into while it is the newest frame or while a
// surface holds it.
//
// The store outlives whichever side goes first: a surface may still be drawing a frame on the
// render thread when the player's model, its session and the render host are deleted on the
// GUI thread. Once the host has shut down the store offers no frame; a texture a surface still
// holds is deleted by that surface when it lets go of it.
class MpvFrameStore : public MpvDrawTarget
{
public:
    static constexpr int kBuffers = 4;

    struct Frame
    {
        unsigned texture = 0;
        QSize size;
        quint64 serial = 0;
        int index = -1;
    };

    // The newest frame, for a surface that held `held` (-1: none). The hold moves to the frame
    // returned (none when there is no frame). Called with the surface's GL context current:
    // the context waits in the GPU for the frame to be complete.
    Frame acquire(int held);
    // The surface no longer shows the buffer it held (its context current, if it has one).
    void release(int held);
    // The size mpv drew the newest frame at (empty before the first frame).
    QSize newestSize();
    // Forgets the newest frame: surfaces show none until mpv draws a new picture (its redraws
    // of the picture it had are not shown).
    void clear();

private:
    friend class MpvRenderHost;
    struct Buffer
    {
        unsigned texture = 0;
        QSize size;
        void *ready = nullptr; // GLsync: mpv's drawing of the frame is complete
        std::vector<void *> released; // GLsync: surfaces' reads are complete
        int holders = 0;
        bool orphaned = false; // the host is gone; the last holder deletes the texture
    };
    void releaseLocked(int index, QOpenGLExtraFunctions *gl);
    static void deleteBuffer(Buffer &b, QOpenGLExtraFunctions *gl);

    Buffer m_buffers[kBuffers];
    int m_front = -1;
};

// The one mpv render context of a session, on a GL thread of its own, drawing into the
// textures of a frame store in a context shared with every window. Because the render context
// never moves, a second window (picture in picture) can take the picture over and give it back
// without reloading or rebuffering the stream.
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
    void setTargetSize(QSize size) { m_store->setTargetSize(size); }
    quint64 framesRendered() const { return m_store->serial(); }
    // The frames, for a surface to keep as long as it shows them.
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
