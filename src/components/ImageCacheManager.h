#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace quorlin {

class ImageLoadWorker;

// How an image is scaled into its view: wholly visible, or covering the view and cropped.
enum class ImageFit { Fit = 0, Fill = 1 };

// The pixel size at which an image of `original` pixels is decoded for a view of `target`
// pixels: scaled down (never up) to fit into, or to cover, the target, keeping its aspect.
QSize decodeSizeFor(QSize original, QSize target, ImageFit fit);

// Decoded images by address, bounded by a count and by their decoded bytes; the least
// recently used go first. Safe from any thread.
class ImageMemoryCache
{
public:
    ImageMemoryCache(int maxCount, qint64 maxBytes);

    struct Entry
    {
        QImage image;
        QSize original; // the pixel size of the encoded image
    };
    // The entry for the address, if any (and marks it as recently used).
    std::optional<Entry> find(const QString &key);
    // Stores (or replaces) the entry; an image larger than the whole budget is not kept.
    void insert(const QString &key, const Entry &entry);
    // Stores the entry unless the one already held has at least as many pixels.
    void insertUnlessLarger(const QString &key, const Entry &entry);
    void clear();
    void setLimits(int maxCount, qint64 maxBytes);

    int count() const;
    qint64 cost() const;
    int maxCount() const;
    qint64 maxBytes() const;

private:
    void trimLocked();
    struct Node
    {
        Entry entry;
        qint64 cost;
        std::list<QString>::iterator order;
    };
    mutable QMutex m_mutex;
    QHash<QString, Node> m_nodes;
    std::list<QString> m_order; // front: most recently used
    qint64 m_cost = 0;
    int m_maxCount;
    qint64 m_maxBytes;
};

} // namespace quorlin

// The shared loader of remote images (posters, backdrops, banners).
//
// An image comes from, in this order: the memory cache (decoded images, 300 of them and at
// most 180 MiB of decoded pixels), the disk cache (answers that decoded into an image,
// served whatever their age), the network. Image traffic has a session of its own: a
// desktop-browser User-Agent, a Referer for addresses that contain the poster image host,
// never a bearer token, and a 15-second idle time-out. Only http and https addresses load.
// Every failure gives a null image; none is remembered.
//
// The transfers and the disk cache run on a loader thread of their own, decoding and scaling
// on a few decoder threads at the size the image is shown; the GUI thread only hands requests
// over and receives decoded images, all that finished together in one event. Concurrent
// requests for one address share one transfer, and one decode per size. A cancelled request
// never calls back; a transfer no request waits for any more is ended.
//
// Lives on the GUI thread; `shared()` is the program's one instance, tests may build their own.
// Destroying it ends the transfers under way (their requests never call back) after the
// answers already received are written to the disk.
class ImageCacheManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultMaxCount = 300;
    static constexpr qint64 defaultMaxBytes = 180LL * 1024 * 1024;
    static constexpr qint64 diskCapacity = 200LL * 1024 * 1024;
    static constexpr int transferTimeoutMs = 15000;
    static constexpr int maxConcurrentTransfers = 64;
    static const char userAgent[];

    // Uses `diskCacheDirectory`, or the standard one when it is empty.
    explicit ImageCacheManager(const QString &diskCacheDirectory = {}, QObject *parent = nullptr);
    ~ImageCacheManager() override;

    static ImageCacheManager *shared();
    // Where the shared instance keeps its disk cache; only before its first use (tests).
    static void setSharedDiskCacheDirectory(const QString &dir);
    // The standard disk cache folder: <XDG cache>/Quorlin/images.
    static QString standardDiskCacheDirectory();

    // Starts loading the image at `urlString` for a view of `pixelSize` device pixels (an
    // empty size: full resolution). `done` is called later on the GUI thread with the image,
    // a null one on any failure, unless the request is cancelled first. Never calls back
    // before it returns.
    using Done = std::function<void(QImage)>;
    quint64 request(const QString &urlString, QSize pixelSize, quorlin::ImageFit fit, Done done);
    // Drops a request: its callback is not called; its transfer ends when no other waits for it.
    void cancel(quint64 requestId);

    // The image at `urlString` for a view of `pixelSize` device pixels; a null image on any failure.
    QCoro::Task<QImage> load(QString urlString, QSize pixelSize, quorlin::ImageFit fit);
    // The memory cache's image for the address when it is large enough for the view.
    QImage cachedImage(const QString &urlString, QSize pixelSize, quorlin::ImageFit fit);

    // Whether an address may load at all (non-empty, parses, http or https).
    static bool isLoadable(const QString &urlString);

    QString posterImageHost() const { return m_posterHost; }
    void setPosterImageHost(const QString &host) { m_posterHost = host; }
    QString posterReferer() const { return m_posterReferer; }
    void setPosterReferer(const QString &referer) { m_posterReferer = referer; }
    void setTransferTimeout(int ms);

    quorlin::ImageMemoryCache &memoryCache() { return m_memory; }
    QString diskCacheDirectory() const { return m_diskDirectory; }
    // Number of network requests started so far (disk and memory hits start none).
    int networkRequestCount() const { return m_networkRequests.load(); }
    // Requests whose callback is still due.
    int pendingRequestCount() const { return int(m_pending.size()); }

private:
    friend class quorlin::ImageLoadWorker;
    // Any thread: queues a finished request's image for the GUI thread.
    void post(quint64 requestId, QImage image);
    void drainResults();

    quorlin::ImageMemoryCache m_memory;
    QString m_diskDirectory;
    QString m_posterHost;
    QString m_posterReferer;
    QThreadPool m_decodePool;
    QThread m_thread;
    quorlin::ImageLoadWorker *m_worker = nullptr; // lives on m_thread
    std::atomic<int> m_networkRequests{0};
    quint64 m_nextId = 0;
    QHash<quint64, Done> m_pending; // GUI thread only

    struct Finished
    {
        quint64 id;
        QImage image;
    };
    QMutex m_outboxMutex;
    std::vector<Finished> m_outbox;
};
