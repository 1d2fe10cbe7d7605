/*
 * Runs mpv's OpenGL rendering on a dedicated thread and publishes the finished frames through the
 * shared store. start() builds the surface and context on the calling thread, hands the context to
 * the worker thread and waits for init() there. After that, mpv's update callback and size changes
 * both end in one queued renderPending(), which draws into the back texture, publishes it as the
 * front under the store's lock and swaps the two buffers. Teardown runs on the worker thread as
 * well, and the store may live on without a frame.
 */
#include "MpvRenderHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace quorlin {

namespace {
// Every window's GL context shares objects with the global one, so a texture drawn on the
// render thread is readable in any window; must be set before the application object.
void shareGlContexts()
{
    // Q_CONSTRUCTOR_FUNCTION runs this during static initialization, before main() can create the
    // application object, which reads the attribute when it sets up the global share context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
Q_CONSTRUCTOR_FUNCTION(shareGlContexts)

void *procAddress(void *ctx, const char *name)
{
    // ctx is the QOpenGLContext that init() puts into the init params, so the lookup goes through
    // the same context mpv draws with.
    auto *gl = static_cast<QOpenGLContext *>(ctx);
    return reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name)));
}
} // namespace

// Lives on the render thread and owns the GL context and both textures. queueRender() and
// forceRender() may be called from other threads, since they touch only atomics and post an event;
// the other methods need the render thread.
class MpvRenderHost::Worker : public QObject
{
public:
    explicit Worker(MpvRenderHost *host) : m_host(host) {}

    bool init(QOpenGLContext *context, QOffscreenSurface *surface)
    {
        // Stored before anything can fail, so that shutdown() finds and deletes the context even
        // after a failed init().
        m_context = context;
        m_surface = surface;
        if (!m_context->makeCurrent(m_surface))
            return false;
        m_gl = m_context->extraFunctions();
        mpv_opengl_init_params gl{&procAddress, m_context};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_render, m_host->m_mpv, params) < 0) {
            m_render = nullptr;
            m_context->doneCurrent();
            return false;
        }
        // The callback only queues a render on this thread; it never calls mpv itself.
        mpv_render_context_set_update_callback(
            m_render,
            [](void *ctx) {
                auto *w = static_cast<Worker *>(ctx);
                w->queueRender();
            },
            this);
        QMutexLocker lock(&m_host->m_store->m_lock);
        // setTargetSize() calls this with m_lock already held. It must therefore only queue work:
        // taking the non-recursive lock again in here would deadlock.
        m_host->m_store->m_redraw = [this] { forceRender(); };
        return true;
    }

    void queueRender()
    {
        // At most one render is waiting at a time: if ten callbacks arrive before the thread gets
        // to it, the first posts the event and the other nine find the flag set.
        if (!m_queued.exchange(true))
            QMetaObject::invokeMethod(this, [this] { renderPending(); }, Qt::QueuedConnection);
    }

    void forceRender()
    {
        m_forced.store(true);
        queueRender();
    }

    void shutdown()
    {
        // Freeing the mpv render context and deleting GL objects both need this context current.
        // The method also copes with a half-finished init(), where m_render or m_gl is still null.
        if (m_context)
            m_context->makeCurrent(m_surface);
        if (m_render) {
            // The callback is detached before the context is freed, so mpv cannot call back into a
            // worker that is going away.
            mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
            mpv_render_context_free(m_render);
            m_render = nullptr;
        }
        {
            // No surface copies a frame while its texture goes, and none finds it afterwards.
            MpvFrameStore &store = *m_host->m_store;
            QMutexLocker lock(&store.m_lock);
            // The store can outlive the worker. Clearing the hook under the lock means a later
            // setTargetSize() finds it empty instead of calling a deleted worker.
            store.m_redraw = nullptr;
            store.m_front = {};
            if (m_gl) {
                for (auto &b : m_buffers) {
                    if (b.fbo)
                        m_gl->glDeleteFramebuffers(1, &b.fbo);
                    if (b.texture)
                        m_gl->glDeleteTextures(1, &b.texture);
                    b = {};
                }
                m_gl->glFinish();
            }
        }
        if (m_context) {
            m_context->doneCurrent();
            // A context can be current only on the thread it lives in, so it is released and
            // deleted here and not by the GUI thread.
            delete m_context;
            m_context = nullptr;
        }
    }

private:
    struct Buffer
    {
        GLuint fbo = 0;
        GLuint texture = 0;
        QSize size;
    };

    // Gives b a texture of the wanted size, keeping its GL names and replacing only the storage.
    // Only the back buffer is passed in, so after a resize the front keeps its old size until its
    // own turn comes.
    void ensureBuffer(Buffer &b, QSize size)
    {
        if (b.texture && b.size == size)
            return;
        if (!b.texture) {
            m_gl->glGenTextures(1, &b.texture);
            m_gl->glGenFramebuffers(1, &b.fbo);
        }
        m_gl->glBindTexture(GL_TEXTURE_2D, b.texture);
        m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                           GL_UNSIGNED_BYTE, nullptr);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_gl->glBindTexture(GL_TEXTURE_2D, 0);
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     b.texture, 0);
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        b.size = size;
    }

    void renderPending()
    {
        // Cleared before mpv is asked for its state: an update that arrives during the draw then
        // queues another pass instead of being lost.
        m_queued.store(false);
        if (!m_render)
            return;
        MpvFrameStore &store = *m_host->m_store;
        const uint64_t flags = mpv_render_context_update(m_render);
        // Taken on each pass, even if mpv also reports a new frame, because one draw serves both
        // requests.
        const bool forced = m_forced.exchange(false);
        // A forced redraw counts only once a frame has been published; before that there is no
        // picture to repeat at the new size.
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !(forced && store.serial() > 0))
            return;
        if (!m_context->makeCurrent(m_surface))
            return;
        // The size comes from the surface if it has reported one, else from the video, else a
        // fixed fallback. With target 0x0 and video 1920x1080, the frame is drawn at 1920x1080.
        QSize size = store.targetSize();
        if (size.width() <= 0 || size.height() <= 0)
            size = QSize(m_host->m_videoW.load(), m_host->m_videoH.load());
        if (size.width() <= 0 || size.height() <= 0)
            size = QSize(640, 360);
        Buffer &back = m_buffers[m_backIndex];
        ensureBuffer(back, size);
        mpv_opengl_fbo fbo{int(back.fbo), size.width(), size.height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_render, params);
        // The frame is complete before any other context may read it.
        m_gl->glFinish();
        {
            // The swap waits for a surface that holds the lock for its copy. Texture, size and
            // serial change together, and the first frame gets serial 1, leaving 0 to mean that
            // none was drawn.
            QMutexLocker lock(&store.m_lock);
            store.m_front = {back.texture, back.size, store.m_serial.load() + 1};
            store.m_serial.fetch_add(1);
        }
        m_backIndex ^= 1;
        // Emitted on the render thread and outside the lock, so a directly connected slot may take
        // the lock but must not assume the GUI thread.
        emit m_host->frameReady();
    }

    MpvRenderHost *m_host;
    QOpenGLContext *m_context = nullptr;
    QOffscreenSurface *m_surface = nullptr;
    QOpenGLExtraFunctions *m_gl = nullptr;
    mpv_render_context *m_render = nullptr;
    Buffer m_buffers[2];
    int m_backIndex = 0;
    std::atomic<bool> m_queued{false};
    std::atomic<bool> m_forced{false};
};

MpvRenderHost::MpvRenderHost(mpv_handle *mpv) : m_mpv(mpv)
{
    m_thread.setObjectName(QStringLiteral("mpv-render"));
}

bool MpvRenderHost::start()
{
    QOpenGLContext *share = QOpenGLContext::globalShareContext();
    if (!share || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Created here because an offscreen surface may be backed by a window, which Qt allows only on
    // the GUI thread. The worker merely makes the context current on it.
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(share->format());
    m_surface->create();
    auto *context = new QOpenGLContext;
    context->setFormat(share->format());
    context->setShareContext(share);
    if (!context->create()) {
        delete context;
        return false;
    }
    m_worker = new Worker(this);
    m_thread.start();
    // Has to happen on the thread that owns the context now, and before init(), since
    // makeCurrent() works only on the context's own thread.
    context->moveToThread(&m_thread);
    m_worker->moveToThread(&m_thread);
    bool ok = false;
    QOffscreenSurface *surface = m_surface.get();
    Worker *worker = m_worker;
    // The blocking call keeps ok alive while the lambda writes to it, and lets start() return the
    // real result. Calling start() from the worker thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_worker, [&ok, worker, context, surface] { ok = worker->init(context, surface); },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        QMetaObject::invokeMethod(m_worker, [worker] { worker->shutdown(); },
                                  Qt::BlockingQueuedConnection);
        delete m_worker;
        m_worker = nullptr;
        m_thread.quit();
        m_thread.wait();
        return false;
    }
    return true;
}

// The mpv handle must stay valid until this returns, since the render context made from it is
// freed here. The offscreen surface is a member and so is destroyed only after the thread has
// ended. Without a successful start() there is no worker and the thread calls return at once.
MpvRenderHost::~MpvRenderHost()
{
    if (m_worker) {
        Worker *worker = m_worker;
        QMetaObject::invokeMethod(m_worker, [worker] { worker->shutdown(); },
                                  Qt::BlockingQueuedConnection);
        // Deleted on its own thread's last turn.
        QMetaObject::invokeMethod(m_worker, [worker] { delete worker; },
                                  Qt::BlockingQueuedConnection);
        m_worker = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

void MpvFrameStore::setTargetSize(QSize size)
{
    const int w = size.width(), h = size.height();
    // The single | is deliberate: || would skip the second exchange when the width changed and
    // leave the old height stored.
    if ((m_targetW.exchange(w) != w) | (m_targetH.exchange(h) != h)) {
        QMutexLocker lock(&m_lock);
        if (m_redraw)
            m_redraw();
    }
}

// Only updates the fallback size for later draws; unlike a new target size, it asks for no redraw.
void MpvRenderHost::setVideoSize(int width, int height)
{
    m_videoW.store(width);
    m_videoH.store(height);
}

} // namespace quorlin
