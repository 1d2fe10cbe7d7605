#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// One symbol of the icon set, tinted in one colour.
// QML: SymbolIcon { name: "chevron.left"; color: QuorlinColors.textPrimary; size: 13 }
// `name` is the platform symbol name ("play.fill", "magnifyingglass", ...); each lives in
// qrc:/Quorlin/resources/icons/<name>.svg. `size` is the side of the square the symbol fits
// in (a symbol drawn "at font N" uses size N). An unknown name draws nothing (`valid` false).
// The tinted symbol is rasterised once per name, colour, size and pixel ratio and drawn from
// the scene graph's shared texture atlas, so a screenful of the same icon is one draw call.
class SymbolIcon : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool valid() const;

    // The symbol as drawn: tinted, at the item's size in device pixels (null when invalid).
    QImage raster() const;

    // Whether the icon set holds a symbol of this name.
    Q_INVOKABLE static bool hasSymbol(const QString &name);
    // The resource path of a symbol's drawing.
    static QString resourcePath(const QString &name);

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QString m_name;
    QColor m_color = Qt::white;
    qreal m_size = 16;
    bool m_dirty = true; // the drawing changed since the node was made
};
