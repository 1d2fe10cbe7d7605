#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A rounded rectangle filled and/or bordered with linear gradients — what the scene graph's
// Rectangle cannot draw (diagonal gradients, gradient borders, brightness).
//
//  fillColors / borderColors: lists of colours; empty means no fill / no border.
//  fillStops / borderStops:   optional stop positions (0…1); without them the colours spread evenly.
//  fillStart/fillEnd, borderStart/borderEnd: gradient end points in fractions of the box;
//                             the default runs from the top-left to the bottom-right corner.
//  borderWidth:               the border is stroked wholly inside the shape (inset by half the
//                             width), butt caps, miter joins, miter limit 10.
//  brightness:                added to every channel of the fill (0 leaves it unchanged).
class GradientBox : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER m_radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QVariantList fillColors MEMBER m_fillColors WRITE setFillColors NOTIFY changed)
    Q_PROPERTY(QVariantList fillStops MEMBER m_fillStops WRITE setFillStops NOTIFY changed)
    Q_PROPERTY(QPointF fillStart MEMBER m_fillStart WRITE setFillStart NOTIFY changed)
    Q_PROPERTY(QPointF fillEnd MEMBER m_fillEnd WRITE setFillEnd NOTIFY changed)
    Q_PROPERTY(qreal brightness MEMBER m_brightness WRITE setBrightness NOTIFY changed)
    Q_PROPERTY(QVariantList borderColors MEMBER m_borderColors WRITE setBorderColors NOTIFY changed)
    Q_PROPERTY(QVariantList borderStops MEMBER m_borderStops WRITE setBorderStops NOTIFY changed)
    Q_PROPERTY(QPointF borderStart MEMBER m_borderStart WRITE setBorderStart NOTIFY changed)
    Q_PROPERTY(QPointF borderEnd MEMBER m_borderEnd WRITE setBorderEnd NOTIFY changed)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY changed)

public:
    explicit GradientBox(QQuickItem *parent = nullptr);

    void setRadius(qreal v);
    void setFillColors(const QVariantList &v);
    void setFillStops(const QVariantList &v);
    void setFillStart(QPointF v);
    void setFillEnd(QPointF v);
    void setBrightness(qreal v);
    void setBorderColors(const QVariantList &v);
    void setBorderStops(const QVariantList &v);
    void setBorderStart(QPointF v);
    void setBorderEnd(QPointF v);
    void setBorderWidth(qreal v);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void touch();

    qreal m_radius = 0;
    QVariantList m_fillColors;
    QVariantList m_fillStops;
    QPointF m_fillStart{0, 0};
    QPointF m_fillEnd{1, 1};
    qreal m_brightness = 0;
    QVariantList m_borderColors;
    QVariantList m_borderStops;
    QPointF m_borderStart{0, 0};
    QPointF m_borderEnd{1, 1};
    qreal m_borderWidth = 1;
};
