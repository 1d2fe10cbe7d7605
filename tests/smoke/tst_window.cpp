#include "GuiTest.h"
#include "QuorlinMacApp.h"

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
        QuorlinMacApp app;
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
