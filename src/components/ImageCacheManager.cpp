/*
 * Answers image requests by address from a memory cache, then a disk cache, then the network, and
 * hands results back through callbacks. A request gets an id and goes as a queued call to a worker
 * on its own thread, which keeps one job per address, so that requests for the same address share
 * a transfer and, at equal size, a decode. Decoding runs in a small thread pool whose results
 * return to the worker; the worker fills the caches and puts images in a mutex-guarded outbox that
 * the manager empties on its own thread. The memory cache is used from both threads and locks
 * itself, while job state has no lock and must stay on the worker's thread.
 */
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
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

using quorlin::ImageFit;
using quorlin::ImageMemoryCache;
using quorlin::imagetiming::Scope;

const char ImageCacheManager::userAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 Chrome/126.0 Safari/537.36";

// ---------------------------------------------------------------------------------------------

QSize quorlin::decodeSizeFor(QSize original, QSize target, ImageFit fit)
{
    // An unknown original or an empty target means no reduction. The sizes below can then be
    // divided without a zero.
    if (original.isEmpty() || target.isEmpty())
        return original;
    const double sx = double(target.width()) / original.width();
    const double sy = double(target.height()) / original.height();
    // Fit takes the smaller ratio and Fill the larger. For a 1000x1500 original and a 300x300
    // target the ratios are 0.3 and 0.2, so Fit decodes 200x300 and Fill 300x450.
    const double scale = fit == ImageFit::Fit ? std::min(sx, sy) : std::max(sx, sy);
    // Images are not enlarged here; a target larger than the original gets the original size.
    if (scale >= 1)
        return original;
    // Rounding up keeps the decode from falling a pixel short. The small subtraction stops
    // floating-point noise, such as 300.00000000000006, from becoming 301, and the lower bound of
    // 1 keeps a very thin image from vanishing.
    return QSize(std::max(1, int(std::ceil(original.width() * scale - 1e-9))),
                 std::max(1, int(std::ceil(original.height() * scale - 1e-9))));
}

ImageMemoryCache::ImageMemoryCache(int maxCount, qint64 maxBytes)
    : m_maxCount(maxCount), m_maxBytes(maxBytes)
{
}

// A hit also counts as a use: the key moves to the front of m_order, which runs from most to least
// recently used. Even a lookup therefore changes the cache and needs the lock.
std::optional<ImageMemoryCache::Entry> ImageMemoryCache::find(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        return std::nullopt;
    // Splicing relinks the list node without copying it, so the iterator stored in the hash node
    // stays valid.
    m_order.splice(m_order.begin(), m_order, it->order);
    return it->entry;
}

// Replaces whatever the key held. The old entry goes first, so an image too large for the whole
// cache leaves the key with no entry at all.
void ImageMemoryCache::insert(const QString &key, const Entry &entry)
{
    // The cost is the size of the decoded pixels, not of the file: 300x450 at four bytes a pixel
    // costs 540,000.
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
    // The node keeps its place in m_order so that find() and insert() can move or erase it without
    // searching the list. List and hash must hold the same keys.
    m_nodes.insert(key, Node{entry, cost, m_order.begin()});
    m_cost += cost;
    trimLocked();
}

// Keeps the better decode when sizes for one address finish out of order: 300x450 (135,000 pixels)
// stays when 200x300 (60,000) arrives. With equal pixel counts the present entry stays too.
void ImageMemoryCache::insertUnlessLarger(const QString &key, const Entry &entry)
{
    {
        // The inner scope releases the lock before insert(), which takes the same one.
        QMutexLocker lock(&m_mutex);
        const auto it = m_nodes.constFind(key);
        if (it != m_nodes.cend()
            && qint64(it->entry.image.width()) * it->entry.image.height()
                   >= qint64(entry.image.width()) * entry.image.height())
            return;
    }
    insert(key, entry);
}

// Drops least recently used entries until both limits hold; the caller must already hold m_mutex.
// With a limit of 100 and costs 40, 30 and 60 from newest to oldest, the total of 130 loses the 60
// and ends at 70.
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

// New limits apply at once, so lowering them evicts entries before this returns.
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

// A decode together with the full size of its source. servesView() needs the latter to tell
// whether a reduced image is enough for another view; a null image means the decode failed.
struct Decoded
{
    QImage image;
    QSize original;
};

// Runs on a decoder thread: decodes `data` straight at the size the view needs.
Decoded decodeImage(const QByteArray &data, QSize target, ImageFit fit)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks the reader for the size before decoding, so the reduction can be part of the decode. A
    // format that can't tell gives an invalid size and is scaled after reading instead.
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
        // `scaled` already has the right proportions, apart from rounding, so the aspect ratio
        // needn't be enforced again.
        if (scaled != full)
            image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The formats the scene graph uploads without another conversion.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    return {image, full};
}

// Whether a cached decode is large enough for a view of `pixelSize` (a pixel of rounding spare).
bool servesView(const ImageMemoryCache::Entry &entry, QSize pixelSize, ImageFit fit)
{
    // A 200x300 decode of a 1000x1500 original serves a 201x301 Fit view, which needs 201x301, but
    // not a 400x600 one. Since `needed` is at most the original size, a full decode serves a view
    // of any size.
    const QSize needed = quorlin::decodeSizeFor(entry.original, pixelSize, fit);
    return entry.image.width() + 1 >= needed.width() && entry.image.height() + 1 >= needed.height();
}

} // namespace

namespace quorlin {

// What the GUI thread hands the loader thread for one request.
struct ImageLoadRequest
{
    quint64 id = 0;
    QString url;
    QSize size;
    ImageFit fit = ImageFit::Fill;
    QString posterHost;
    QString posterReferer;
};

// The loader thread's side: the network manager, the disk cache and every transfer. All of
// its state is touched on its own thread only; decoders hand their results back through
// queued calls, and results reach the GUI thread through the manager's outbox.
class ImageLoadWorker : public QObject
{
    Q_OBJECT
public:
    ImageLoadWorker(ImageCacheManager *manager, QThreadPool *decoders)
        : m_manager(manager), m_decoders(decoders)
    {
    }

    // Runs on the loader thread, not in the constructor, so that the network manager and disk
    // cache belong to the thread that uses them. The disk cache isn't attached to the network
    // manager; start() and storeOnDisk() read and write it directly.
    void init(const QString &diskDirectory, int transferTimeout)
    {
        m_network = new QNetworkAccessManager(this);
        m_network->setTransferTimeout(transferTimeout);
        QDir().mkpath(diskDirectory);
        m_disk = new QNetworkDiskCache(this);
        m_disk->setCacheDirectory(diskDirectory);
        m_disk->setMaximumCacheSize(ImageCacheManager::diskCapacity);
    }

    void setTransferTimeout(int ms)
    {
        if (m_network)
            m_network->setTransferTimeout(ms);
    }

    // Takes the cheapest source that can answer: memory, a job already under way for the address,
    // the disk, then the network. Each path ends in post() for the id unless the request is
    // cancelled or the worker stops.
    void start(const ImageLoadRequest &r)
    {
        if (m_stopped)
            return;
        // Looked up again here because an earlier request may have filled the cache while this one
        // was queued.
        if (const auto entry = m_manager->m_memory.find(r.url); entry && servesView(*entry, r.size, r.fit)) {
            m_manager->post(r.id, entry->image);
            return;
        }
        m_urlOf.insert(r.id, r.url);
        // operator[] creates an empty slot for a new address. The reference points into the hash,
        // so the code below holds the job by its own shared pointer; dataArrived() may remove the
        // entry.
        std::shared_ptr<Job> &slot = m_jobs[r.url];
        const Waiter waiter{r.id, r.size, r.fit};
        if (slot) {
            // Once the bytes are in, another size needs just another decode. Before that, the
            // request waits for the transfer under way.
            if (slot->haveData)
                decodeFor(slot, waiter);
            else
                slot->waiting.push_back(waiter);
            return;
        }
        slot = std::make_shared<Job>();
        const std::shared_ptr<Job> job = slot;
        job->url = r.url;
        job->posterHost = r.posterHost;
        job->posterReferer = r.posterReferer;
        job->waiting.push_back(waiter);
        // 1. The disk cache: whatever it holds is served, whatever its age.
        if (m_disk) {
            std::unique_ptr<QIODevice> dev(m_disk->data(QUrl(r.url)));
            const QByteArray stored = dev ? dev->readAll() : QByteArray();
            if (!stored.isEmpty()) {
                job->stored = true;
                dataArrived(job, stored);
                return;
            }
        }
        // 2. The network, a few transfers at a time (a long queue inside the network manager
        //    makes every transfer slower).
        if (m_activeTransfers < ImageCacheManager::maxConcurrentTransfers)
            send(job);
        else {
            job->queued = true;
            m_queue.push_back(job);
        }
    }

    // Withdraws one request and ends the transfer if it was the last one interested. An id missing
    // from m_urlOf has been answered already, or was never started here.
    void cancel(quint64 id)
    {
        const auto at = m_urlOf.constFind(id);
        if (at == m_urlOf.cend())
            return;
        // Copied before the erase, which destroys the string that `at` refers to.
        const QString url = *at;
        m_urlOf.erase(at);
        const std::shared_ptr<Job> job = m_jobs.value(url);
        if (!job)
            return;
        std::erase_if(job->waiting, [id](const Waiter &w) { return w.id == id; });
        for (Decode &d : job->decodes)
            std::erase(d.ids, id);
        const bool anyone = !job->waiting.empty()
                            || std::any_of(job->decodes.begin(), job->decodes.end(),
                                           [](const Decode &d) { return !d.ids.empty(); });
        if (anyone || job->haveData)
            return; // decodes under way finish (and fill the caches); nothing more to end
        // Nobody waits for this transfer any more.
        if (job->reply) {
            QNetworkReply *reply = job->reply;
            job->reply = nullptr;
            // Disconnected first because abort() emits finished(); transferFinished() would then
            // lower m_activeTransfers a second time.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            --m_activeTransfers;
        }
        if (job->queued)
            std::erase(m_queue, job);
        m_jobs.remove(url);
        // The cancelled transfer may have freed a slot, and no finished() signal will come to hand
        // it on.
        startQueued();
    }

    // Ends every transfer; the answers already received have been written (they were queued
    // ahead of this call). Nothing calls back afterwards.
    void shutdown()
    {
        // From here start() refuses requests and decodeFinished() drops late results.
        m_stopped = true;
        for (const auto &job : std::as_const(m_jobs))
            if (job->reply) {
                job->reply->disconnect(this);
                job->reply->abort();
            }
        m_jobs.clear();
        m_queue.clear();
        m_urlOf.clear();
        // Deleted here, on the thread they live on. Replies still open are children of the network
        // manager and go with it.
        delete m_network;
        m_network = nullptr;
        delete m_disk;
        m_disk = nullptr;
    }

private:
    struct Waiter
    {
        quint64 id;
        QSize size;
        ImageFit fit;
    };
    // One decode of the answer at one size, shared by every request for that size.
    struct Decode
    {
        // Identifies the decode when its result returns. Serials aren't reused for a later job at
        // the same address, so a late result from a removed job can't be taken for a new one.
        quint64 serial;
        QSize size;
        ImageFit fit;
        std::vector<quint64> ids;
    };
    // One address: its transfer (or disk read), then its decodes.
    struct Job
    {
        // A job stays in m_jobs from the first request until its last decode ends, it fails, or
        // its transfer is cancelled. `data` is kept that long so later sizes can be decoded from
        // it.
        QString url;
        QString posterHost, posterReferer;
        std::vector<Waiter> waiting; // until the answer is in
        QNetworkReply *reply = nullptr;
        bool queued = false;
        bool haveData = false;
        bool stored = false; // on disk already (or read from it)
        QByteArray data, contentType;
        std::vector<Decode> decodes;
    };

    void send(const std::shared_ptr<Job> &job)
    {
        QNetworkRequest request{QUrl(job->url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(ImageCacheManager::userAgent));
        // The empty check matters because an empty string is contained in every address.
        if (!job->posterHost.isEmpty() && job->url.contains(job->posterHost, Qt::CaseSensitive))
            request.setRawHeader("Referer", job->posterReferer.toUtf8());
        // The disk cache was asked before this transfer and the network manager has no cache
        // of its own, so the request keeps the default load control: AlwaysNetwork would add
        // "Cache-Control: no-cache" and "Pragma: no-cache" and make every cache on the way
        // revalidate.
        QNetworkReply *reply = m_network->get(request);
        job->reply = reply;
        ++m_activeTransfers;
        m_manager->m_networkRequests.fetch_add(1);
        const QString url = job->url;
        // Captures the address and reply, not the job: the job may be gone or replaced by then,
        // which transferFinished() checks.
        connect(reply, &QNetworkReply::finished, this, [this, url, reply] { transferFinished(url, reply); });
    }

    // Runs once for each reply that wasn't cancelled, and gives its slot back whatever the
    // outcome. An error, a status outside 200 to 299 or an empty body fails all the requests of
    // the job.
    void transferFinished(const QString &url, QNetworkReply *reply)
    {
        reply->deleteLater();
        --m_activeTransfers;
        const std::shared_ptr<Job> job = m_jobs.value(url);
        if (job && job->reply == reply) {
            job->reply = nullptr;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
            job->contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            const QByteArray body = ok ? reply->readAll() : QByteArray();
            if (body.isEmpty())
                fail(job);
            else
                dataArrived(job, body);
        }
        startQueued();
    }

    void startQueued()
    {
        while (m_activeTransfers < ImageCacheManager::maxConcurrentTransfers && !m_queue.empty()) {
            const std::shared_ptr<Job> job = m_queue.front();
            m_queue.pop_front();
            job->queued = false;
            send(job);
        }
    }

    // Turns the waiting requests into decodes, for bytes from disk and network alike. haveData is
    // set first, so requests that come later go straight to decodeFor().
    void dataArrived(const std::shared_ptr<Job> &job, const QByteArray &data)
    {
        job->data = data;
        job->haveData = true;
        const std::vector<Waiter> waiting = std::move(job->waiting);
        job->waiting.clear();
        for (const Waiter &w : waiting)
            decodeFor(job, w);
        // With no decode started, no decodeFinished() would come to remove the job.
        if (job->decodes.empty())
            m_jobs.remove(job->url);
    }

    // Two requests for 200x300 Fill share one decode; a third for 400x600 starts a second from the
    // same bytes.
    void decodeFor(const std::shared_ptr<Job> &job, const Waiter &w)
    {
        for (Decode &d : job->decodes)
            if (d.size == w.size && d.fit == w.fit) {
                d.ids.push_back(w.id);
                return;
            }
        const quint64 serial = ++m_decodeSerial;
        job->decodes.push_back({serial, w.size, w.fit, {w.id}});
        const QString url = job->url;
        const QByteArray data = job->data;
        const QSize size = w.size;
        const ImageFit fit = w.fit;
        // The task works on its own copies because the job may be touched on the loader thread
        // only. It uses `this` just to post the result, and the manager's destructor waits for the
        // pool before deleting the worker.
        m_decoders->start([this, url, serial, data, size, fit] {
            Decoded decoded = decodeImage(data, size, fit);
            QMetaObject::invokeMethod(this, [this, url, serial, decoded = std::move(decoded)] {
                decodeFinished(url, serial, decoded);
            }, Qt::QueuedConnection);
        });
    }

    void decodeFinished(const QString &url, quint64 serial, const Decoded &decoded)
    {
        if (m_stopped)
            return;
        const std::shared_ptr<Job> job = m_jobs.value(url);
        if (!job)
            return;
        const auto d = std::find_if(job->decodes.begin(), job->decodes.end(),
                                    [serial](const Decode &x) { return x.serial == serial; });
        if (d == job->decodes.end())
            return;
        // Moved out before the erase, which destroys the decode that holds them.
        const std::vector<quint64> ids = std::move(d->ids);
        job->decodes.erase(d);
        if (decoded.image.isNull()) {
            // The answer is no image: every request for it fails, nothing is kept.
            for (const Decode &other : job->decodes)
                deliver(other.ids, QImage());
            deliver(ids, QImage());
            m_jobs.remove(url);
            return;
        }
        // Cached before delivery, so a view that asks again on getting its result can find the
        // image. Decodes whose requests were all cancelled still fill the cache.
        m_manager->m_memory.insertUnlessLarger(url, {decoded.image, decoded.original});
        deliver(ids, decoded.image);
        // Written after the first successful decode, so bytes from the network that aren't an
        // image don't reach the disk cache.
        if (!job->stored) {
            job->stored = true;
            storeOnDisk(*job);
        }
        if (job->decodes.empty())
            m_jobs.remove(url);
    }

    // Answers each request of the job with a null image. Removing the job lets a later request for
    // the address try afresh.
    void fail(const std::shared_ptr<Job> &job)
    {
        std::vector<quint64> ids;
        for (const Waiter &w : job->waiting)
            ids.push_back(w.id);
        for (const Decode &d : job->decodes)
            ids.insert(ids.end(), d.ids.begin(), d.ids.end());
        m_jobs.remove(job->url);
        deliver(ids, QImage());
    }

    void deliver(const std::vector<quint64> &ids, const QImage &image)
    {
        for (quint64 id : ids) {
            // Forgotten once answered, so a cancel() that arrives late finds nothing to do.
            m_urlOf.remove(id);
            m_manager->post(id, image);
        }
    }

    void storeOnDisk(const Job &job)
    {
        if (!m_disk)
            return;
        QNetworkCacheMetaData meta;
        meta.setUrl(QUrl(job.url));
        meta.setSaveToDisk(true);
        QNetworkCacheMetaData::RawHeaderList headers;
        if (!job.contentType.isEmpty())
            headers.append({"Content-Type", job.contentType});
        headers.append({"Content-Length", QByteArray::number(job.data.size())});
        meta.setRawHeaders(headers);
        // prepare() may give no device; the image is then just not kept on disk. After insert()
        // the device belongs to the cache and must not be deleted here.
        if (QIODevice *dev = m_disk->prepare(meta)) {
            dev->write(job.data);
            m_disk->insert(dev);
        }
    }

    ImageCacheManager *m_manager;
    QThreadPool *m_decoders;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkDiskCache *m_disk = nullptr;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    QHash<quint64, QString> m_urlOf; // request → address, while it waits
    std::deque<std::shared_ptr<Job>> m_queue; // waiting for a free transfer slot
    int m_activeTransfers = 0;
    quint64 m_decodeSerial = 0;
    bool m_stopped = false;
};

// One load() waiting for its callback.
class ImageLoadWait : public QObject
{
    Q_OBJECT
public:
    // Set before done() is emitted, since the coroutine resumed by that signal reads it.
    QImage image;
signals:
    void done();
};

} // namespace quorlin

using quorlin::ImageLoadRequest;
using quorlin::ImageLoadWorker;

// Starts the loader thread and queues init() as its first call, so later requests find the network
// and disk cache ready. The pool gets half the ideal thread count, kept within 1 to 4: 1 thread
// for 2 cores, 3 for 6 and 4 for 16.
ImageCacheManager::ImageCacheManager(const QString &diskCacheDirectory, QObject *parent)
    : QObject(parent),
      m_memory(defaultMaxCount, defaultMaxBytes),
      m_diskDirectory(diskCacheDirectory.isEmpty() ? standardDiskCacheDirectory() : diskCacheDirectory),
      m_posterHost(QString::fromUtf8(quorlin::build::posterImageHost)),
      m_posterReferer(QString::fromUtf8(quorlin::build::posterReferer))
{
    // A few decoders are enough to keep up with the network and leave the GUI thread its core.
    m_decodePool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    m_thread.setObjectName(QStringLiteral("ImageLoader"));
    // Created without a parent, because an object with a parent can't be moved to another thread;
    // the destructor deletes it.
    m_worker = new ImageLoadWorker(this, &m_decodePool);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    const QString dir = m_diskDirectory;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, dir] { w->init(dir, transferTimeoutMs); },
                              Qt::QueuedConnection);
}

// The order matters: the worker stops first, then its thread, then the decoders, and the worker is
// deleted last because running decodes still hold its pointer. Callbacks still pending are dropped
// without being called. It must not run on the loader thread, where the blocking call would wait
// for itself.
ImageCacheManager::~ImageCacheManager()
{
    // Everything queued for the loader thread (disk writes included) runs before it stops.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Decodes still queued are dropped; running ones finish and post to the stopped thread.
    m_decodePool.clear();
    m_decodePool.waitForDone();
    delete m_worker;
    m_pending.clear();
}

namespace {
QString &sharedDirectoryOverride()
{
    static QString dir;
    return dir;
}
} // namespace

// Read when shared() creates a manager, so it must be set before the first use; a manager that
// already exists keeps its directory.
void ImageCacheManager::setSharedDiskCacheDirectory(const QString &dir)
{
    sharedDirectoryOverride() = dir;
}

ImageCacheManager *ImageCacheManager::shared()
{
    // The application owns the manager. QPointer turns null when it is deleted, so no stale
    // pointer is handed out.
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

// Accepts well-formed http and https addresses with a host. A local file path or a bare name gives
// false, and request() then answers with a null image.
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
    QMetaObject::invokeMethod(m_worker, [w = m_worker, ms] { w->setTransferTimeout(ms); }, Qt::QueuedConnection);
}

// Answers at once from memory, without disk or network. A decode too small for the view counts as
// a miss, though the lookup still marks it as recently used.
QImage ImageCacheManager::cachedImage(const QString &urlString, QSize pixelSize, ImageFit fit)
{
    if (urlString.isEmpty())
        return {};
    const auto entry = m_memory.find(urlString);
    if (!entry || !servesView(*entry, pixelSize, fit))
        return {};
    return entry->image;
}

// The callback doesn't run inside this call, even for an address that can't be loaded: results go
// through post() and a queued event. Callers can therefore store the id first.
quint64 ImageCacheManager::request(const QString &urlString, QSize pixelSize, ImageFit fit, Done done)
{
    const Scope timing(Scope::Gui);
    const quint64 id = ++m_nextId;
    m_pending.insert(id, std::move(done));
    if (!isLoadable(urlString)) {
        post(id, QImage());
        return id;
    }
    ImageLoadRequest r{id, urlString, pixelSize, fit, m_posterHost, m_posterReferer};
    QMetaObject::invokeMethod(m_worker, [w = m_worker, r = std::move(r)] { w->start(r); }, Qt::QueuedConnection);
    return id;
}

// Removing the callback is what guarantees it won't run, even if the result is already in the
// outbox. The call to the worker just saves needless work.
void ImageCacheManager::cancel(quint64 requestId)
{
    if (!m_pending.remove(requestId))
        return;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, requestId] { w->cancel(requestId); }, Qt::QueuedConnection);
}

// Called from the loader thread and, for refused addresses, from request(), hence the lock.
void ImageCacheManager::post(quint64 requestId, QImage image)
{
    bool first;
    {
        QMutexLocker lock(&m_outboxMutex);
        // Only the result that finds the outbox empty schedules a drain; five results before the
        // next turn cost one event. drainResults() empties the outbox completely, so the next
        // result schedules again.
        first = m_outbox.empty();
        m_outbox.push_back({requestId, std::move(image)});
    }
    // One event carries every result that finishes before the GUI thread gets to it.
    if (first)
        QMetaObject::invokeMethod(this, &ImageCacheManager::drainResults, Qt::QueuedConnection);
}

void ImageCacheManager::drainResults()
{
    const Scope timing(Scope::Gui);
    std::vector<Finished> ready;
    {
        QMutexLocker lock(&m_outboxMutex);
        // Taken in one swap so the callbacks run without the lock; one that calls request() may
        // get to post(), which needs it.
        ready.swap(m_outbox);
    }
    for (Finished &f : ready) {
        // Taken one at a time, so a callback can still cancel a later result in this batch. A
        // cancelled id yields an empty function and is skipped.
        Done done = m_pending.take(f.id);
        if (done)
            done(std::move(f.image));
    }
}

// The awaitable form of request(). The address is taken by value because the coroutine may outlive
// the caller's string.
QCoro::Task<QImage> ImageCacheManager::load(QString urlString, QSize pixelSize, ImageFit fit)
{
    if (!isLoadable(urlString))
        co_return QImage();
    if (QImage hit = cachedImage(urlString, pixelSize, fit); !hit.isNull())
        co_return hit;
    // Shared by the coroutine and the callback, so it lives until both are finished with it.
    auto wait = std::make_shared<quorlin::ImageLoadWait>();
    request(urlString, pixelSize, fit, [wait](QImage image) {
        wait->image = std::move(image);
        emit wait->done();
    });
    // done() can't be missed: the callback comes from a later event, after this has begun to
    // listen.
    co_await qCoro(wait.get(), &quorlin::ImageLoadWait::done);
    co_return wait->image;
}

#include "ImageCacheManager.moc"
