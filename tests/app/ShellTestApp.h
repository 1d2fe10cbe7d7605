#pragma once

// The whole application (store, client, shared state, window) for a GUI test: its settings in
// a file of the test's own below QUORLIN_TEST_TMP, the token in memory (or in a secret-store
// item of the test's own), the XDG homes (image cache and the like) below the same folder, and
// the server address given.

#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QString>
#include <QtGlobal>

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

} // namespace shell_test
