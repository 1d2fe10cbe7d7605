#pragma once

// Posters (2:3) and backdrops (16:9) drawn with QPainter: a tinted gradient per title with its
// name, channel and year, so every card on screen is told apart at a glance. Images are drawn
// once and kept in memory, as JPEG or PNG by the file name asked for.

#include <QByteArray>
#include <QHash>
#include <QString>

class Artwork
{
public:
    enum class Kind { Poster, Backdrop, Avatar };

    // `seed` picks the colours; `title` and `caption` are drawn on the image.
    QByteArray image(Kind kind, const QString &key, int seed, const QString &title, const QString &caption,
                     bool png);

private:
    QHash<QString, QByteArray> m_cache;
};
