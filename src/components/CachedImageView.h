#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ImageCacheManager;

// The image layer of CachedAsyncImage: shows the image at `urlString` through the shared
// ImageCacheManager, scaled by `contentMode` (0 fit, 1 fill) into the item's area.
//  - An image the memory cache holds shows at once, before any frame is drawn.
//  - While a new address loads, the previous image stays; a load that a newer address has
//    superseded is dropped; a failed load clears the image (the placeholder shows).
//  - The image is decoded for the item's size in device pixels; growing past it loads a
//    larger decode (from the caches when they have the address).
//  - Loads that finish together (a grid of posters) are shown a few milliseconds' worth at a
//    time, in the order they finished, so the GUI thread keeps drawing and handling input.
class CachedImageView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString urlString READ urlString WRITE setUrlString NOTIFY urlStringChanged)
    Q_PROPERTY(int contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    // The address whose image is shown ("" while none is).
    Q_PROPERTY(QString shownUrl READ shownUrl NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // > 0: the image is shown blurred by this radius (in points), blurred on the CPU once.
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)

public:
    explicit CachedImageView(QQuickItem *parent = nullptr);
    ~CachedImageView() override;

    QString urlString() const { return m_url; }
    void setUrlString(const QString &url);
    int contentMode() const { return m_mode; }
    void setContentMode(int mode);
    bool hasImage() const { return !m_image.isNull(); }
    QString shownUrl() const { return m_shownUrl; }
    QSize imageSize() const { return m_image.size(); }
    bool loading() const { return m_loading; }
    qreal blurRadius() const { return m_blur; }
    void setBlurRadius(qreal radius);

signals:
    void urlStringChanged();
    void contentModeChanged();
    void imageChanged();
    void loadingChanged();
    void blurRadiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    friend class CachedImageDelivery;
    QSize pixelSize() const;
    void scheduleRefresh(int delayMs);
    void refresh();
    void setImage(const QImage &image, const QString &url);
    void setLoading(bool loading);
    // Shows a finished load unless a newer one has superseded it meanwhile; whether an image
    // was shown (a new texture to upload).
    bool deliver(quint64 generation, const QImage &image, const QString &url);
    // Starts loading the current target (the previous load is dropped).
    void startLoad(const QString &url, QSize size, int mode, qreal blur);
    void cancelLoad();
    // A load came in: blurs it when asked, then queues it to be shown.
    void loaded(quint64 generation, QImage image, QString url, qreal blur);
    static QCoro::Task<void> blurThenShow(QPointer<CachedImageView> self, quint64 generation,
                                          QImage image, QString url, qreal blur);

    QString m_url;
    int m_mode = 1;
    QImage m_image;
    QString m_shownUrl;
    QSize m_requested;       // the pixel size the current image or load was asked for
    QString m_requestedUrl;  // the address of the current load or image
    int m_requestedMode = -1;
    qreal m_blur = 0;
    qreal m_requestedBlur = 0;
    quint64 m_generation = 0;
    QPointer<ImageCacheManager> m_loader; // where the load under way (m_loadId) was asked
    quint64 m_loadId = 0;
    bool m_loading = false;
    bool m_imageDirty = false;
    QTimer m_refreshTimer;
};
