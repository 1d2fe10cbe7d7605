/*
 * Shows the newest software-drawn picture through two child nodes, a black rectangle and an image
 * node, which join and leave the tree as needed. Each update gives the store the surface's pixel
 * size, takes the newest picture, wraps it in a texture only when it has changed, and then places
 * it. Black is in the tree whenever there is no picture or the picture does not fill the bounds
 * exactly.
 */
#include "SoftwareVideoNode.h"

#include "MpvSoftwareHost.h"

#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

#include <algorithm>

namespace quorlin {

SoftwareVideoNode::SoftwareVideoNode(QQuickWindow *window)
    : m_black(window->createRectangleNode()), m_picture(window->createImageNode())
{
    m_black->setColor(Qt::black);
    // Either child may be out of the tree at any moment, so this node deletes both itself; left to
    // their parent, a detached one would leak.
    m_black->setFlag(QSGNode::OwnedByParent, false);
    m_picture->setFlag(QSGNode::OwnedByParent, false);
    m_picture->setOwnsTexture(false);
    m_picture->setFiltering(QSGTexture::Linear);
    appendChildNode(m_black);
}

SoftwareVideoNode::~SoftwareVideoNode()
{
    // Detached first, so neither is deleted while still linked here. The texture is a member and
    // goes after the image node that points to it.
    removeAllChildNodes();
    delete m_picture;
    delete m_black;
}

QRectF SoftwareVideoNode::placeFor(const QRectF &bounds, QSize pixels, QSize picture)
{
    if (picture == pixels || picture.isEmpty())
        return bounds;
    // The smaller ratio wins: a 1280x720 picture in bounds of 1000x1000 gets min(0.78125, 1.39),
    // so it is shown 1000x562.5, starting 218.75 below the top.
    const double scale = std::min(bounds.width() / picture.width(), bounds.height() / picture.height());
    const QSizeF fit(picture.width() * scale, picture.height() * scale);
    return QRectF(bounds.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
}

void SoftwareVideoNode::showBlack(const QRectF &bounds)
{
    if (m_black->rect() != bounds)
        m_black->setRect(bounds);
    // Put in front of the other children, so it is painted first and lies under the picture.
    if (!m_black->parent())
        prependChildNode(m_black);
}

void SoftwareVideoNode::update(QQuickWindow *window, const std::shared_ptr<MpvSoftwareFrames> &frames,
                               const QRectF &bounds, QSize pixels,
                               CinemaVideoSurface::SwapCounter &counter)
{
    m_frames = frames;
    MpvSoftwareFrames::Frame frame;
    if (m_frames) {
        m_frames->setTargetSize(pixels);
        frame = m_frames->newest();
    }
    if (frame.image.isNull()) {
        if (m_picture->parent())
            removeChildNode(m_picture);
        // Out of the tree the node's texture is never read: the picture goes back to the host.
        m_texture.reset();
        showBlack(bounds);
        return;
    }
    // The serial alone does not tell: two stores count separately, and the black branch drops the
    // texture while m_serial keeps its value.
    if (!m_texture || frame.serial != m_serial || m_frames.get() != m_counted) {
        // The texture shares the picture's pixels; the one it replaces goes once the node
        // no longer shows it.
        std::unique_ptr<QSGTexture> texture(
            window->createTextureFromImage(frame.image, QQuickWindow::TextureIsOpaque));
        m_picture->setTexture(texture.get());
        m_texture = std::move(texture);
        m_serial = frame.serial;
        m_counted = m_frames.get();
        {
            QMutexLocker lock(&counter.lock);
            counter.softwareStore = m_frames;
        }
        counter.drawnSerial.fetch_add(1);
    }
    const QRectF place = placeFor(bounds, pixels, frame.image.size());
    if (m_picture->rect() != place)
        m_picture->setRect(place);
    // (A node joins the tree only with its texture: the software renderer reads it then.)
    if (!m_picture->parent())
        appendChildNode(m_picture);
    if (place != bounds)
        showBlack(bounds);
    else if (m_black->parent())
        removeChildNode(m_black);
}

} // namespace quorlin
