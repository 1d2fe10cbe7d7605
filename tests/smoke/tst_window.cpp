#include "GuiTest.h"
#include "LocalStore.h"
#include "QuorlinMacApp.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

// The application's QML loads and opens its one dark window with the right title and sizes.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensMainWindow()
    {
        // A profile of the test's own, aimed at a port nobody listens on.
        const QString dir = quorlin::test::freshTestDir(QStringLiteral("smoke_window"));
        qputenv("XDG_CACHE_HOME", (dir + QStringLiteral("/cache")).toUtf8());
        auto *store = new LocalStore(dir + QStringLiteral("/Quorlin.conf"), TokenStore::inMemory());
        store->tokenStore()->setParent(store);
        store->setServerURL(QStringLiteral("http://127.0.0.1:9"));
        QuorlinMacApp app(store);
        QVERIFY(app.open());
        QCOMPARE(app.engine()->rootObjects().size(), 1);
        auto *window = app.window();
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("澜映"));
        QCOMPARE(window->minimumSize(), QSize(1024, 660));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(1360, 840));
    }
};

QUORLIN_GUI_TEST_MAIN(TestWindow)
#include "tst_window.moc"
