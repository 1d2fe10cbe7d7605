#pragma once

// The whole application (store, client, shared state, window) for a GUI test: its settings in
// a file of the test's own below QUORLIN_TEST_TMP, the token in memory (or in a secret-store
// item of the test's own), the XDG homes (image cache and the like) below the same folder, and
// the server address given.

#include "AppState.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtGlobal>
#include <QtTest>

#include <memory>

namespace shell_test {

inline std::unique_ptr<QuorlinMacApp> makeApp(const QString &name, const QString &serverUrl,
                                              quorlin::test::TokenBackend backend =
                                                  quorlin::test::TokenBackend::Memory)
{
    const QString dir = quorlin::test::freshTestDir(name);
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir + QStringLiteral("/data")).toUtf8());
    TokenStore *tokens = backend == quorlin::test::TokenBackend::Memory
        ? TokenStore::inMemory()
        : new TokenStore(QStringLiteral("QuorlinTest-") + name, QStringLiteral("auth_token"));
    auto *store = new LocalStore(dir + QStringLiteral("/Quorlin.conf"), tokens);
    tokens->setParent(store);
    store->setServerURL(serverUrl);
    return std::make_unique<QuorlinMacApp>(store);
}

// Waits until the window's views, which build in the background at start, are built.
inline bool waitForViews(QQuickWindow *window, int timeoutMs = 10000)
{
    QObject *view = window ? window->findChild<QObject *>(QStringLiteral("rootContentView")) : nullptr;
    return view && QTest::qWaitFor([view] { return view->property("contentReady").toBool(); }, timeoutMs);
}

// The application's window opened at the client's usual size (1360×840) and exposed, its
// views built (they build in the background at start) and the splash put aside, so that a test
// drives the screens at once. No window when it did not open, was not exposed or did not build
// its views.
struct ShownApp {
    std::unique_ptr<QuorlinMacApp> app;
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;
    QQuickItem *root = nullptr; // the window's content item
};

inline ShownApp showApp(const QString &name, const QString &serverUrl)
{
    ShownApp shown;
    shown.app = makeApp(name, serverUrl);
    QQuickWindow *window = shown.app->open() ? shown.app->window() : nullptr;
    if (!window)
        return shown;
    window->resize(1360, 840);
    if (!QTest::qWaitForWindowExposed(window))
        return shown;
    if (!waitForViews(window))
        return shown;
    shown.window = window;
    shown.state = shown.app->appState();
    shown.state->setShowSplash(false);
    shown.root = window->contentItem();
    return shown;
}

} // namespace shell_test
