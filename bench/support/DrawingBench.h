#pragma once

// The frame of a benchmark that draws into a window: it needs a display (without one it says
// so and ends with 0), OpenGL chosen before the application object exists, and the "C"
// numeric locale after it (mpv refuses any other).
//
//   int main(int argc, char **argv)
//   {
//       if (!quorlin::bench::hasDisplay("bench_x"))
//           return 0;
//       quorlin::bench::DrawingApp app(argc, argv);
//       ... register the benchmarks ...
//       quorlin::bench::runBenchmarks(argc, argv);
//   }

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>
#include <cstdio>

namespace quorlin::bench {

// False, after a line on standard error, when no display is set.
inline bool hasDisplay(const char *benchmarkName)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    std::fprintf(stderr, "%s needs a display (scripts/bench.sh starts Xvfb)\n", benchmarkName);
    return false;
}

// The application object of a drawing benchmark.
class DrawingApp
{
public:
    DrawingApp(int &argc, char **argv) : m_app(argc, argv) { std::setlocale(LC_NUMERIC, "C"); }

private:
    struct OpenGL {
        OpenGL() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }
    };
    OpenGL m_openGL; // chosen before the application object is made
    QGuiApplication m_app;
};

// Runs the registered benchmarks with the command line's options.
inline void runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace quorlin::bench
