// The client side of the start-up benchmark: the application exactly as main() builds it,
// over the settings file given as the first argument (the token in memory, so the desktop's
// secret store does not enter the figure). Prints one line on stdout at each of these
// moments, in the order they happen, and keeps running until it is ended:
//
//   splash   the first frame on screen whose scene has the launch splash visible
//   content  the first frame on screen whose scene holds the home feed's content (a visible
//            text of the home screen showing the feed's first hero title or, without hero
//            titles, its first shelf's title), under the splash or not
//   data     the first frame drawn after the feed reached the shared state (the figure this
//            benchmark reported first)
//   shown    the first frame after the splash cleared: the home screen as the user sees it
//
// A frame counts from the GUI thread's last look at the items before its scene is
// synchronised (afterAnimating) to the swap of the frame rendered from that scene.

#include "AppState.h"
#include "ImageCacheManager.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TokenStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdio>

namespace {

QElapsedTimer g_clock;
bool g_phases = false;

// With STARTUP_PROBE_PHASES set, the phases go to stderr (ms since main() began).
void phase(const char *what)
{
    if (g_phases)
        std::fprintf(stderr, "%6lld ms  %s\n", static_cast<long long>(g_clock.elapsed()), what);
}

// One moment to report: seen on the GUI thread before a sync, carried by that sync, reported
// at the swap of the frame rendered from it.
struct Moment
{
    const char *line;
    std::atomic<bool> seen{false};
    std::atomic<bool> synced{false};
    std::atomic<bool> reported{false};
};

enum MomentIndex { Splash, Content, Data, Shown };
std::array<Moment, 4> g_moments{{{"splash"}, {"content"}, {"data"}, {"shown"}}};

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// A visible text item below `item` showing exactly `text`.
bool showsText(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return true;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (showsText(child, text))
            return true;
    return false;
}

QString feedMarker(const HomeData &feed)
{
    if (!feed.hero.isEmpty())
        return feed.hero.constFirst().title;
    if (!feed.shelves.isEmpty())
        return feed.shelves.constFirst().title;
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: startup_probe_client SETTINGS_FILE\n", stderr);
        return 2;
    }
    g_clock.start();
    g_phases = qEnvironmentVariableIsSet("STARTUP_PROBE_PHASES");
    QuorlinMacApp::prepareProcess();
    QGuiApplication app(argc, argv);
    phase("application object");
    QuorlinMacApp::configureApplication(&app);

    TokenStore *tokens = TokenStore::inMemory();
    auto *store = new LocalStore(QString::fromLocal8Bit(argv[1]), tokens);
    tokens->setParent(store);
    QuorlinMacApp quorlin(store);
    phase("application built");
    if (!quorlin.open())
        return 1;
    phase("window opened");
    QTimer::singleShot(0, [] { phase("event loop running"); });

    AppState *state = quorlin.appState();
    QQuickWindow *window = quorlin.window();
    QObject::connect(state, &AppState::homeDataChanged, state, [state] {
        if (!feedMarker(state->homeData()).isEmpty() && !g_moments[Data].seen.exchange(true))
            phase("home feed in the shared state");
    });
    QObject::connect(state, &AppState::showSplashChanged, state, [state] {
        if (!state->showSplash()) {
            g_moments[Shown].seen = true;
            phase("splash cleared");
            // What the decoded pictures hold of the memory read after the splash.
            if (g_phases) {
                QTimer::singleShot(1500, [] {
                    const auto &images = ImageCacheManager::shared()->memoryCache();
                    std::fprintf(stderr, "%6lld ms  %d pictures in memory, %.1f MiB\n",
                                 static_cast<long long>(g_clock.elapsed()), images.count(),
                                 images.cost() / 1048576.0);
                });
            }
        }
    });
    // The items as the coming sync will carry them.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [state, window] {
        if (!g_moments[Splash].seen) {
            QQuickItem *loader = findNamed(window->contentItem(), QStringLiteral("splashLoader"));
            auto *overlay = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
            if (overlay && overlay->isVisible() && overlay->opacity() > 0)
                g_moments[Splash].seen = true;
        }
        if (!g_moments[Content].seen) {
            const QString marker = feedMarker(state->homeData());
            QQuickItem *home = marker.isEmpty()
                ? nullptr : findNamed(window->contentItem(), QStringLiteral("homeScreen"));
            if (home && showsText(home, marker)) {
                g_moments[Content].seen = true;
                phase("home content in the scene");
            }
        }
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [] {
        for (Moment &m : g_moments)
            if (m.seen)
                m.synced = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        for (Moment &m : g_moments) {
            if (m.synced && !m.reported.exchange(true)) {
                if (g_phases)
                    std::fprintf(stderr, "%6lld ms  frame: %s\n",
                                 static_cast<long long>(g_clock.elapsed()), m.line);
                std::printf("%s\n", m.line);
                std::fflush(stdout);
            }
        }
    }, Qt::DirectConnection);
    return app.exec();
}
