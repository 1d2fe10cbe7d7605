/*
 * Draws a named SVG as one tinted scene-graph image. Property setters, size changes and window
 * changes mark the drawing dirty and call update(); updatePaintNode() then gets the picture from
 * raster() and hands it to the node as a texture. Two static tables outlive the items and are
 * shared by them: parsed renderers by name, and finished images by everything that affects their
 * pixels.
 */
#include "SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSvgRenderer>

#include <memory>

namespace {

// Parsed drawings, shared by every icon of the same name (GUI thread only).
QSvgRenderer *rendererFor(const QString &name)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        std::shared_ptr<QSvgRenderer> r;
        const QString path = SymbolIcon::resourcePath(name);
        if (!name.isEmpty() && QFile::exists(path)) {
            r = std::make_shared<QSvgRenderer>(path);
            if (!r->isValid())
                r.reset();
        }
        // A missing or invalid drawing is stored as a null entry, so the resource is looked up
        // once per name and hasSymbol() stays cheap for unknown names.
        it = cache.insert(name, r);
    }
    return it->get();
}

} // namespace

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setImplicitSize(m_size, m_size);
}

QString SymbolIcon::resourcePath(const QString &name)
{
    return QStringLiteral(":/Quorlin/resources/icons/") + name + QStringLiteral(".svg");
}

bool SymbolIcon::hasSymbol(const QString &name)
{
    return rendererFor(name) != nullptr;
}

bool SymbolIcon::valid() const
{
    return hasSymbol(m_name);
}

void SymbolIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    m_dirty = true;
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    m_dirty = true;
    update();
}

void SymbolIcon::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    m_dirty = true;
    update();
}

QImage SymbolIcon::raster() const
{
    QSvgRenderer *r = rendererFor(m_name);
    if (!r || width() <= 0 || height() <= 0)
        return {};
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF box(width(), height());
    // Shared by every icon of the same name, colour, size and pixel ratio (dozens of poster
    // placeholders show the same one). Made during the scene graph's synchronisation.
    static QMutex mutex;
    static QHash<QString, QImage> rendered;
    // Whatever changes the pixels must be part of the key, or icons would share a wrong image. A
    // white play.fill at 16 by 16 and ratio 2 gives "play.fill|ffffffff|16x16@2".
    const QString key = m_name + QLatin1Char('|') + QString::number(m_color.rgba(), 16) + QLatin1Char('|')
                        + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height())
                        + QLatin1Char('@') + QString::number(dpr);
    QMutexLocker lock(&mutex);
    auto it = rendered.find(key);
    if (it == rendered.end()) {
        // Sizes and colours that vary would let the table grow without end. Dropping it whole
        // costs only new renderings, as existing nodes keep their textures.
        if (rendered.size() > 512)
            rendered.clear();
        QSizeF art = r->viewBoxF().size();
        if (art.isEmpty())
            art = r->defaultSize();
        art.scale(box, Qt::KeepAspectRatio);
        // Centres the scaled art in the box: art of 10 by 20 in a 16 by 16 box becomes 8 by 16 and
        // starts at x = 4, y = 0. These are logical units; at ratio 2 the layer has 32 by 32
        // pixels.
        const QRectF target((box.width() - art.width()) / 2, (box.height() - art.height()) / 2,
                            art.width(), art.height());
        // Draw the symbol's shape into its own layer, then paint the tint through its alpha.
        QImage layer((box * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, target);
        // SourceIn keeps the fill only where the layer already has alpha, so the SVG's own colours
        // vanish and its antialiased edges remain.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), box), m_color);
        p.end();
        it = rendered.insert(key, layer);
    }
    return *it;
}

void SymbolIcon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

void SymbolIcon::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // raster() depends on the window's pixel ratio, so a new ratio or another window calls for a
    // new picture even at the same item size.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        m_dirty = true;
        update();
    }
}

QSGNode *SymbolIcon::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (node && !m_dirty) {
        node->setRect(boundingRect());
        return node;
    }
    const QImage image = raster();
    if (image.isNull()) {
        // Returning null without deleting the old node would leak it. The dirty flag stays set, so
        // a later update tries raster() again.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when a new one replaces it or the node goes, so redraws do
        // not pile up textures.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureCanUseAtlas));
    node->setRect(boundingRect());
    m_dirty = false;
    return node;
}
