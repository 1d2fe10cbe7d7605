#pragma once

#include "MpvDrawRules.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;

namespace quorlin {

// The pictures mpv's software renderer draws and the windows show, for a scene graph that is
// not OpenGL (Qt Quick's software adaptation). Each picture is an image in the CPU's memory of
// the surface's size in device pixels; a surface takes the newest as a shared copy (no pixels
// are copied) and shows it through an image node. The host never draws into an image anyone
// else still holds: it draws into one only it refers to, or into a new one.
//
// The store outlives whichever side goes first; once the host has shut down it offers no
// picture, and the pictures the surfaces still hold stay valid as long as they hold them.
class MpvSoftwareFrames : public MpvDrawTarget
{
public:
    struct Frame
    {
        QImage image; // Format_RGB32, opaque
        quint64 serial = 0;
    };

    // The newest picture (a null image before the first one and after clear()).
    Frame newest() const;
    // Forgets the newest picture: surfaces show none until mpv draws a new picture (its redraws
    // of the picture it had are not shown).
    void clear();

private:
    friend class MpvSoftwareHost;
    QImage m_front;
};

// The one mpv render context of a session when the windows draw in software: mpv's software
// renderer (MPV_RENDER_API_TYPE_SW) on a thread of its own, converting and scaling each frame
// on the CPU into the images of a MpvSoftwareFrames store, at the pace mpv asks for frames.
class MpvSoftwareHost : public QObject
{
    Q_OBJECT
public:
    explicit MpvSoftwareHost(mpv_handle *mpv);
    ~MpvSoftwareHost() override;

    // Starts the thread and creates the render context there; false when mpv refuses it.
    bool start();
    void setVideoSize(int width, int height);
    quint64 framesRendered() const { return m_store->serial(); }
    std::shared_ptr<MpvSoftwareFrames> frames() const { return m_store; }

    // An image of `size` whose rows mpv's software renderer writes fastest (rows and start
    // aligned to 64 bytes), opaque black.
    static QImage makeImage(QSize size);

signals:
    void frameReady();

private:
    class Worker;
    mpv_handle *m_mpv;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<MpvSoftwareFrames> m_store = std::make_shared<MpvSoftwareFrames>();
    std::atomic<int> m_videoW{0};
    std::atomic<int> m_videoH{0};
    friend class Worker;
};

} // namespace quorlin
