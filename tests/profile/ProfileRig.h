#pragma once

// The whole application over a TestHttpServer for the account screen's tests: settings in a
// file of the test's own, the token in a secret-store item of the test's own (the suite's real
// Secret Service), the window with its top bar, and helpers to reach the screen's items.

#include "AppState.h"
#include "LocalStore.h"
#include "MacRouteKind.h"
#include "ProfileView.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "TestHttpServer.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace profile_test {

using namespace quorlin::test;

inline QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", "success"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

inline QJsonObject historyJson(qint64 serverId, qint64 contentId, const QString &title, int percent = 40)
{
    return QJsonObject{{"id", QStringLiteral("h%1").arg(serverId)}, {"server_id", serverId},
                       {"content_id", contentId}, {"vod_id", QString::number(1000 + contentId)},
                       {"source_key", "xinghe"}, {"title", title}, {"episode", 1},
                       {"source_name", "星河资源"}, {"percent", percent}, {"timestamp", 1700000000 + serverId}};
}

inline QJsonObject favoriteJson(qint64 id, qint64 contentId, const QString &title)
{
    return QJsonObject{{"id", id}, {"content_id", contentId}, {"title", title}, {"year", "2024"}};
}

inline QJsonObject memberJson(const QString &email = "m@example.org", const QString &nickname = "小澜", bool vip = true)
{
    return QJsonObject{{"id", 7}, {"email", email}, {"nickname", nickname}, {"is_vip", vip}};
}

struct Rig {
    TestHttpServer server;
    QString dir;
    QString service;
    LocalStore *store = nullptr; // owned by the app's client
    std::unique_ptr<QuorlinMacApp> app;
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;

    // The server's answers every test starts from: an empty home feed, the member's two lists
    // and the member.
    void defaultRoutes(const QJsonArray &history, const QJsonArray &favorites)
    {
        server.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{{"site_name", "澜映"}})));
        server.route("GET", "/api/member/history", Reply::json(envelope(QJsonObject{{"items", history}})));
        server.route("GET", "/api/tv/favorites", Reply::json(envelope(QJsonObject{{"items", favorites}})));
        server.route("GET", "/api/tv/auth/me", Reply::json(envelope(memberJson())));
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", "tok-login"}, {"member", memberJson()}})));
        server.route("POST", "/api/tv/auth/logout", Reply::json(envelope(QJsonObject{})));
        server.route("POST", "/api/member/history/delete", Reply::json(envelope(QJsonObject{})));
        server.route("POST", "/api/tv/favorites/delete", Reply::json(envelope(QJsonObject{})));
        server.route("POST", "/api/member/history/sync", Reply::json(envelope(QJsonObject{{"items", history}})));
        server.route("POST", "/api/tv/favorites/sync", Reply::json(envelope(QJsonObject{{"items", favorites}})));
    }

    // A fresh profile; `token` (when not empty) is left in the secret store with a cached member
    // as a previous run would have. Opens the window and waits for the start-up work to end.
    bool start(const QString &name, const QString &token = {}, bool secretStore = true)
    {
        dir = freshTestDir(name);
        qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (dir + "/cache").toUtf8());
        qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
        service = "QuorlinTest-profile-" + name;
        if (secretStore) {
            TokenStore writer(service, "auth_token");
            writer.setJobTimeout(std::chrono::milliseconds(5000));
            QCoro::waitFor(writer.ready());
            QCoro::waitFor(writer.store(token));
        }
        auto *tokens = new TokenStore(service, "auth_token");
        tokens->setJobTimeout(std::chrono::milliseconds(5000));
        store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(server.baseUrl());
        if (!token.isEmpty()) {
            MemberProfile m;
            m.id = 7;
            m.email = "cached@example.org";
            store->setMember(m);
        }
        app = std::make_unique<QuorlinMacApp>(store);
        if (!app->open())
            return false;
        window = app->window();
        state = app->appState();
        window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        // No window manager: the window has the focus only once it asked for it.
        if (!QTest::qWaitFor([this] { return window->isActive(); }, 5000))
            return false;
        // The start-up work: the token read, the feed, the member refresh.
        if (!QTest::qWaitFor([this] { return store->tokenKnown() && !state->homeLoading(); }, 20000))
            return false;
        // The launch splash covers the window (and takes its clicks) until it ends.
        if (!QTest::qWaitFor([this] { return !state->showSplash(); }, 20000))
            return false;
        QTest::qWait(300);
        server.clearRequests();
        return true;
    }

    // The requests since the last clear as "METHOD target".
    QStringList log() const
    {
        QStringList out;
        for (const Request &r : server.requests())
            out << QString::fromUtf8(r.method + ' ' + r.target);
        return out;
    }

    void openProfile()
    {
        state->openProfile();
        QVERIFY(QTest::qWaitFor([this] { return screen() && view(); }, 5000));
        // The header is laid out over a frame or two once the screen is built.
        QVERIFY(QTest::qWaitFor([this] { return shown(find("tabRow")) && find("accountCard")->height() > 60; }, 5000));
        QTest::qWait(150);
    }
    QQuickItem *screen() const { return findItem(window->contentItem(), "profileScreen"); }
    ProfileView *view() const
    {
        QQuickItem *s = screen();
        return s ? s->property("model").value<ProfileView *>() : nullptr;
    }
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    QQuickItem *fieldInput(const QString &field) const { return findItem(find(field), "fieldInput"); }
    void click(const QString &name) const { quorlin::test::click(window, find(name)); }
    void clickItem(QQuickItem *item) const { quorlin::test::click(window, item); }
    QString text(const QString &name, const char *property = "text") const
    {
        QQuickItem *i = find(name);
        return i ? i->property(property).toString() : QString();
    }

    // Types into a field of the login form, as a user would after clicking it.
    void type(const QString &field, const QString &text) const
    {
        QQuickItem *input = fieldInput(field);
        QVERIFY(input);
        clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        quorlin::test::typeText(window, text);
    }
    void pressReturn(const QString &field) const
    {
        QQuickItem *input = fieldInput(field);
        QVERIFY(input && input->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
    }

    // Keeps what the window shows as a test artefact (build folder, test-artifacts/).
    void saveShot(const QString &name) const
    {
        const QString folder = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(folder);
        QVERIFY(window->grabWindow().save(folder + "/" + name));
    }

    // The token the secret store holds for this test, read as the next run would.
    QString storedToken() const
    {
        TokenStore reader(service, "auth_token");
        QCoro::waitFor(reader.ready());
        return reader.token();
    }
};

} // namespace profile_test
