#pragma once

// A settings store and client for tests: the settings in a file of their own below
// QUORLIN_TEST_TMP, the token in memory (or in the test's own secret-store item), the client
// aimed at a TestHttpServer.
//
//   quorlin::test::TestHttpServer server;
//   quorlin::test::TestClient t(server, "my_test");   // fresh settings file for this test
//   auto result = QCoro::waitFor(t.client->getHome());
//
// Header-only, so that a test links it with nothing but quorlin_core.

#include "LocalStore.h"
#include "QuorlinClient.h"
#include "TestHttpServer.h"
#include "TokenStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

namespace quorlin::test {

// A fresh folder below QUORLIN_TEST_TMP for one test (emptied when it existed).
inline QString freshTestDir(const QString &name)
{
    const QString dir = QStringLiteral(QUORLIN_TEST_TMP "/") + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

enum class TokenBackend {
    Memory,      // the token is never written to a secret store
    SecretStore, // a secret-store item of this test's own (service "QuorlinTest-<name>")
};

struct TestClient {
    std::unique_ptr<QuorlinClient> client;
    LocalStore *store = nullptr; // owned by client
    QString dir;

    TestClient(const TestHttpServer &server, const QString &name, TokenBackend backend = TokenBackend::Memory)
    {
        dir = freshTestDir(name);
        TokenStore *tokens = backend == TokenBackend::Memory
            ? TokenStore::inMemory()
            : new TokenStore(QStringLiteral("QuorlinTest-") + name, QStringLiteral("auth_token"));
        store = new LocalStore(dir + QStringLiteral("/Quorlin.conf"), tokens);
        tokens->setParent(store);
        store->setServerURL(server.baseUrl());
        client = std::make_unique<QuorlinClient>(store);
    }
};

} // namespace quorlin::test
