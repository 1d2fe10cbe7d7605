#include "MpvSoftwareHost.h"

#include "MpvDrawRules.h"

#include <QMetaObject>

#include <mpv/client.h>
#include <mpv/render.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace quorlin {

namespace {

// mpv's name for the byte order of QImage::Format_RGB32 (0xffRRGGBB in a native word).
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char kPixelFormat[] = "bgr0";
#else
constexpr char kPixelFormat[] = "0rgb";
#endif

constexpr qsizetype kAlign = 64;

void freeAligned(void *pixels)
{
    std::free(pixels);
}

// mpv leaves the fourth byte of each pixel undefined; Format_RGB32 wants it 0xff.
void makeOpaque(QImage &image)
{
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(const_cast<uchar *>(image.constScanLine(y)));
        for (int x = 0; x < w; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

// ---- the store ----------------------------------------------------------------------------

MpvSoftwareFrames::Frame MpvSoftwareFrames::newest() const
{
    QMutexLocker lock(&m_lock);
    return {m_front, m_serial.load()};
}

void MpvSoftwareFrames::clear()
{
    QMutexLocker lock(&m_lock);
    m_front = QImage();
    m_awaitingPicture = true;
}

// ---- the drawing thread -------------------------------------------------------------------

class MpvSoftwareHost::Worker : public QObject
{
public:
    explicit Worker(MpvSoftwareHost *host) : m_host(host) {}

    bool init()
    {
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_render, m_host->m_mpv, params) < 0) {
            m_render = nullptr;
            return false;
        }
        // The callback only queues a drawing on this thread; it never calls mpv itself.
        mpv_render_context_set_update_callback(
            m_render, [](void *ctx) { static_cast<Worker *>(ctx)->queueRender(); }, this);
        MpvSoftwareFrames &store = *m_host->m_store;
        QMutexLocker lock(&store.m_lock);
        store.m_redraw = [this] { forceRender(); };
        store.m_swapped = [this] {
            QMetaObject::invokeMethod(this, [this] { reportSwap(); }, Qt::QueuedConnection);
        };
        return true;
    }

    void shutdown()
    {
        if (m_render) {
            mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
            mpv_render_context_free(m_render);
            m_render = nullptr;
        }
        MpvSoftwareFrames &store = *m_host->m_store;
        QMutexLocker lock(&store.m_lock);
        store.m_redraw = nullptr;
        store.m_swapped = nullptr;
        store.m_front = QImage();
        // Pictures a surface still shows stay with that surface.
        m_images = {};
    }

private:
    void queueRender()
    {
        if (!m_queued.exchange(true))
            QMetaObject::invokeMethod(this, [this] { renderPending(); }, Qt::QueuedConnection);
    }

    void forceRender()
    {
        m_forced.store(true);
        queueRender();
    }

    void reportSwap()
    {
        if (m_render)
            mpv_render_context_report_swap(m_render);
    }

    // An image of `size` that no one but this thread refers to: the newest picture and the
    // ones surfaces hold are shared, so they are never drawn into.
    QImage &freeImage(QSize size)
    {
        for (QImage &image : m_images) {
            if (!image.isNull() && image.isDetached() && image.size() == size)
                return image;
        }
        for (QImage &image : m_images) {
            if (image.isNull() || image.isDetached()) {
                image = MpvSoftwareHost::makeImage(size);
                return image;
            }
        }
        // Every one is shown somewhere: the oldest is left to its holders.
        m_next = (m_next + 1) % int(m_images.size());
        m_images[m_next] = MpvSoftwareHost::makeImage(size);
        return m_images[m_next];
    }

    void renderPending()
    {
        m_queued.store(false);
        if (!m_render)
            return;
        MpvSoftwareFrames &store = *m_host->m_store;
        const uint64_t flags = mpv_render_context_update(m_render);
        const bool forced = m_forced.exchange(false);
        const MpvDraw next = store.nextDraw(m_render, flags, forced);
        if (!next.draw)
            return;
        const QSize size = store.drawSize(QSize(m_host->m_videoW.load(), m_host->m_videoH.load()));
        QImage &image = freeImage(size);
        if (image.isNull())
            return; // out of memory: the next frame tries again
        int pixels[2] = {size.width(), size.height()};
        size_t stride = size_t(image.bytesPerLine());
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, pixels},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(kPixelFormat)},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            // The image is this thread's alone (see freeImage): written without detaching.
            {MPV_RENDER_PARAM_SW_POINTER, const_cast<uchar *>(image.constBits())},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(m_render, params) < 0)
            return;
        makeOpaque(image);
        {
            QMutexLocker lock(&store.m_lock);
            // Drawn, as mpv asks, but perhaps not shown (after a clear).
            if (!store.takeDrawingLocked(next))
                return;
            store.m_front = image;
            store.m_serial.fetch_add(1);
        }
        emit m_host->frameReady();
    }

    MpvSoftwareHost *m_host;
    mpv_render_context *m_render = nullptr;
    // The pictures drawn so far: one shown, one being read by a window, one to draw into.
    std::array<QImage, 3> m_images;
    int m_next = 0;
    std::atomic<bool> m_queued{false};
    std::atomic<bool> m_forced{false};
};

MpvSoftwareHost::MpvSoftwareHost(mpv_handle *mpv) : m_mpv(mpv)
{
    m_thread.setObjectName(QStringLiteral("mpv-render-sw"));
}

QImage MpvSoftwareHost::makeImage(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype stride = (qsizetype(size.width()) * 4 + kAlign - 1) / kAlign * kAlign;
    const qsizetype bytes = stride * size.height();
    // The renderer may write the padding after the last row as well.
    void *pixels = std::aligned_alloc(kAlign, size_t(bytes));
    if (!pixels)
        return {};
    std::memset(pixels, 0, size_t(bytes));
    QImage image(static_cast<uchar *>(pixels), size.width(), size.height(), stride,
                 QImage::Format_RGB32, freeAligned, pixels);
    makeOpaque(image);
    return image;
}

bool MpvSoftwareHost::start()
{
    m_worker = new Worker(this);
    m_thread.start();
    m_worker->moveToThread(&m_thread);
    bool ok = false;
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(m_worker, [&ok, worker] { ok = worker->init(); },
                              Qt::BlockingQueuedConnection);
    if (!ok) {
        QMetaObject::invokeMethod(m_worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
        m_thread.quit();
        m_thread.wait();
        return false;
    }
    return true;
}

MpvSoftwareHost::~MpvSoftwareHost()
{
    if (m_worker) {
        Worker *worker = m_worker;
        QMetaObject::invokeMethod(m_worker, [worker] { worker->shutdown(); },
                                  Qt::BlockingQueuedConnection);
        // Deleted on its own thread's last turn.
        QMetaObject::invokeMethod(m_worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

void MpvSoftwareHost::setVideoSize(int width, int height)
{
    m_videoW.store(width);
    m_videoH.store(height);
}

} // namespace quorlin
