#pragma once

#include <QMutex>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>

struct mpv_render_context;

namespace quorlin {

// A drawing a render host's thread is about to make.
struct MpvDraw
{
    bool draw = false;      // draw now
    bool newPicture = true; // a new picture, not mpv's redraw of the one it holds
    bool awaiting = false;  // the pictures were cleared when it was asked for
};

// What a render host's thread and the video surfaces share besides the pictures themselves,
// alike for OpenGL and the software renderer: the size to draw at, the count of pictures drawn,
// whether a clear waits for a new picture, and the hooks the host sets while its thread runs.
class MpvDrawTarget
{
public:
    quint64 serial() const { return m_serial.load(); }
    // The size of the surface that shows the pictures, in device pixels: mpv draws at that
    // size in one pass (scaling and letterboxing included). A change asks the host for a new
    // drawing of the current picture (also while paused).
    void setTargetSize(QSize size);
    QSize targetSize() const { return QSize(m_targetW.load(), m_targetH.load()); }
    // A window showed a frame with a new picture: tells mpv, for its frame timing.
    void reportSwap();

protected:
    // For the host's thread. Whether to draw now: `flags` are what mpv_render_context_update
    // returned, `forced` says a drawing was asked for (a surface's new size), which draws the
    // current picture again once there is one. After a clear (a new stream) only a new picture
    // may be shown, and a forced drawing would only bring the old one back.
    MpvDraw nextDraw(mpv_render_context *render, std::uint64_t flags, bool forced) const;
    // The size to draw at: the surface's, else the video's, else 640 × 360.
    QSize drawSize(QSize video) const;
    // With m_lock held, once `draw` is drawn: whether it becomes the newest picture (an old
    // picture after a clear does not, nor one drawn while a clear came).
    bool takeDrawingLocked(const MpvDraw &draw);

    mutable QMutex m_lock;
    std::atomic<quint64> m_serial{0};
    // Set by a clear: until mpv draws a new picture (not a redraw of the one it had), nothing
    // it draws becomes the newest picture. Guarded by m_lock.
    bool m_awaitingPicture = false;
    std::atomic<int> m_targetW{0};
    std::atomic<int> m_targetH{0};
    // Set while the host's thread runs; guarded by m_lock.
    std::function<void()> m_redraw;
    std::function<void()> m_swapped;
};


} // namespace quorlin
