/*
 * Runs mpv's OpenGL rendering on a dedicated thread and hands each finished picture to the video
 * surfaces as a shared texture. An update from mpv, a redraw request or a retry queues one turn on
 * that thread, which picks a free buffer of the store, draws into it and then publishes it under
 * the store's lock. A surface takes the published buffer with acquire() and gives it back on its
 * next acquire() or with release(). Holder counts guarded by the lock decide which buffer may be
 * reused, while GL fences order the actual drawing and reading. The host must be started before
 * frames appear, and its shutdown detaches the store, which surfaces may keep longer.
 */
#include "MpvRenderHost.h"

#include "MpvDrawRules.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <QMetaObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QTimer>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace quorlin {

namespace {
// Every window's GL context shares objects with the global one, so a texture drawn on the
// render thread is readable in any window; must be set before the application object.
void shareGlContexts()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
// Registers the function to run during static initialisation, which is before main() and so before
// any application object exists.
Q_CONSTRUCTOR_FUNCTION(shareGlContexts)

void *procAddress(void *ctx, const char *name)
{
    auto *gl = static_cast<QOpenGLContext *>(ctx);
    return reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name)));
}

// The store's header keeps fences as plain pointers so that it needs no GL types; this turns them
// back for GL calls.
GLsync sync(void *p)
{
    return static_cast<GLsync>(p);
}

// Null when the calling thread has no current context; the store then still counts holders but
// issues no GL calls.
QOpenGLExtraFunctions *currentGl()
{
    QOpenGLContext *c = QOpenGLContext::currentContext();
    return c ? c->extraFunctions() : nullptr;
}

// The display connection of the window system Qt runs on, as mpv's render context takes it.
struct WindowSystem
{
    mpv_render_param_type param = MPV_RENDER_PARAM_INVALID;
    void *handle = nullptr;
};

WindowSystem windowSystem()
{
#if QT_CONFIG(xcb)
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (Display *display = x11->display())
            return {MPV_RENDER_PARAM_X11_DISPLAY, display};
    }
#endif
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt 6.4 has no public interface for the Wayland connection; the platform plugin
        // hands it out by name.
        if (QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface()) {
            if (void *display = native->nativeResourceForIntegration("wl_display"))
                return {MPV_RENDER_PARAM_WL_DISPLAY, display};
        }
    }
    // The parameter type stays MPV_RENDER_PARAM_INVALID, which is also mpv's end-of-list mark: in
    // init() the list simply ends one entry early and mpv gets no display.
    return {};
}
} // namespace

// ---- the store ----------------------------------------------------------------------------

MpvFrameStore::Frame MpvFrameStore::acquire(int held)
{
    QOpenGLExtraFunctions *gl = currentGl();
    QMutexLocker lock(&m_lock);
    const int front = m_front;
    // There is no frame before the first drawing, after clear() or after the host's shutdown. The
    // caller still loses its old hold here, so it must not go on showing that texture.
    if (front < 0) {
        if (held >= 0)
            releaseLocked(held, gl);
        return {};
    }
    Buffer &b = m_buffers[front];
    // A surface asking again for the frame it already holds keeps its single hold. If it held 1
    // and the front is 2, buffer 1 loses a holder and buffer 2 gains one in the same locked step,
    // so the host cannot pick buffer 2 in between.
    if (front != held) {
        if (held >= 0)
            releaseLocked(held, gl);
        ++b.holders;
        // This context's use of the texture comes after mpv's drawing of it, in the GPU.
        if (gl && b.ready)
            gl->glWaitSync(sync(b.ready), 0, GL_TIMEOUT_IGNORED);
    }
    return {b.texture, b.size, m_serial.load(), front};
}

void MpvFrameStore::release(int held)
{
    if (held < 0)
        return;
    QOpenGLExtraFunctions *gl = currentGl();
    QMutexLocker lock(&m_lock);
    releaseLocked(held, gl);
}

// The caller holds m_lock. A buffer without holders is left alone, so the count cannot fall below
// zero.
void MpvFrameStore::releaseLocked(int index, QOpenGLExtraFunctions *gl)
{
    Buffer &b = m_buffers[index];
    if (b.holders <= 0)
        return;
    --b.holders;
    // Nobody will draw into an orphaned buffer again, so no read fence is needed. With two
    // surfaces still holding it, the first release only lowers the count and the second deletes
    // the texture.
    if (b.orphaned) {
        if (b.holders == 0)
            deleteBuffer(b, gl);
        return;
    }
    if (gl) {
        // Everything this context has issued so far (the frames that showed the texture) is
        // read before the host may draw into it again.
        b.released.push_back(gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        gl->glFlush();
    }
}

// Textures and fences are shared objects, so either the host's context or a surface's context can
// delete them. The reset at the end also clears the orphaned mark and the size.
void MpvFrameStore::deleteBuffer(Buffer &b, QOpenGLExtraFunctions *gl)
{
    if (gl) {
        if (b.texture)
            gl->glDeleteTextures(1, &b.texture);
        if (b.ready)
            gl->glDeleteSync(sync(b.ready));
        for (void *f : b.released)
            gl->glDeleteSync(sync(f));
    }
    b = {};
}

QSize MpvFrameStore::newestSize()
{
    QMutexLocker lock(&m_lock);
    return m_front >= 0 ? m_buffers[m_front].size : QSize();
}

void MpvFrameStore::clear()
{
    // Buffers and holds are left as they are: a surface gives its hold back at its next acquire(),
    // which finds no front buffer.
    QMutexLocker lock(&m_lock);
    m_front = -1;
    m_awaitingPicture = true;
}

// ---- the GL thread ------------------------------------------------------------------------

class MpvRenderHost::Worker : public QObject
{
public:
    explicit Worker(MpvRenderHost *host) : m_host(host) {}

    bool init(QOpenGLContext *context, QOffscreenSurface *surface, WindowSystem display)
    {
        m_context = context;
        m_surface = surface;
        // From the assignment above, the worker owns the context. On failure start() still calls
        // shutdown(), which deletes it on this thread.
        if (!m_context->makeCurrent(m_surface))
            return false;
        m_gl = m_context->extraFunctions();
        mpv_opengl_init_params gl{&procAddress, m_context};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            // Hardware decoding hands its frames to GL through the window system's display;
            // without it mpv decodes in software.
            {display.param, display.handle},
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
        // Other threads may read these two callbacks, so they are set under the store's lock. Both
        // capture the worker by plain pointer, so shutdown() has to clear them before the worker
        // is deleted.
        QMutexLocker lock(&m_host->m_store->m_lock);
        m_host->m_store->m_redraw = [this] { forceRender(); };
        m_host->m_store->m_swapped = [this] {
            QMetaObject::invokeMethod(this, [this] { reportSwap(); }, Qt::QueuedConnection);
        };
        return true;
    }

    void queueRender()
    {
        // If three updates arrive before the queued call runs, the first posts it and the other
        // two find the flag already set.
        if (!m_queued.exchange(true))
            QMetaObject::invokeMethod(this, [this] { renderPending(); }, Qt::QueuedConnection);
    }

    void forceRender()
    {
        // The flag is set before queueing: a turn that is already queued clears m_queued first and
        // reads m_forced afterwards, so it still sees this request.
        m_forced.store(true);
        queueRender();
    }

    // Also cleans up after an init() that stopped halfway, hence the null checks. The order
    // matters: mpv frees its GL objects with the context current, then the store is detached, and
    // the context goes last.
    void shutdown()
    {
        if (m_context)
            m_context->makeCurrent(m_surface);
        if (m_render) {
            mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
            mpv_render_context_free(m_render);
            m_render = nullptr;
        }
        {
            // No surface finds a frame from here on; a texture a surface still shows is left
            // to that surface to delete when it lets go of it.
            MpvFrameStore &store = *m_host->m_store;
            QMutexLocker lock(&store.m_lock);
            store.m_redraw = nullptr;
            store.m_swapped = nullptr;
            store.m_front = -1;
            for (int i = 0; i < MpvFrameStore::kBuffers; ++i) {
                MpvFrameStore::Buffer &b = store.m_buffers[i];
                if (m_gl && m_fbos[i])
                    m_gl->glDeleteFramebuffers(1, &m_fbos[i]);
                m_fbos[i] = 0;
                if (b.holders == 0) {
                    MpvFrameStore::deleteBuffer(b, m_gl);
                } else {
                    // The read fences served only the host's next drawing, which will not come.
                    // The buffer's ready fence stays and is deleted with the texture by the last
                    // holder.
                    if (m_gl) {
                        for (void *f : b.released)
                            m_gl->glDeleteSync(sync(f));
                    }
                    b.released.clear();
                    b.orphaned = true;
                }
            }
            if (m_gl)
                m_gl->glFlush();
        }
        if (m_context) {
            m_context->doneCurrent();
            delete m_context;
            m_context = nullptr;
        }
    }

private:
    // A buffer that is neither the newest frame nor held by a surface; -1 when every one is
    // taken (the frame is then drawn on the next update).
    int freeBufferLocked(MpvFrameStore &store) const
    {
        // The search starts after the last published buffer and tries that one last: with m_last
        // at 2 and four buffers the order is 3, 0, 1, 2.
        for (int k = 1; k <= MpvFrameStore::kBuffers; ++k) {
            const int i = (m_last + k) % MpvFrameStore::kBuffers;
            if (i != store.m_front && store.m_buffers[i].holders == 0)
                return i;
        }
        return -1;
    }

    void reportSwap()
    {
        // A report queued before shutdown() may run after it; testing m_render first keeps it from
        // using the context, which is null by then.
        if (m_render && m_context->makeCurrent(m_surface))
            mpv_render_context_report_swap(m_render);
    }

    void renderPending()
    {
        // Cleared before mpv is asked for its state, so an update that arrives during this drawing
        // queues another turn. Cleared at the end, such an update would be lost.
        m_queued.store(false);
        if (!m_render)
            return;
        MpvFrameStore &store = *m_host->m_store;
        const uint64_t flags = mpv_render_context_update(m_render);
        const bool forced = m_forced.exchange(false);
        const MpvDraw next = store.nextDraw(m_render, flags, forced);
        if (!next.draw)
            return;
        if (!m_context->makeCurrent(m_surface))
            return;
        const QSize size = store.drawSize(QSize(m_host->m_videoW.load(), m_host->m_videoH.load()));

        int index;
        unsigned texture;
        QSize had;
        std::vector<void *> reads;
        void *oldReady;
        {
            QMutexLocker lock(&store.m_lock);
            index = freeBufferLocked(store);
            if (index < 0) {
                // mpv's update flags for this picture have already been consumed above, so the
                // retry is forced instead of waiting for mpv to signal again.
                QTimer::singleShot(2, this, [this] { forceRender(); });
                return;
            }
            // The buffer's state is taken out under the lock and the GL work runs without it.
            // Surfaces cannot reach this buffer meanwhile, because acquire() returns only the
            // front one, and this is not the front until it is published below.
            MpvFrameStore::Buffer &b = store.m_buffers[index];
            texture = b.texture;
            had = b.size;
            reads.swap(b.released);
            oldReady = b.ready;
            // The fence is deleted below; clearing the pointer keeps a later deleteBuffer() from
            // deleting it a second time.
            b.ready = nullptr;
        }
        // The surfaces' last reads of the texture come first, in the GPU.
        for (void *f : reads) {
            m_gl->glWaitSync(sync(f), 0, GL_TIMEOUT_IGNORED);
            // GL allows deletion straight after the wait is issued: the fence object lives on
            // until the waiting commands are done with it.
            m_gl->glDeleteSync(sync(f));
        }
        if (oldReady)
            m_gl->glDeleteSync(sync(oldReady));
        if (!texture)
            m_gl->glGenTextures(1, &texture);
        if (!m_fbos[index])
            m_gl->glGenFramebuffers(1, &m_fbos[index]);
        // A fresh buffer has an invalid QSize, so its storage is made here. After a change from
        // 1280x720 to 1920x1080 each buffer is resized only when its turn comes, so the store can
        // hold both sizes for a while and every frame carries its own.
        if (had != size || !texture) {
            m_gl->glBindTexture(GL_TEXTURE_2D, texture);
            m_gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA,
                               GL_UNSIGNED_BYTE, nullptr);
            m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            m_gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m_gl->glBindTexture(GL_TEXTURE_2D, 0);
            m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_fbos[index]);
            m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                         texture, 0);
            m_gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        mpv_opengl_fbo fbo{int(m_fbos[index]), size.width(), size.height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_render, params);
        // The showing context waits for this in the GPU; the flush lets the fence reach it.
        void *ready = m_gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_gl->glFlush();
        {
            QMutexLocker lock(&store.m_lock);
            MpvFrameStore::Buffer &b = store.m_buffers[index];
            // Written back even when the picture is not shown, so the store keeps track of the
            // texture and its fence for reuse or deletion. In that case the front, the serial and
            // m_last stay unchanged.
            b.texture = texture;
            b.size = size;
            b.ready = ready;
            // Drawn, as mpv asks, but perhaps not shown (after a clear).
            if (!store.takeDrawingLocked(next))
                return;
            // Front and serial change under one lock, so acquire() returns a serial that matches
            // its buffer.
            store.m_front = index;
            store.m_serial.fetch_add(1);
        }
        m_last = index;
        // Emitted on the GL thread after the lock is released: a directly connected receiver that
        // calls acquire() would otherwise block on the same mutex.
        emit m_host->frameReady();
    }

    MpvRenderHost *m_host;
    QOpenGLContext *m_context = nullptr;
    QOffscreenSurface *m_surface = nullptr;
    QOpenGLExtraFunctions *m_gl = nullptr;
    mpv_render_context *m_render = nullptr;
    // Framebuffer objects are not shared between contexts, unlike textures, so they stay with the
    // worker, one for each store buffer.
    GLuint m_fbos[MpvFrameStore::kBuffers] = {};
    int m_last = 0;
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
    // Qt requires an offscreen surface to be created on the GUI thread, so it is made here and
    // only used by the worker.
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
    // Created without a QObject parent, since Qt refuses to move an object that has one to another
    // thread.
    m_worker = new Worker(this);
    m_thread.start();
    context->moveToThread(&m_thread);
    m_worker->moveToThread(&m_thread);
    bool ok = false;
    const WindowSystem display = windowSystem();
    QOffscreenSurface *surface = m_surface.get();
    Worker *worker = m_worker;
    // The call blocks until init() has returned, which is what keeps the reference to the local
    // result valid. It must come from a thread other than the render thread, or it would wait for
    // itself.
    QMetaObject::invokeMethod(
        m_worker,
        [&ok, worker, context, surface, display] {
            ok = worker->init(context, surface, display);
        },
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

MpvRenderHost::~MpvRenderHost()
{
    // There is no worker when start() was not called or failed. Otherwise shutdown() runs first,
    // so turns still queued before the deletion find no render context and return at once.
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


void MpvRenderHost::setVideoSize(int width, int height)
{
    // Requests no redraw by itself; the GL thread reads the values when it next draws.
    m_videoW.store(width);
    m_videoH.store(height);
}

} // namespace quorlin
