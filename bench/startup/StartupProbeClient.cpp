// The client side of the start-up benchmark: the application exactly as main() builds it,
// over the settings file given as the first argument (the token in memory, so the desktop's
// secret store does not enter the figure). Prints "frame" on the first frame drawn after the
// home feed's data reached the shared state, and ends. The launch splash lies over the home
// screen meanwhile; its fixed pauses are not part of this figure.

#include "AppState.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TokenStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: startup_probe_client SETTINGS_FILE\n", stderr);
        return 2;
    }
    // With STARTUP_PROBE_PHASES set, the phases go to stderr (ms since main() began).
    static QElapsedTimer clock;
    clock.start();
    static const bool phases = qEnvironmentVariableIsSet("STARTUP_PROBE_PHASES");
    auto phase = [](const char *what) {
        if (phases)
            std::fprintf(stderr, "%6lld ms  %s\n", static_cast<long long>(clock.elapsed()), what);
    };
    QuorlinMacApp::prepareProcess();
    QGuiApplication app(argc, argv);
    phase("application object");
    QuorlinMacApp::configureApplication(&app);
    phase("application configured");

    TokenStore *tokens = TokenStore::inMemory();
    auto *store = new LocalStore(QString::fromLocal8Bit(argv[1]), tokens);
    tokens->setParent(store);
    QuorlinMacApp quorlin(store);
    phase("application built");
    if (!quorlin.open())
        return 1;
    phase("window loaded");

    AppState *state = quorlin.appState();
    QQuickWindow *window = quorlin.window();
    static std::atomic<bool> dataIn{false};
    static std::atomic<bool> synced{false};
    static std::atomic<bool> reported{false};
    QObject::connect(state, &AppState::homeDataChanged, state, [state, phase] {
        if (!state->homeData().shelves.isEmpty() || !state->homeData().hero.isEmpty()) {
            dataIn = true;
            phase("home feed in the shared state");
        }
    });
    QObject::connect(state, &AppState::homeErrorChanged, state, [phase] { phase("home load started (error cleared)"); });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [phase] {
        static bool first = true;
        if (first)
            phase("first frame");
        first = false;
    }, Qt::QueuedConnection);
    // The scene synchronised after the data arrived holds it; the frame after that shows it.
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [phase] {
        if (dataIn && !synced) {
            synced = true;
            phase("scene synchronised with the feed");
        }
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        if (synced && !reported.exchange(true)) {
            if (phases)
                std::fprintf(stderr, "%6lld ms  frame with the feed\n", static_cast<long long>(clock.elapsed()));
            std::fputs("frame\n", stdout);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
    }, Qt::DirectConnection);
    return app.exec();
}
