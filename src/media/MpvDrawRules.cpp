/*
 * Holds the rules by which a host's thread asks nextDraw whether to draw, draws at drawSize, then
 * lets takeDrawingLocked accept or refuse the result, while surfaces feed in sizes and swaps from
 * outside.
 */
#include "MpvDrawRules.h"

#include <mpv/render.h>

namespace quorlin {

void MpvDrawTarget::setTargetSize(QSize size)
{
    const int w = size.width(), h = size.height();
    // The single | makes both exchanges run. With ||, going from 1280 × 720 to 1920 × 1080 would
    // store the new width and leave the height at 720.
    if ((m_targetW.exchange(w) != w) | (m_targetH.exchange(h) != h)) {
        QMutexLocker lock(&m_lock);
        // Runs with m_lock held, so the hook must not lock it again: QMutex is not recursive.
        if (m_redraw)
            m_redraw();
    }
}

void MpvDrawTarget::reportSwap()
{
    QMutexLocker lock(&m_lock);
    if (m_swapped)
        m_swapped();
}

MpvDraw MpvDrawTarget::nextDraw(mpv_render_context *render, std::uint64_t flags, bool forced) const
{
    MpvDraw next;
    {
        QMutexLocker lock(&m_lock);
        next.awaiting = m_awaitingPicture;
    }
    const bool frame = flags & MPV_RENDER_UPDATE_FRAME;
    next.draw = frame || (forced && serial() > 0 && !next.awaiting);
    if (next.draw && next.awaiting) {
        // Between a stream and the next one's first frame mpv only has the old picture to
        // redraw.
        mpv_render_frame_info info{};
        mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
        next.newPicture = frame && mpv_render_context_get_info(render, query) >= 0
                          && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                          && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
    }
    return next;
}

QSize MpvDrawTarget::drawSize(QSize video) const
{
    const QSize target = targetSize();
    if (target.width() > 0 && target.height() > 0)
        return target;
    if (video.width() > 0 && video.height() > 0)
        return video;
    return QSize(640, 360);
}

bool MpvDrawTarget::takeDrawingLocked(const MpvDraw &draw)
{
    // A clear that came after nextDraw shows as m_awaitingPicture set but draw.awaiting false.
    if (!draw.newPicture || (m_awaitingPicture && !draw.awaiting))
        return false;
    m_awaitingPicture = false;
    return true;
}

} // namespace quorlin
