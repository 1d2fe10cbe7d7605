#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cmath>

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

// A black-and-white checkerboard of `cell`-pixel squares (sharp edges everywhere).
inline QImage checkerboard(QSize size = QSize(400, 600), int cell = 10)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xFFFFFFFF : 0xFF000000);
    return img;
}

inline QByteArray encodePng(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// The spread of grey levels in a region: high for sharp detail, low once blurred.
inline double greySpread(const QImage &img, QRect r)
{
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const double v = qGray(img.pixel(x, y));
            sum += v;
            sq += v * v;
            ++n;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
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
