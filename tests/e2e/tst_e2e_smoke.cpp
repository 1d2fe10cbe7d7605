#include "E2eSupport.h"
#include "GuiTest.h"

#include <QDir>
#include <QJsonObject>
#include <QtTest>

using namespace quorlin::e2e;

// The whole program: the client on a fresh profile against the local content server shows
// its window, drawn, and whatever it asks the server carries the client's own headers. The
// suite runs it on X11, once more as a native Wayland client under weston and once more with
// Qt Quick's software adaptation (no OpenGL).
class TestE2eSmoke : public QObject
{
    Q_OBJECT

    static void checkClientHeaders(const ContentServer &server, const QString &token)
    {
        const QList<QJsonObject> requests = server.requests();
        QVERIFY(!requests.isEmpty());
        for (const QJsonObject &r : requests) {
            const QString target = r.value(QLatin1String("target")).toString();
            if (!target.startsWith(QLatin1String("/api/")) ||
                requestHeader(r, QStringLiteral("User-Agent")) == ContentServer::supportUserAgent())
                continue;
            QCOMPARE(requestHeader(r, QStringLiteral("User-Agent")), QStringLiteral("QuorlinMac/1.0.1 (macOS)"));
            QCOMPARE(requestHeader(r, QStringLiteral("Accept")), QStringLiteral("application/json"));
            const QString authorization = requestHeader(r, QStringLiteral("Authorization"));
            QVERIFY2(token.isEmpty() ? authorization.isEmpty() : authorization == QStringLiteral("Bearer ") + token,
                     qPrintable(target + QStringLiteral(": ") + authorization));
        }
    }

private slots:
    void clientStartsAgainstLocalServer()
    {
        const QString dir = testDir(QStringLiteral("e2e-smoke"));
        ContentServer server(dir + QStringLiteral("/server"));
        QVERIFY2(server.start({QStringLiteral("--no-media")}), qPrintable(server.errorString()));

        ClientProfile profile(dir + QStringLiteral("/profile"), server.baseUrl());
        ClientProcess client;
        QVERIFY(client.start(profile));
        const quint32 window = client.waitForWindow(QStringLiteral("澜映"), 30000);
        QVERIFY2(window != 0, qPrintable(QStringLiteral("no client window; client said: ") + client.output()));
        const QSize size = ClientProcess::windowSize(window);
        QVERIFY2(size.width() >= 1024 && size.height() >= 660, qPrintable(QStringLiteral("window %1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(!ClientProcess::grab(window).isNull());

        // The start-up task loads the home feed; every request carries the client's headers
        // and, without a member, no bearer token and no member refresh.
        QVERIFY2(server.waitForRequest(QStringLiteral("/api/tv/home"), 20000), qPrintable(client.output()));
        QTest::qWait(1000);
        checkClientHeaders(server, QString());
        QVERIFY(server.requestsTo(QStringLiteral("/api/tv/auth/me")).isEmpty());
        // What the user sees, kept as a test artefact for a look by hand. In the compositor
        // and in the software run (both have the display to itself) it is the home screen
        // drawn, not a black or empty window. On the shared X display other tests' windows may
        // lie over this one, and what they cover reads back as theirs.
        const bool alone = onWayland() || onSoftwareRenderer();
        if (alone)
            QVERIFY2(waitUntil([&] { return showsContent(ClientProcess::grab(window)); }, 10000),
                     qPrintable(client.output()));
        QTest::qWait(2500);
        const QImage shot = ClientProcess::grab(window);
        QVERIFY(!shot.isNull());
        QVERIFY(!alone || showsContent(shot));
        const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(artifacts);
        QVERIFY(shot.save(artifacts + (onWayland()             ? QStringLiteral("/e2e-smoke-window-wayland.png")
                                       : onSoftwareRenderer() ? QStringLiteral("/e2e-smoke-window-software.png")
                                                              : QStringLiteral("/e2e-smoke-window.png"))));
        QVERIFY2(client.isRunning(), qPrintable(client.output()));
        client.stop();
    }

    void memberIsRefreshedWithTheStoredToken()
    {
        const QString dir = testDir(QStringLiteral("e2e-smoke-member"));
        ContentServer server(dir + QStringLiteral("/server"));
        QVERIFY2(server.start({QStringLiteral("--no-media")}), qPrintable(server.errorString()));
        const QString token = server.login();
        QVERIFY(!token.isEmpty());

        // A token kept by an older client in the settings file is still read.
        ClientProfile profile(dir + QStringLiteral("/profile"), server.baseUrl());
        profile.setValue(QStringLiteral("quorlin.mac.auth_token"), token);
        ClientProcess client;
        QVERIFY(client.start(profile));
        QVERIFY2(client.waitForWindow(QStringLiteral("澜映"), 30000) != 0, qPrintable(client.output()));
        QVERIFY2(server.waitForRequest(QStringLiteral("/api/tv/auth/me"), 20000), qPrintable(client.output()));
        QVERIFY(!server.requestsTo(QStringLiteral("/api/tv/home")).isEmpty());
        checkClientHeaders(server, token);
        client.stop();
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eSmoke)
#include "tst_e2e_smoke.moc"
