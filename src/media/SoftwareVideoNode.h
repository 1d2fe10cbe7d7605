#pragma once

#include "CinemaVideoSurface.h"

#include <QRectF>
#include <QSGOpacityNode>
#include <QSize>

#include <memory>

class QQuickWindow;
class QSGImageNode;
class QSGRectangleNode;
class QSGTexture;

namespace quorlin {

class MpvSoftwareFrames;

// A video surface's scene graph node where the window draws in software: the newest picture
// of the session's software renderer as an image node, black where it shows none. Made only
// through the window's own node factories (the software adaptation has no custom nodes). It
// holds a shared copy of the picture it shows, never a pointer into the session: the player's
// model may go while a frame is drawn.
//
// An opacity node (always opaque), not a plain one: the software renderer places a node added
// later by the state it keeps for the node's parent, and it keeps none for plain nodes (their
// new children would land in the window's corner, at full opacity).
class SoftwareVideoNode : public QSGOpacityNode
{
public:
    explicit SoftwareVideoNode(QQuickWindow *window);
    ~SoftwareVideoNode() override;

    // `frames` null: the surface does not hold the video (black).
    void update(QQuickWindow *window, const std::shared_ptr<MpvSoftwareFrames> &frames,
                const QRectF &bounds, QSize pixels, CinemaVideoSurface::SwapCounter &counter);

    // Where a picture drawn at `picture` pixels is shown in a surface of `bounds` (points)
    // whose size in pixels is `pixels`: all of it when drawn at that size, else fitted in,
    // centred (until mpv has drawn one at the new size).
    static QRectF placeFor(const QRectF &bounds, QSize pixels, QSize picture);

private:
    void showBlack(const QRectF &bounds);

    QSGRectangleNode *m_black;
    QSGImageNode *m_picture;
    std::unique_ptr<QSGTexture> m_texture;
    std::shared_ptr<MpvSoftwareFrames> m_frames;
    quint64 m_serial = 0;
    const void *m_counted = nullptr; // compared only, never followed
};

} // namespace quorlin
