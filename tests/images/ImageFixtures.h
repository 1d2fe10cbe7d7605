#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QUuid>

// Encoded test pictures and private cache folders for the image tests.
namespace imagefixtures {

// A PNG of the given size with a diagonal colour ramp (so scaling is visible).
inline QByteArray png(QSize size = QSize(400, 600), QColor tint = QColor(200, 120, 40))
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, tint);
    g.setColorAt(1, tint.darker(300));
    p.fillRect(img.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A fresh folder below the test area.
inline QString freshDir(const QString &what)
{
    const QString dir = QStringLiteral(QUORLIN_TEST_TMP "/") + what + QLatin1Char('-')
                        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dir);
    return dir;
}

} // namespace imagefixtures
