// One animation frame of the splash backdrop at the window's default size (1360 × 840): what
// the item draws anew for it (the strips' frames, into their two images; the other layers are
// textures kept by the scene graph), beside the full drawing of every layer from scratch (the
// baseline), over the frames of the animated part of the script (glow and drift as the script
// moves them). The ratio is printed at the end.
#include "SplashBackdrop.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

const QSize canvas(1360, 840);
double g_full = 0, g_cached = 0;

// Frame i of the backdrop's 2.2 s at 60 frames a second: the glow eases from 0.45 to 1 over
// the first 0.82 s, the drift runs linearly over all of it.
void frame(int i, qreal *g, qreal *d)
{
    const int frames = 132;
    const qreal t = (i % frames) / 60.0;
    const qreal u = std::min<qreal>(1, t / 0.82);
    const qreal eased = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
    *g = 0.45 + 0.55 * eased;
    *d = t / 2.2;
}

void BM_FullDrawing(benchmark::State &state)
{
    QImage img(canvas, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        qreal g, d;
        frame(i++, &g, &d);
        img.fill(Qt::transparent);
        QPainter p(&img);
        SplashBackdrop::drawCinemaBackdrop(&p, QSizeF(canvas), g, d);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_FrameLayers(benchmark::State &state)
{
    QImage left, right;
    int i = 0;
    for (auto _ : state) {
        qreal g, d;
        frame(i++, &g, &d);
        SplashBackdrop::drawFrameLayers(&left, &right, QSizeF(canvas), 1, g, d);
        benchmark::DoNotOptimize(left.constBits());
        benchmark::DoNotOptimize(right.constBits());
    }
}

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.benchmark_name().find("BM_FullDrawing") == 0)
                g_full = r.GetAdjustedRealTime();
            else if (r.benchmark_name().find("BM_FrameLayers") == 0)
                g_cached = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_FullDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameLayers)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_full > 0 && g_cached > 0)
        std::printf("\nsplash frame: drawn anew %.2f ms, full drawing %.2f ms (baseline): %.1f× faster\n",
                    g_cached, g_full, g_full / g_cached);
    return 0;
}
