#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The brand's gold monogram: three gradient bands with a shade, an optional glint and a play
// mark, drawn as vectors. It fills whatever frame it is given, stretching with the frame's
// width and height independently; the glint stays a circle sized by the width alone.
// QML: QuorlinEmblem { showGlint: true; width: 78; height: 64 }
class QuorlinEmblem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showGlint READ showGlint WRITE setShowGlint NOTIFY showGlintChanged)

public:
    explicit QuorlinEmblem(QQuickItem *parent = nullptr);

    bool showGlint() const { return m_showGlint; }
    void setShowGlint(bool show);

    void paint(QPainter *painter) override;
    // Draws the emblem into the rectangle (0, 0, size) of the painter.
    static void draw(QPainter *painter, QSizeF size, bool showGlint);

signals:
    void showGlintChanged();

private:
    bool m_showGlint = false;
};

// The brand's Latin name, "QUORLIN", in a pale gold gradient from its top to its bottom.
// QML: QuorlinWordmark { fontSize: 15.5; tracking: 3 } — its implicit size is the text's.
class QuorlinWordmark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal tracking READ tracking WRITE setTracking NOTIFY layoutChanged)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit QuorlinWordmark(QQuickItem *parent = nullptr);

    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);
    qreal tracking() const { return m_tracking; }
    void setTracking(qreal tracking);
    QString text() const;

    void paint(QPainter *painter) override;

signals:
    void layoutChanged();

private:
    QFont font() const;
    void relayout();
    qreal m_fontSize = 15.5;
    qreal m_tracking = 3;
};
