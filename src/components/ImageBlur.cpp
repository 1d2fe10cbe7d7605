/*
 * Approximates a Gaussian blur with three box averages, each run along rows and then along
 * columns. Large radii are first scaled down together with the image, which bounds the work. Each
 * box pass keeps a running sum, so its cost per pixel does not grow with the radius.
 */
#include "ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Widths of three box blurs whose succession approximates a Gaussian of `sigma`.
std::vector<int> boxesFor(double sigma)
{
    const int n = 3;
    // Three boxes of width w have a joint variance of 3(w² − 1)/12, and this solves for w. With
    // sigma 2, ideal is 4.12, lower becomes 3, upper 5 and m rounds to 2, giving widths 3, 3 and
    // 5.
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    // Odd widths have a centre pixel, so the passes do not shift the image.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n)
                                / (-4 * lower - 4));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i)
        sizes.push_back(i < m ? lower : upper);
    return sizes;
}

// One box pass along rows (or columns) of a premultiplied ARGB32 image, edges clamped.
void boxPass(const QImage &src, QImage &dst, int r, bool horizontal)
{
    const int w = src.width();
    const int h = src.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const double scale = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](const QImage &img, int i) -> QRgb {
            // Beyond the edge the border pixel repeats, so edges do not fade towards transparent.
            i = std::clamp(i, 0, len - 1);
            return horizontal ? reinterpret_cast<const QRgb *>(img.constScanLine(line))[i]
                              : reinterpret_cast<const QRgb *>(img.constScanLine(i))[line];
        };
        long sum[4] = {0, 0, 0, 0};
        // The window starts one step to the left. With r = 1 it holds −2, −1 and 0; the first step
        // below adds 1 and drops −2, leaving −1 to 1 around pixel 0.
        for (int i = -r - 1; i < r; ++i) {
            const QRgb p = pixel(src, i);
            sum[0] += qAlpha(p); sum[1] += qRed(p); sum[2] += qGreen(p); sum[3] += qBlue(p);
        }
        for (int i = 0; i < len; ++i) {
            // Source pixels are read again when they leave the window, so src and dst must be
            // different images.
            const QRgb in = pixel(src, i + r);
            const QRgb out = pixel(src, i - r - 1);
            sum[0] += qAlpha(in) - qAlpha(out);
            sum[1] += qRed(in) - qRed(out);
            sum[2] += qGreen(in) - qGreen(out);
            sum[3] += qBlue(in) - qBlue(out);
            const QRgb v = qRgba(int(sum[1] * scale + 0.5), int(sum[2] * scale + 0.5),
                                 int(sum[3] * scale + 0.5), int(sum[0] * scale + 0.5));
            if (horizontal)
                reinterpret_cast<QRgb *>(dst.scanLine(line))[i] = v;
            else
                reinterpret_cast<QRgb *>(dst.scanLine(i))[line] = v;
        }
    }
}

} // namespace

QImage quorlin::blurredImage(const QImage &source, qreal radius)
{
    if (radius <= 0 || source.isNull())
        return source;
    // Blur a reduced copy: a quarter of the pixels per halving, the look is the same once
    // it is stretched back by the scene graph's linear filtering.
    int factor = 1;
    // Halves while the reduced radius stays at 2.5 or more, up to 8: radius 12 gives factor 4 and
    // sigma 3.
    while (factor < 8 && radius / (factor * 2) >= 2.5)
        factor *= 2;
    // boxPass reads pixels as 32-bit QRgb, and averaging premultiplied channels keeps transparent
    // pixels from bleeding their colour.
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (factor > 1) {
        const QSize small(std::max(1, source.width() / factor), std::max(1, source.height() / factor));
        work = work.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const double sigma = radius / factor;
    QImage tmp(work.size(), QImage::Format_ARGB32_Premultiplied);
    for (int box : boxesFor(sigma)) {
        // A box of width 1 changes nothing, so it is skipped.
        const int r = (box - 1) / 2;
        if (r < 1)
            continue;
        // Rows go into tmp and columns come back, so each round ends with its result in work.
        boxPass(work, tmp, r, true);
        boxPass(tmp, work, r, false);
    }
    return work;
}
