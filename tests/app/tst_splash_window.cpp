#include "AppState.h"
#include "GuiTest.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "ShellTestApp.h"
#include "TestHttpServer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <atomic>

// The launch splash in the application's own window, timed from the first frame that shows
// it: the window's first frame is made slow on purpose (as on a machine that takes long to
// draw it), and the splash still runs its whole script where it can be seen.
class TestSplashWindow : public QObject
{
    Q_OBJECT

private slots:
    void splashTimedFromItsFirstDrawnFrame_data()
    {
        QTest::addColumn<bool>("feedAnswers");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        QTest::newRow("ready feed") << true << 1610 << 1860;
        QTest::newRow("feed that never answers") << false << 2810 << 3060;
    }
    void splashTimedFromItsFirstDrawnFrame()
    {
        QFETCH(bool, feedAnswers);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        quorlin::test::TestHttpServer server;
        server.route("GET", "/api/tv/home",
                     feedAnswers ? quorlin::test::Reply::json("{\"code\":0,\"data\":{\"site_name\":\"测试站\"}}")
                                 : quorlin::test::Reply::neverAnswer());
        auto app = shell_test::makeApp(QStringLiteral("splash-window"), server.baseUrl());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(app->open());
        QQuickWindow *window = app->window();
        QVERIFY(window);
        auto *loader = quorlin::test::findItem(window->contentItem(), QStringLiteral("splashLoader"));
        QVERIFY(loader);
        // The overlay goes when the splash ends, possibly before the connections below are
        // dropped; the scene graph's callbacks run while the GUI thread (which deletes it)
        // waits, so the guard is read safely there.
        QPointer<QQuickItem> overlay = loader->property("item").value<QQuickItem *>();
        QVERIFY(overlay);

        // Frames are watched where they are made: the first one is held 700 ms; the time of
        // the first swap of a frame whose scene had the overlay visible is noted.
        std::atomic<bool> held{false};
        std::atomic<bool> overlayInScene{false};
        std::atomic<qint64> drawnAt{-1};
        connect(window, &QQuickWindow::beforeRendering, this, [&] {
            if (!held.exchange(true))
                QThread::msleep(700);
        }, Qt::DirectConnection);
        connect(window, &QQuickWindow::beforeSynchronizing, this, [&] {
            if (overlay && overlay->isVisible())
                overlayInScene = true;
        }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, [&] {
            qint64 none = -1;
            if (overlayInScene)
                drawnAt.compare_exchange_strong(none, clock.elapsed());
        }, Qt::DirectConnection);
        qint64 endedAt = -1;
        connect(app->appState(), &AppState::showSplashChanged, this, [&] {
            if (!app->appState()->showSplash() && endedAt < 0)
                endedAt = clock.elapsed();
        });

        QTRY_VERIFY_WITH_TIMEOUT(endedAt >= 0, 10000);
        QVERIFY(drawnAt >= 0);
        QVERIFY(held);
        const qint64 shown = endedAt - drawnAt;
        QVERIFY2(shown >= earliest && shown <= latest,
                 qPrintable(QStringLiteral("shown %1 ms from its first drawn frame").arg(shown)));
        window->disconnect(this);
    }
};

QUORLIN_GUI_TEST_MAIN(TestSplashWindow)
#include "tst_splash_window.moc"
