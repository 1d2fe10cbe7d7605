#include "ImageCacheManager.h"

#include "BuildConfig.h"
#include "ImageTiming.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

using quorlin::ImageFit;
using quorlin::ImageMemoryCache;
using quorlin::imagetiming::Scope;

const char ImageCacheManager::userAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 Chrome/126.0 Safari/537.36";

// ---------------------------------------------------------------------------------------------

QSize quorlin::decodeSizeFor(QSize original, QSize target, ImageFit fit)
{
    if (original.isEmpty() || target.isEmpty())
        return original;
    const double sx = double(target.width()) / original.width();
    const double sy = double(target.height()) / original.height();
    const double scale = fit == ImageFit::Fit ? std::min(sx, sy) : std::max(sx, sy);
    if (scale >= 1)
        return original;
    return QSize(std::max(1, int(std::ceil(original.width() * scale - 1e-9))),
                 std::max(1, int(std::ceil(original.height() * scale - 1e-9))));
}

ImageMemoryCache::ImageMemoryCache(int maxCount, qint64 maxBytes)
    : m_maxCount(maxCount), m_maxBytes(maxBytes)
{
}

std::optional<ImageMemoryCache::Entry> ImageMemoryCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return std::nullopt;
    m_order.splice(m_order.begin(), m_order, it->order);
    return it->entry;
}

void ImageMemoryCache::insert(const QString &key, const Entry &entry)
{
    const qint64 cost = entry.image.sizeInBytes();
    QMutexLocker lock(&m_mutex);
    auto it = m_nodes.find(key);
    if (it != m_nodes.end()) {
        m_cost -= it->cost;
        m_order.erase(it->order);
        m_nodes.erase(it);
    }
    if (cost > m_maxBytes || m_maxCount < 1)
        return;
    m_order.push_front(key);
    m_nodes.insert(key, Node{entry, cost, m_order.begin()});
    m_cost += cost;
    trimLocked();
}

void ImageMemoryCache::trimLocked()
{
    while (!m_order.empty() && (m_nodes.size() > m_maxCount || m_cost > m_maxBytes)) {
        auto it = m_nodes.find(m_order.back());
        m_cost -= it->cost;
        m_nodes.erase(it);
        m_order.pop_back();
    }
}

void ImageMemoryCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_nodes.clear();
    m_order.clear();
    m_cost = 0;
}

void ImageMemoryCache::setLimits(int maxCount, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxCount = maxCount;
    m_maxBytes = maxBytes;
    trimLocked();
}

int ImageMemoryCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_nodes.size());
}

qint64 ImageMemoryCache::cost() const
{
    QMutexLocker lock(&m_mutex);
    return m_cost;
}

int ImageMemoryCache::maxCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxCount;
}

qint64 ImageMemoryCache::maxBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct Decoded
{
    QImage image;
    QSize original;
};

// Runs on a worker thread: decodes `data` straight at the size the view needs.
Decoded decodeImage(QByteArray data, QSize target, ImageFit fit)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (original.isValid() && !target.isEmpty()) {
        const QSize scaled = quorlin::decodeSizeFor(original, target, fit);
        if (scaled != original)
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    QSize full = original.isValid() ? original : image.size();
    if (!original.isValid() && !target.isEmpty()) {
        const QSize scaled = quorlin::decodeSizeFor(full, target, fit);
        if (scaled != full)
            image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The formats the scene graph uploads without another conversion.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    return {image, full};
}

// Runs on the disk thread: the stored answer for the address, or nothing.
QByteArray readFromDisk(QNetworkDiskCache *const *disk, QUrl url)
{
    if (!*disk)
        return {};
    std::unique_ptr<QIODevice> dev((*disk)->data(url));
    return dev ? dev->readAll() : QByteArray();
}

} // namespace

// A place in the queue of transfers waiting for a free slot.
class quorlin::ImageFetchTicket : public QObject
{
    Q_OBJECT
signals:
    void go();
};

// One transfer of one address, shared by every load that asks for it while it runs.
class quorlin::ImageFetchJob : public QObject
{
    Q_OBJECT
public:
    ImageCacheManager::FetchResult result;
    QByteArray contentType;
    bool done = false;
    bool stored = false;
signals:
    void finished();
};

ImageCacheManager::ImageCacheManager(const QString &diskCacheDirectory, QObject *parent)
    : QObject(parent),
      m_memory(defaultMaxCount, defaultMaxBytes),
      m_network(new QNetworkAccessManager(this)),
      m_diskDirectory(diskCacheDirectory.isEmpty() ? standardDiskCacheDirectory() : diskCacheDirectory),
      m_posterHost(QString::fromUtf8(quorlin::build::posterImageHost)),
      m_posterReferer(QString::fromUtf8(quorlin::build::posterReferer))
{
    m_network->setTransferTimeout(transferTimeoutMs);
    m_diskPool.setMaxThreadCount(1);
    m_diskPool.setExpiryTimeout(-1);
    // A few decoders are enough to keep up with the network and leave the GUI thread its core.
    m_decodePool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    // The disk cache lives on the disk thread: created, used and deleted there only.
    const QString dir = m_diskDirectory;
    QNetworkDiskCache **slot = &m_disk;
    m_diskPool.start([slot, dir] {
        QDir().mkpath(dir);
        auto *disk = new QNetworkDiskCache;
        disk->setCacheDirectory(dir);
        disk->setMaximumCacheSize(diskCapacity);
        *slot = disk;
    });
}

ImageCacheManager::~ImageCacheManager()
{
    QNetworkDiskCache *disk = nullptr;
    m_diskPool.waitForDone();
    disk = m_disk;
    m_diskPool.start([disk] { delete disk; });
    m_diskPool.waitForDone();
    m_decodePool.waitForDone();
}

namespace {
QString &sharedDirectoryOverride()
{
    static QString dir;
    return dir;
}
} // namespace

void ImageCacheManager::setSharedDiskCacheDirectory(const QString &dir)
{
    sharedDirectoryOverride() = dir;
}

ImageCacheManager *ImageCacheManager::shared()
{
    static QPointer<ImageCacheManager> instance;
    if (!instance)
        instance = new ImageCacheManager(sharedDirectoryOverride(), QCoreApplication::instance());
    return instance;
}

QString ImageCacheManager::standardDiskCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Quorlin/images");
}

bool ImageCacheManager::isLoadable(const QString &urlString)
{
    if (urlString.isEmpty())
        return false;
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void ImageCacheManager::setTransferTimeout(int ms)
{
    m_network->setTransferTimeout(ms);
}

QImage ImageCacheManager::cachedImage(const QString &urlString, QSize pixelSize, ImageFit fit)
{
    if (urlString.isEmpty())
        return {};
    const auto entry = m_memory.find(urlString);
    if (!entry)
        return {};
    const QSize needed = quorlin::decodeSizeFor(entry->original, pixelSize, fit);
    if (entry->image.width() + 1 >= needed.width() && entry->image.height() + 1 >= needed.height())
        return entry->image;
    return {};
}

QCoro::Task<QImage> ImageCacheManager::load(QString urlString, QSize pixelSize, ImageFit fit)
{
    if (!isLoadable(urlString))
        co_return QImage();
    if (QImage hit = cachedImage(urlString, pixelSize, fit); !hit.isNull())
        co_return hit;

    QPointer<ImageCacheManager> self(this);
    std::shared_ptr<Fetch> job = m_fetches.value(urlString);
    if (!job) {
        job = std::make_shared<Fetch>();
        m_fetches.insert(urlString, job);
        runFetch(self, urlString, job);
    }
    if (!job->done)
        co_await qCoro(job.get(), &Fetch::finished);
    if (!self || !job->result.ok)
        co_return QImage();

    QFuture<Decoded> decoding = QtConcurrent::run(&m_decodePool, decodeImage, job->result.data, pixelSize, fit);
    const Decoded decoded = co_await decoding;
    const Scope timing(Scope::Gui);
    if (!self)
        co_return decoded.image;
    if (decoded.image.isNull())
        co_return QImage();

    if (!job->result.fromDisk && !job->stored) {
        job->stored = true;
        storeOnDisk(urlString, job->result.data, job->contentType);
    }
    // Keep the larger of what is cached and what was just decoded.
    const auto existing = m_memory.find(urlString);
    if (!existing || qint64(existing->image.width()) * existing->image.height()
                         < qint64(decoded.image.width()) * decoded.image.height())
        m_memory.insert(urlString, {decoded.image, decoded.original});
    co_return decoded.image;
}

QCoro::Task<void> ImageCacheManager::runFetch(QPointer<ImageCacheManager> self, QString urlString,
                                              std::shared_ptr<Fetch> job)
{
    // 1. The disk cache: whatever it holds is served, whatever its age. An answer still on
    //    its way to the disk is served from the write queue (reads go ahead of writes).
    const QUrl url(urlString);
    if (const auto pending = self->m_pendingWrites.constFind(urlString); pending != self->m_pendingWrites.cend()) {
        self->finishFetch(urlString, job, {*pending, true, true});
        co_return;
    }
    // Reads go ahead of queued writes on the disk thread.
    QNetworkDiskCache *const *disk = &self->m_disk;
    QFuture<QByteArray> diskRead = QtConcurrent::task([disk, url] { return readFromDisk(disk, url); })
                                       .onThreadPool(self->m_diskPool)
                                       .withPriority(1)
                                       .spawn();
    QByteArray onDisk = co_await diskRead;
    if (!self)
        co_return;
    if (!onDisk.isEmpty()) {
        const Scope timing(Scope::Gui);
        self->finishFetch(urlString, job, {onDisk, true, true});
        co_return;
    }

    // 2. The network, a few transfers at a time (a long queue inside the network manager
    //    makes every transfer slower), with the image session's own headers and no cache of Qt's.
    if (self->m_activeTransfers >= maxConcurrentTransfers) {
        auto ticket = std::make_shared<quorlin::ImageFetchTicket>();
        self->m_waitingTransfers.push_back(ticket);
        co_await qCoro(ticket.get(), &quorlin::ImageFetchTicket::go);
        if (!self)
            co_return;
    }
    ++self->m_activeTransfers;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    const QString host = self->m_posterHost;
    if (!host.isEmpty() && urlString.contains(host, Qt::CaseSensitive))
        request.setRawHeader("Referer", self->m_posterReferer.toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = self->m_network->get(request);
    ++self->m_networkRequests;
    QPointer<QNetworkReply> guard(reply);
    co_await reply;
    const Scope timing(Scope::Gui);
    if (!self) {
        if (guard)
            guard->deleteLater();
        co_return;
    }
    self->releaseTransfer();
    if (!guard)
        co_return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    job->contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QByteArray body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    self->finishFetch(urlString, job, {body, false, ok && !body.isEmpty()});
}

void ImageCacheManager::releaseTransfer()
{
    --m_activeTransfers;
    if (!m_waitingTransfers.empty()) {
        std::shared_ptr<quorlin::ImageFetchTicket> next = m_waitingTransfers.front();
        m_waitingTransfers.pop_front();
        emit next->go();
    }
}

void ImageCacheManager::finishFetch(const QString &urlString, const std::shared_ptr<Fetch> &job,
                                    FetchResult result)
{
    job->result = std::move(result);
    job->done = true;
    if (m_fetches.value(urlString) == job)
        m_fetches.remove(urlString);
    emit job->finished();
}

void ImageCacheManager::storeOnDisk(const QString &urlString, const QByteArray &data,
                                    const QByteArray &contentType)
{
    QNetworkDiskCache **disk = &m_disk;
    const QUrl url(urlString);
    m_pendingWrites.insert(urlString, data);
    QPointer<ImageCacheManager> self(this);
    m_diskPool.start([disk, url, data, contentType, self, urlString] {
        auto written = qScopeGuard([self, urlString] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, urlString] {
                if (self)
                    self->m_pendingWrites.remove(urlString);
            }, Qt::QueuedConnection);
        });
        if (!*disk)
            return;
        QNetworkCacheMetaData meta;
        meta.setUrl(url);
        meta.setSaveToDisk(true);
        QNetworkCacheMetaData::RawHeaderList headers;
        if (!contentType.isEmpty())
            headers.append({"Content-Type", contentType});
        headers.append({"Content-Length", QByteArray::number(data.size())});
        meta.setRawHeaders(headers);
        if (QIODevice *dev = (*disk)->prepare(meta)) {
            dev->write(data);
            (*disk)->insert(dev);
        }
    });
}

#include "ImageCacheManager.moc"
