#pragma once

#include <QMutex>
#include <QObject>
#include <QSize>
#include <QThread>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class QOpenGLContext;
class QOffscreenSurface;

namespace quorlin {

// The one mpv render context of a session, on a GL thread of its own. mpv draws each new
// frame into one of two textures of a context shared with every window; the surface that
// currently holds the video copies the newest one into its own frame. Because the render
// context never moves, a second window (picture in picture) can take the picture over and
// give it back without reloading or rebuffering the stream.
class MpvRenderHost : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        unsigned texture = 0;
        QSize size;
        quint64 serial = 0;
    };

    explicit MpvRenderHost(mpv_handle *mpv);
    ~MpvRenderHost() override;

    // Starts the GL thread and creates the render context there; false when no shared
    // OpenGL context can be made (no display, software platform).
    bool start();
    void setVideoSize(int width, int height);
    // The size of the surface that shows the frames: mpv draws at that size in one pass
    // (scaling included), so no second full-size copy is made. Changing it re-draws the
    // current frame, also while paused.
    void setTargetSize(QSize size);
    quint64 framesRendered() const { return m_serial.load(); }

    // Held while a surface copies the front texture, so it is not drawn into meanwhile.
    QMutex &frameLock() { return m_frameLock; }
    Frame frontFrameLocked() const { return m_front; }

signals:
    void frameReady();

private:
    class Worker;
    mpv_handle *m_mpv;
    QThread m_thread;
    std::unique_ptr<QOffscreenSurface> m_surface;
    Worker *m_worker = nullptr;
    QMutex m_frameLock;
    Frame m_front;
    std::atomic<quint64> m_serial{0};
    std::atomic<int> m_videoW{0};
    std::atomic<int> m_videoH{0};
    std::atomic<int> m_targetW{0};
    std::atomic<int> m_targetH{0};
    friend class Worker;
};

} // namespace quorlin
