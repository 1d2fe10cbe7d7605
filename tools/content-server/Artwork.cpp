/*
 * Paints a picture from a seed and two texts, encodes it as PNG or JPEG and keeps the bytes in a
 * hash, so a repeated request skips the drawing. The layers go on in order: gradient, glow, rings,
 * then one letter for an avatar or a shaded band with title and caption for the other kinds.
 */
#include "Artwork.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QByteArray Artwork::image(Kind kind, const QString &key, int seed, const QString &title, const QString &caption,
                          bool png)
{
    // Only the key and the format identify an entry. Kind, seed and texts are not part of it, so
    // callers must use a different key for each different picture; otherwise the first one drawn
    // is returned.
    const QString cacheKey = key + (png ? QLatin1String(".png") : QLatin1String(".jpg"));
    const auto hit = m_cache.constFind(cacheKey);
    if (hit != m_cache.constEnd())
        return *hit;

    const QSize size = kind == Kind::Poster ? QSize(400, 600) : kind == Kind::Backdrop ? QSize(1280, 720) : QSize(160, 160);
    // The image starts with undefined pixels; the opaque gradient below covers all of them.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // 53 shares no factor with 360, so 360 consecutive seeds give different hues: seed 7 gives 371
    // % 360 = 11. The seed must not be negative, because QColor takes no negative hue.
    const int hue = (seed * 53) % 360;
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor::fromHsv(hue, 160, 150));
    bg.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 40));
    p.fillRect(img.rect(), bg);

    // A soft light and a few rings, placed by the seed.
    QRadialGradient glow(QPointF(size.width() * (0.25 + (seed % 5) * 0.12), size.height() * 0.3),
                         size.width() * 0.7);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);
    p.setPen(QPen(QColor(255, 255, 255, 40), size.width() / 100.0 + 1));
    for (int i = 0; i < 4; ++i) {
        // On a 400 wide poster with seed 7 the radii are 72, 120, 168 and 216. The larger rings
        // run over the edge and are clipped.
        const qreal r = size.width() * (0.15 + 0.12 * i + (seed % 3) * 0.03);
        p.drawEllipse(QPointF(size.width() * 0.8, size.height() * 0.75), r, r);
    }

    if (kind == Kind::Avatar) {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(size.height() / 2);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, title.left(1));
    } else {
        // Posters carry their text at the top (cards draw their own caption over the lower
        // part); backdrops at the bottom right (a hero draws its own text on the left).
        const bool poster = kind == Kind::Poster;
        // The band is darkest at the edge that carries the text. On a poster it fades out at y =
        // 270; on a backdrop it begins at y = 324.
        QLinearGradient shade(0, poster ? 0 : size.height() * 0.45, 0, poster ? size.height() * 0.45 : size.height());
        shade.setColorAt(poster ? 1 : 0, QColor(0, 0, 0, 0));
        shade.setColorAt(poster ? 0 : 1, QColor(0, 0, 0, 190));
        p.fillRect(img.rect(), shade);

        const int margin = size.width() / 14;
        QFont titleFont(QStringLiteral("Noto Sans CJK SC"));
        titleFont.setBold(true);
        titleFont.setPixelSize(poster ? 44 : 84);
        QFont captionFont(QStringLiteral("Noto Sans CJK SC"));
        captionFont.setPixelSize(poster ? 22 : 34);
        const int titleHeight = poster ? 130 : 220;
        const int captionHeight = poster ? 34 : 50;
        // A backdrop is laid out upwards from its bottom edge: 720 - 91 - 50 - 220 = 359.
        const int top = poster ? margin : size.height() - margin - captionHeight - titleHeight;
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(QRect(margin, top, size.width() - 2 * margin, titleHeight),
                   (poster ? Qt::AlignTop | Qt::AlignLeft : Qt::AlignBottom | Qt::AlignRight) | Qt::TextWordWrap, title);
        p.setFont(captionFont);
        p.setPen(QColor(255, 255, 255, 200));
        // A poster's caption follows its title, whose line count is taken from the number of
        // characters. A backdrop's title is bottom-aligned in a fixed box, so its caption starts
        // right below that box.
        const int captionTop = poster ? top + QFontMetrics(titleFont).height() * (title.size() > 8 ? 2 : 1) + 8
                                      : top + titleHeight;
        p.drawText(QRect(margin, captionTop, size.width() - 2 * margin, captionHeight),
                   (poster ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                   caption);
    }
    // The painter must let go of the image before it is encoded.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // -1 leaves PNG at its default setting; 85 is the JPEG quality.
    img.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 85);
    m_cache.insert(cacheKey, bytes);
    return bytes;
}
