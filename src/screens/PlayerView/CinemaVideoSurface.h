#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include "MpvSession.h"

// The player's video surface: shows the newest frame of its session's render host, letterboxed
// to fit (the whole picture is shown), and follows every resize at once without animating.
// Only the surface that holds the video draws it; the other one (the main surface while
// picture in picture runs) stays black.
class CinemaVideoSurface : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool holdsVideo READ holdsVideo WRITE setHoldsVideo NOTIFY holdsVideoChanged)
    Q_PROPERTY(quint64 framesShown READ framesShown NOTIFY framesShownChanged)

public:
    explicit CinemaVideoSurface(QQuickItem *parent = nullptr);
    Renderer *createRenderer() const override;

    MpvSession *session() const { return m_session; }
    void setSession(MpvSession *session);
    bool holdsVideo() const { return m_holdsVideo; }
    void setHoldsVideo(bool holds);
    quint64 framesShown() const { return m_framesShown.load(); }

    // Frames the renderer copied since the last scene graph sync; called by the renderer in
    // synchronize().
    void addFramesShown(quint64 count);

signals:
    void sessionChanged();
    void holdsVideoChanged();
    void framesShownChanged();

private:
    QPointer<MpvSession> m_session;
    bool m_holdsVideo = true;
    std::atomic<quint64> m_framesShown{0};
    QMetaObject::Connection m_frameConnection;
    friend class CinemaVideoRenderer;
};
