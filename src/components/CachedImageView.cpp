#include "CachedImageView.h"

#include "ImageBlur.h"
#include "ImageCacheManager.h"
#include "ImageTiming.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <deque>

using quorlin::ImageFit;
using quorlin::imagetiming::Scope;

// Finished loads waiting to be shown (GUI thread only). Showing an image costs GUI-thread
// time (the view's bindings, the fade), and a screenful of loads tends to finish within one
// turn of the event loop; so each turn shows results for at most `budgetNs`, then lets the
// loop run (timers, input, the next frame) before it shows the rest. Every image shown also
// becomes a texture that the render thread uploads in the next frame, and the GUI thread
// waits for that frame at its next synchronisation; so once `uploadBudgetBytes` of new
// images are shown, the rest wait until a frame has been drawn.
class CachedImageDelivery : public QObject
{
public:
    static constexpr qint64 budgetNs = 3'000'000;
    static constexpr qint64 uploadBudgetBytes = 1024 * 1024;
    static constexpr int frameWaitMs = 100; // a window that draws no frame (hidden) waits no longer

    static CachedImageDelivery &instance()
    {
        static auto *queue = new CachedImageDelivery(QCoreApplication::instance());
        return *queue;
    }

    void push(CachedImageView *view, quint64 generation, QImage image, QString url)
    {
        m_items.push_back({QPointer<CachedImageView>(view), generation, std::move(image), std::move(url)});
        if (!m_timer.isActive())
            m_timer.start(0);
    }

private:
    explicit CachedImageDelivery(QObject *parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &CachedImageDelivery::drain);
    }

    void drain()
    {
        const Scope timing(Scope::Gui);
        QObject::disconnect(m_frameWait);
        QElapsedTimer spent;
        spent.start();
        qint64 uploads = 0;
        QQuickWindow *window = nullptr;
        while (!m_items.empty()) {
            Item item = std::move(m_items.front());
            m_items.pop_front();
            if (item.view && item.view->deliver(item.generation, item.image, item.url)) {
                uploads += item.image.sizeInBytes();
                window = item.view->window();
            }
            if (m_items.empty())
                return;
            if (uploads >= uploadBudgetBytes && window) {
                // Next turn: after the frame that uploads these (or a while, if none comes).
                m_frameWait = connect(window, &QQuickWindow::frameSwapped, this, [this] { m_timer.start(0); },
                                      Qt::QueuedConnection);
                m_timer.start(frameWaitMs);
                return;
            }
            if (spent.nsecsElapsed() >= budgetNs)
                break;
        }
        m_timer.start(0);
    }

    struct Item
    {
        QPointer<CachedImageView> view;
        quint64 generation;
        QImage image;
        QString url;
    };
    std::deque<Item> m_items;
    QTimer m_timer;
    QMetaObject::Connection m_frameWait;
};

CachedImageView::CachedImageView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CachedImageView::refresh);
}

CachedImageView::~CachedImageView()
{
    cancelLoad();
}

void CachedImageView::setUrlString(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlStringChanged();
    if (isComponentComplete())
        refresh();
}

void CachedImageView::setContentMode(int mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit contentModeChanged();
    m_imageDirty = true;
    update();
    if (isComponentComplete())
        refresh();
}

void CachedImageView::setBlurRadius(qreal radius)
{
    if (qFuzzyCompare(m_blur + 1, radius + 1))
        return;
    m_blur = radius;
    emit blurRadiusChanged();
    if (isComponentComplete())
        refresh();
}

void CachedImageView::componentComplete()
{
    QQuickItem::componentComplete();
    refresh();
}

void CachedImageView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
        if (!isComponentComplete())
            return;
        // A first size loads at once (a cached image then shows on the first frame); a view
        // already showing its image waits for the resizing to settle before decoding anew.
        if (hasImage() && m_shownUrl == m_url)
            scheduleRefresh(150);
        else
            refresh();
    }
}

void CachedImageView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window && isComponentComplete())
        scheduleRefresh(0);
}

QSize CachedImageView::pixelSize() const
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
}

void CachedImageView::scheduleRefresh(int delayMs)
{
    m_refreshTimer.start(delayMs);
}

// Brings the shown image in line with the address and the size: at once from the memory
// cache when it can, else through a load (the old image stays meanwhile).
void CachedImageView::refresh()
{
    const Scope timing(Scope::Gui);
    m_refreshTimer.stop();
    if (m_url.isEmpty()) {
        ++m_generation;
        cancelLoad();
        m_requestedUrl.clear();
        m_requested = QSize();
        setLoading(false);
        setImage(QImage(), QString());
        return;
    }
    const QSize size = pixelSize();
    if (size.isEmpty())
        return; // not laid out yet; the size change brings us back
    const ImageFit fit = m_mode == 0 ? ImageFit::Fit : ImageFit::Fill;
    const bool sameTarget = m_requestedUrl == m_url && m_requestedMode == m_mode
                            && qFuzzyCompare(m_requestedBlur + 1, m_blur + 1) && m_requested.isValid()
                            && m_requested.width() >= size.width() && m_requested.height() >= size.height();
    if (sameTarget)
        return; // already shown, or already loading, at this size or larger
    ImageCacheManager *manager = ImageCacheManager::shared();
    const QImage hit = manager->cachedImage(m_url, size, fit);
    ++m_generation;
    m_requestedUrl = m_url;
    m_requestedMode = m_mode;
    m_requestedBlur = m_blur;
    m_requested = size;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (!hit.isNull() && m_blur <= 0) {
        cancelLoad();
        setLoading(false);
        setImage(hit, m_url);
        return;
    }
    if (!hit.isNull()) {
        cancelLoad();
        setLoading(true);
        blurThenShow(QPointer<CachedImageView>(this), m_generation, hit, m_url, m_blur * dpr);
        return;
    }
    if (!ImageCacheManager::isLoadable(m_url)) {
        cancelLoad();
        setLoading(false);
        setImage(QImage(), QString());
        return;
    }
    if (!window()) {
        // Not on screen yet: the load starts when the item enters a window.
        cancelLoad();
        m_requestedUrl.clear();
        m_requested = QSize();
        return;
    }
    setLoading(true);
    startLoad(m_url, size, m_mode, m_blur * dpr);
}

void CachedImageView::startLoad(const QString &url, QSize size, int mode, qreal blur)
{
    // The new request goes out before the old one is dropped, so a transfer both want goes on.
    ImageCacheManager *loader = ImageCacheManager::shared();
    const QPointer<CachedImageView> self(this);
    const quint64 generation = m_generation;
    const quint64 id = loader->request(url, size, mode == 0 ? ImageFit::Fit : ImageFit::Fill,
                                       [self, generation, url, blur](QImage image) {
        if (self)
            self->loaded(generation, std::move(image), url, blur);
    });
    cancelLoad();
    m_loader = loader;
    m_loadId = id;
}

void CachedImageView::cancelLoad()
{
    if (m_loadId && m_loader)
        m_loader->cancel(m_loadId);
    m_loadId = 0;
    m_loader.clear();
}

void CachedImageView::loaded(quint64 generation, QImage image, QString url, qreal blur)
{
    if (m_generation != generation)
        return;
    m_loadId = 0;
    m_loader.clear();
    if (!image.isNull() && blur > 0)
        blurThenShow(QPointer<CachedImageView>(this), generation, std::move(image), std::move(url), blur);
    else
        CachedImageDelivery::instance().push(this, generation, std::move(image), std::move(url));
}

QCoro::Task<void> CachedImageView::blurThenShow(QPointer<CachedImageView> self, quint64 generation,
                                               QImage image, QString url, qreal blur)
{
    QFuture<QImage> blurring = QtConcurrent::run(quorlin::blurredImage, image, blur);
    image = co_await blurring;
    const Scope timing(Scope::Gui);
    if (!self || self->m_generation != generation)
        co_return;
    CachedImageDelivery::instance().push(self, generation, std::move(image), std::move(url));
}

bool CachedImageView::deliver(quint64 generation, const QImage &image, const QString &url)
{
    if (m_generation != generation)
        return false; // superseded while it waited
    setLoading(false);
    if (image.isNull() && m_shownUrl == url)
        return false; // a larger decode failed: keep the one already shown
    setImage(image, image.isNull() ? QString() : url);
    return !image.isNull();
}

void CachedImageView::setImage(const QImage &image, const QString &url)
{
    const Scope timing(Scope::Gui);
    if (image.cacheKey() == m_image.cacheKey() && url == m_shownUrl)
        return;
    m_image = image;
    m_shownUrl = url;
    m_imageDirty = true;
    update();
    emit imageChanged();
}

void CachedImageView::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QSGNode *CachedImageView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const Scope timing(Scope::Sync);
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_imageDirty = true;
    }
    if (m_imageDirty) {
        node->setTexture(window()->createTextureFromImage(m_image, QQuickWindow::TextureCanUseAtlas));
        m_imageDirty = false;
    }
    const QSizeF img = m_image.size();
    const QRectF box = boundingRect();
    if (m_mode == 0) {
        // Fit: the whole image, centred, the rest left to the background.
        QSizeF s = img;
        s.scale(box.size(), Qt::KeepAspectRatio);
        node->setRect(QRectF(box.x() + (box.width() - s.width()) / 2,
                             box.y() + (box.height() - s.height()) / 2, s.width(), s.height()));
        node->setSourceRect(QRectF(QPointF(0, 0), img));
    } else {
        // Fill: the image covers the area; what overflows is cut from the source.
        QSizeF s = box.size();
        s.scale(img, Qt::KeepAspectRatio);
        node->setRect(box);
        node->setSourceRect(QRectF((img.width() - s.width()) / 2, (img.height() - s.height()) / 2,
                                   s.width(), s.height()));
    }
    return node;
}
