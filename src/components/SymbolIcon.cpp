#include "SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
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
        it = cache.insert(name, r);
    }
    return it->get();
}

} // namespace

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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
    update();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolIcon::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

void SymbolIcon::paint(QPainter *painter)
{
    QSvgRenderer *r = rendererFor(m_name);
    if (!r || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF box(width(), height());
    QSizeF art = r->viewBoxF().size();
    if (art.isEmpty())
        art = r->defaultSize();
    art.scale(box, Qt::KeepAspectRatio);
    const QRectF target((box.width() - art.width()) / 2, (box.height() - art.height()) / 2,
                        art.width(), art.height());

    // The tinted symbol is rendered once per name, colour, size and pixel ratio, and shared
    // (dozens of poster placeholders show the same one).
    static QHash<QString, QImage> rendered;
    const QString key = m_name + QLatin1Char('|') + QString::number(m_color.rgba(), 16) + QLatin1Char('|')
                        + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height())
                        + QLatin1Char('@') + QString::number(dpr);
    auto it = rendered.find(key);
    if (it == rendered.end()) {
        if (rendered.size() > 512)
            rendered.clear();
        // Draw the symbol's shape into its own layer, then paint the tint through its alpha.
        QImage layer((box * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        r->render(&p, target);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), box), m_color);
        p.end();
        it = rendered.insert(key, layer);
    }
    painter->drawImage(QRectF(QPointF(0, 0), box), *it);
}
