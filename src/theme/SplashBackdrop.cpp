#include "SplashBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

struct Stop
{
    qreal at;
    int r, g, b;
    qreal alpha;
};

QColor rgba(int r, int g, int b, qreal a)
{
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, float(std::clamp(a, 0.0, 1.0)));
}

template<typename G>
G withStops(G g, std::initializer_list<Stop> stops)
{
    for (const Stop &s : stops)
        g.setColorAt(s.at, rgba(s.r, s.g, s.b, s.alpha));
    return g;
}

void fillCircle(QPainter *p, QPointF c, qreal r, const QBrush &brush)
{
    p->setPen(Qt::NoPen);
    p->setBrush(brush);
    p->drawEllipse(c, r, r);
}

constexpr qreal pi = 3.14159265358979323846;

} // namespace

SplashBackdrop::SplashBackdrop(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void SplashBackdrop::setGlowFactor(qreal g)
{
    if (qFuzzyCompare(m_glow, g))
        return;
    m_glow = g;
    emit changed();
    update();
}

void SplashBackdrop::setFilmDrift(qreal d)
{
    if (qFuzzyCompare(m_drift + 1, d + 1))
        return;
    m_drift = d;
    emit changed();
    update();
}

void SplashBackdrop::paint(QPainter *painter)
{
    drawCinemaBackdrop(painter, QSizeF(width(), height()), m_glow, m_drift);
}

qreal SplashBackdrop::glowRadius(QSizeF size, qreal g)
{
    return (0.42 + 0.04 * g) * size.width();
}

SplashBackdrop::ScreenCircle SplashBackdrop::screenCircle(QSizeF size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    const qreal s = 0.165 * H;
    const qreal c = 0.52 * W;
    const qreal R = (c * c + s * s) / (2 * s);
    const qreal a = std::atan2(c, R - s) * 180 / pi;
    return {QPointF(W / 2, 0.635 * H + R), R, a};
}

QPointF SplashBackdrop::stripOuter(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.04) : (1.04 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t;
    return {x * size.width(), y * size.height()};
}

QPointF SplashBackdrop::stripInner(QSizeF size, bool left, qreal t)
{
    const qreal x = left ? (0.46 * t - 0.06) : (1.06 - 0.46 * t);
    const qreal y = 0.25 + 0.34 * t + 0.045 * t * t + 0.2 * (1 - 0.54 * t);
    return {x * size.width(), y * size.height()};
}

QList<SplashBackdrop::FilmFrame> SplashBackdrop::filmFrames(qreal A, qreal D)
{
    QList<FilmFrame> frames;
    for (int i = 0; i <= 6; ++i) {
        const qreal a = 0.055 * D + i / 7.0;
        const qreal b = 0.055 * D + (i + 0.86) / 7.0;
        const qreal t0 = a < 0.02 ? 0.02 : std::min(a, 0.94);
        const qreal t1 = std::clamp(b, 0.02, 0.96);
        if (!(t0 + 0.01 < t1))
            continue;
        const qreal sine = std::sin(pi * (t0 + t1) / 2);
        const qreal f = sine >= 0 ? A * sine : 0;
        if (f < 0.04)
            continue;
        frames.append({i, t0, t1, f});
    }
    return frames;
}

void SplashBackdrop::drawFilmStrip(QPainter *p, QSizeF size, bool left, qreal A, qreal D)
{
    const qreal W = size.width();
    const qreal H = size.height();
    auto across = [&](qreal t, qreal k) {
        const QPointF o = stripOuter(size, left, t);
        const QPointF i = stripInner(size, left, t);
        return o + k * (i - o);
    };
    auto quad = [&](qreal s0, qreal s1, qreal k0, qreal k1) {
        QPainterPath path(across(s0, k0));
        path.lineTo(across(s1, k0));
        path.lineTo(across(s1, k1));
        path.lineTo(across(s0, k1));
        path.closeSubpath();
        return path;
    };

    // 1. The body: 21 points along the outer edge, back along the inner one.
    QPainterPath body(stripOuter(size, left, 0));
    for (int n = 1; n <= 20; ++n)
        body.lineTo(stripOuter(size, left, n / 20.0));
    for (int n = 20; n >= 0; --n)
        body.lineTo(stripInner(size, left, n / 20.0));
    body.closeSubpath();
    const QPointF from = left ? QPointF(0, H / 2) : QPointF(W, H / 2);
    const QPointF to = left ? QPointF(0.42 * W, H / 2) : QPointF(0.58 * W, H / 2);
    p->setPen(Qt::NoPen);
    p->setBrush(withStops(QLinearGradient(from, to), {{0, 0, 0, 0, 0},
                                                      {0.22, 212, 166, 98, 0.16 * A},
                                                      {0.65, 224, 176, 106, 0.22 * A},
                                                      {1, 0, 0, 0, 0}}));
    p->drawPath(body);

    // 2. The frames with their perforations.
    for (const FilmFrame &fr : filmFrames(A, D)) {
        const QPainterPath frame = quad(fr.t0, fr.t1, 0.16, 0.84);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(6, 7, 11, 0.62 * fr.f));
        p->drawPath(frame);
        QPen edge(rgba(214, 168, 100, 0.15 * fr.f), 0.75, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p->setPen(edge);
        p->setBrush(Qt::NoBrush);
        p->drawPath(frame);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(5, 6, 10, 0.78 * fr.f));
        for (int j = 0; j < 4; ++j) {
            const qreal u = j / 4.0 + 0.05;
            const qreal s0 = fr.t0 + (fr.t1 - fr.t0) * u;
            const qreal s1 = fr.t0 + (fr.t1 - fr.t0) * (u + 0.13);
            p->drawPath(quad(s0, s1, 0.04, 0.115));
            p->drawPath(quad(s0, s1, 0.885, 0.96));
        }
    }
}

void SplashBackdrop::drawCinemaBackdrop(QPainter *p, QSizeF size, qreal G, qreal D)
{
    const qreal W = size.width();
    const qreal H = size.height();
    if (W <= 0 || H <= 0)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);

    // 1. Base.
    p->setBrush(withStops(QLinearGradient(W / 2, 0, W / 2, H), {{0, 3, 4, 7, 1},
                                                               {0.46, 6, 8, 13, 1},
                                                               {0.64, 16, 16, 20, 1},
                                                               {1, 2, 3, 6, 1}}));
    p->drawRect(QRectF(0, 0, W, H));

    // 2. Glow.
    const QPointF top(W / 2, 0.635 * H);
    const qreal r = glowRadius(size, G);
    fillCircle(p, top, r, withStops(QRadialGradient(top, r), {{0, 255, 228, 172, 0.34 * G},
                                                             {0.4, 217, 155, 66, 0.18 * G},
                                                             {0.72, 110, 83, 48, 0.07 * G},
                                                             {1, 0, 0, 0, 0}}));

    // 3. Film strips.
    drawFilmStrip(p, size, true, 0.72 * G, D);
    drawFilmStrip(p, size, false, 0.72 * G, D);

    // 4. Screen.
    const ScreenCircle sc = screenCircle(size);
    const QPointF screenLight(W / 2, 0.645 * H);
    fillCircle(p, sc.centre, sc.radius,
               withStops(QRadialGradient(screenLight, 0.58 * W), {{0, 36, 38, 48, 1},
                                                                 {0.22, 21, 24, 34, 1},
                                                                 {0.52, 10, 12, 19, 1},
                                                                 {0.85, 4, 6, 10, 1},
                                                                 {1, 2, 3, 6, 1}}));

    // 5. Rim: the short arc through the top point, stroked twice.
    QPainterPath rim;
    const QRectF box(sc.centre.x() - sc.radius, sc.centre.y() - sc.radius, 2 * sc.radius, 2 * sc.radius);
    // QPainterPath angles run counter-clockwise with y up: -90° (down-is-positive) is +90° here.
    rim.arcMoveTo(box, 90 + sc.halfAngleDegrees);
    rim.arcTo(box, 90 + sc.halfAngleDegrees, -2 * sc.halfAngleDegrees);
    const QPointF l(0, 0.635 * H), rr(W, 0.635 * H);
    auto strokeRim = [&](qreal width, std::initializer_list<Stop> stops) {
        QPen pen(QBrush(withStops(QLinearGradient(l, rr), stops)), width, Qt::SolidLine, Qt::RoundCap,
                 Qt::MiterJoin);
        pen.setMiterLimit(10);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawPath(rim);
    };
    strokeRim(7.5, {{0, 0, 0, 0, 0},
                    {0.14, 196, 138, 59, 0.25 * G},
                    {0.38, 245, 196, 105, 0.55 * G},
                    {0.5, 255, 244, 214, 0.9 * G},
                    {0.62, 245, 196, 105, 0.55 * G},
                    {0.86, 196, 138, 59, 0.25 * G},
                    {1, 0, 0, 0, 0}});
    strokeRim(1.6, {{0, 0, 0, 0, 0},
                    {0.28, 240, 185, 96, 0.88 * G},
                    {0.5, 255, 251, 240, G},
                    {0.72, 240, 185, 96, 0.88 * G},
                    {1, 0, 0, 0, 0}});

    // 6. Wide flare, in its own scaled copy of the context.
    p->save();
    p->translate(top);
    p->scale(1.65, 0.52);
    const qreal fr = 0.085 * W;
    fillCircle(p, QPointF(0, 0), fr, withStops(QRadialGradient(QPointF(0, 0), fr),
                                               {{0, 255, 254, 246, 0.96 * G},
                                                {0.24, 255, 230, 168, 0.62 * G},
                                                {0.55, 230, 162, 60, 0.22 * G},
                                                {1, 0, 0, 0, 0}}));
    p->restore();

    // 7. Streak flare, in a fresh copy.
    p->save();
    p->translate(top);
    p->scale(4.2, 0.09);
    const qreal sr = 0.065 * W;
    fillCircle(p, QPointF(0, 0), sr, withStops(QRadialGradient(QPointF(0, 0), sr),
                                               {{0, 255, 253, 244, 0.92 * G},
                                                {0.35, 247, 206, 120, 0.42 * G},
                                                {1, 0, 0, 0, 0}}));
    p->restore();
    p->restore();
}
