#include "E2eSupport.h"
#include "GuiTest.h"

#include <QJsonObject>
#include <QtTest>

using namespace quorlin::e2e;

// The whole program: the client on a fresh profile against the local content server shows
// its window, and whatever it asks the server carries the client's own headers.
class TestE2eSmoke : public QObject
{
    Q_OBJECT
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

        // Let the start-up requests arrive, then check every one of them.
        QTest::qWait(1500);
        for (const QJsonObject &r : server.requests()) {
            const QString target = r.value(QLatin1String("target")).toString();
            if (!target.startsWith(QLatin1String("/api/")))
                continue;
            QCOMPARE(requestHeader(r, QStringLiteral("User-Agent")), QStringLiteral("QuorlinMac/1.0.1 (macOS)"));
            QCOMPARE(requestHeader(r, QStringLiteral("Accept")), QStringLiteral("application/json"));
            // A fresh profile has no member: no bearer token goes out.
            QVERIFY2(requestHeader(r, QStringLiteral("Authorization")).isEmpty(), qPrintable(target));
        }
        QVERIFY2(client.isRunning(), qPrintable(client.output()));
        client.stop();
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eSmoke)
#include "tst_e2e_smoke.moc"
