#pragma once

// The client itself inside the test process, on a ClientProfile: the profile's XDG homes for
// the process, a settings store over the profile's settings file with the token in memory,
// and the one window open, exposed and active.
//
//   quorlin::e2e::ClientProfile profile(dir + "/profile", server.baseUrl());
//   auto app = quorlin::e2e::openInProcess(profile);
//   QVERIFY(app);
//
// Header-only, for tests that link quorlin_core besides quorlin_e2e_support.

#include "E2eSupport.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TokenStore.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace quorlin::e2e {

// Null when the window could not be built, exposed or activated.
inline std::unique_ptr<QuorlinMacApp> openInProcess(const ClientProfile &profile)
{
    qputenv("XDG_CONFIG_HOME", profile.configHome().toUtf8());
    qputenv("XDG_CACHE_HOME", profile.cacheHome().toUtf8());
    qputenv("XDG_DATA_HOME", profile.dataHome().toUtf8());
    TokenStore *tokens = TokenStore::inMemory();
    auto *store = new LocalStore(profile.settingsPath(), tokens);
    tokens->setParent(store);

    auto app = std::make_unique<QuorlinMacApp>(store);
    if (!app->open())
        return nullptr;
    QQuickWindow *window = app->window();
    window->requestActivate(); // no window manager: give the window the focus
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    if (!QTest::qWaitFor([window] { return window->isActive(); }, 5000))
        return nullptr;
    return app;
}

} // namespace quorlin::e2e
