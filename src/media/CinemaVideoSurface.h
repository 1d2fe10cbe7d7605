#pragma once

#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>
#include <optional>

#include "MpvSession.h"

namespace quorlin {
class MpvFrameStore;
class MpvSoftwareFrames;
}

// The player's video surface: shows the newest frame of its session's render host as its own
// scene graph texture (mpv draws it at the surface's size, letterboxed, so Qt composites it
// without another pass), and follows every resize at once without animating. In a window that
// draws in software (Qt Quick's software adaptation) it shows the newest picture of the
// session's software renderer instead, drawn the same way at its size in device pixels. Only
// the surface that holds the video shows it; the other one (the main surface while picture in
// picture runs) stays black.
class CinemaVideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool holdsVideo READ holdsVideo WRITE setHoldsVideo NOTIFY holdsVideoChanged)
    Q_PROPERTY(quint64 framesShown READ framesShown NOTIFY framesShownChanged)

public:
    explicit CinemaVideoSurface(QQuickItem *parent = nullptr);
    ~CinemaVideoSurface() override;

    MpvSession *session() const { return m_session; }
    void setSession(MpvSession *session);
    bool holdsVideo() const { return m_holdsVideo; }
    void setHoldsVideo(bool holds);
    // Window frames swapped with a new picture of this surface in them.
    quint64 framesShown() const;
    // When the window last swapped such a frame (steady clock, ns).
    qint64 lastShownAt() const;

    // Counts the window frames that carry a new picture, at their swap, and tells mpv about
    // them; shared by the item, its scene graph node and the window's swap handler, so it
    // outlives the item.
    struct SwapCounter
    {
        std::atomic<quint64> drawnSerial{0};
        std::atomic<quint64> swappedSerial{0};
        std::atomic<quint64> frames{0};
        std::atomic<qint64> lastShownAt{0};
        QMutex lock;
        std::weak_ptr<quorlin::MpvFrameStore> store; // guarded by lock
        std::weak_ptr<quorlin::MpvSoftwareFrames> softwareStore; // the same, drawing in software
        CinemaVideoSurface *item = nullptr; // GUI thread only
    };

signals:
    void sessionChanged();
    void holdsVideoChanged();
    void framesShownChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    // The node of a window that draws in software (Qt Quick's software adaptation).
    QSGNode *updateSoftwareNode(QSGNode *old, QQuickWindow *window);
    void watchWindow(QQuickWindow *window);
    // Where the surface is in the window's scene when a frame drawn at its size can be copied
    // into the window pixel for pixel instead of drawn as a texture; none otherwise.
    std::optional<QRectF> placeForCopy() const;
    QPointer<MpvSession> m_session;
    bool m_holdsVideo = true;
    std::shared_ptr<SwapCounter> m_counter = std::make_shared<SwapCounter>();
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_firstConnection;
    QMetaObject::Connection m_clearedConnection;
    QMetaObject::Connection m_swapConnection;
};
