#pragma once

// Frame times of a scroll, for the benchmarks of scrolling screens: moves a Flickable a fixed
// step on every frame from where it is to its end and gives the intervals between swapped
// frames (median, 95th percentile, worst, count over 50 ms), with the process's peak memory.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quorlin::bench {

inline double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

struct FrameStats {
    double medianMs = 0;
    double p95Ms = 0;
    double worstMs = 0;
    int over50 = 0;
    int frames = 0;
};

// The scroll position at which `flickable` shows its end.
inline qreal scrollEnd(QQuickItem *flickable)
{
    return flickable->property("contentHeight").toReal() + flickable->property("originY").toReal()
        + flickable->property("bottomMargin").toReal() - flickable->height();
}

// Moves the view's scroll `step` pixels down on every frame until its end; returns the
// intervals between swapped frames.
inline FrameStats scrollToEnd(QQuickWindow &view, QQuickItem *flickable, qreal step)
{
    std::vector<qint64> swaps;
    QMutex lock;
    QElapsedTimer clock;
    clock.start();
    auto swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        QMutexLocker l(&lock);
        swaps.push_back(clock.nsecsElapsed());
    }, Qt::DirectConnection);
    bool done = false;
    auto animate = QObject::connect(&view, &QQuickWindow::afterAnimating, flickable, [&] {
        if (done)
            return;
        const qreal end = scrollEnd(flickable);
        const qreal y = flickable->property("contentY").toReal();
        if (y >= end - 0.5) {
            done = true;
            return;
        }
        flickable->setProperty("contentY", std::min(end, y + step));
    }, Qt::DirectConnection);
    view.update();
    QElapsedTimer guard;
    guard.start();
    while (!done && guard.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view.update();
    }
    QCoreApplication::processEvents();
    QObject::disconnect(swapped);
    QObject::disconnect(animate);

    std::vector<double> intervals;
    {
        QMutexLocker l(&lock);
        for (size_t i = 1; i < swaps.size(); ++i) {
            intervals.push_back((swaps[i] - swaps[i - 1]) / 1e6);
            if (qEnvironmentVariableIsSet("BENCH_TRACE") && intervals.back() > 30)
                std::fprintf(stderr, "slow frame %zu of %zu: %.1f ms\n", i, swaps.size(), intervals.back());
        }
    }
    FrameStats s;
    if (intervals.empty())
        return s;
    s.frames = int(intervals.size());
    s.over50 = int(std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 50; }));
    std::sort(intervals.begin(), intervals.end());
    s.worstMs = intervals.back();
    s.medianMs = intervals[intervals.size() / 2];
    s.p95Ms = intervals[std::min(intervals.size() - 1, intervals.size() * 95 / 100)];
    return s;
}

inline void report(benchmark::State &state, const FrameStats &s, qreal height)
{
    state.SetIterationTime(s.medianMs / 1000.0);
    state.counters["median_ms"] = s.medianMs;
    state.counters["p95_ms"] = s.p95Ms;
    state.counters["worst_ms"] = s.worstMs;
    state.counters["frames_over_50ms"] = s.over50;
    state.counters["frames"] = s.frames;
    state.counters["scroll_px"] = height;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

// Scrolls `flickable` to its end and reports the frames and the height scrolled.
inline void measureScroll(benchmark::State &state, QQuickWindow &view, QQuickItem *flickable, qreal step)
{
    const FrameStats s = scrollToEnd(view, flickable, step);
    report(state, s, flickable->property("contentHeight").toReal());
}

// Runs the event loop for `ms` milliseconds.
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace quorlin::bench
