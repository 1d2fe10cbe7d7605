#include "../components/ComponentScene.h"
#include "AppState.h"
#include "GuiTest.h"
#include "QuickTestSupport.h"
#include "QuorlinColors.h"

#include <QAccessible>
#include <QQmlContext>
#include <QWheelEvent>

// The top bar in a real window: the tab strip under the mouse wheel, the leading gap with the
// back button and its tooltip, the strip's fade and what assistive tools read.
class TestTopNavBar : public QObject
{
    Q_OBJECT

    class FedState : public AppState
    {
    public:
        explicit FedState(int channels) : AppState(nullptr)
        {
            HomeData data;
            for (int i = 0; i < channels; ++i) {
                TvChannel c;
                c.id = i + 1;
                c.title = QStringLiteral("频道%1").arg(i + 1);
                c.path = QStringLiteral("/c%1").arg(i + 1);
                data.channels.append(c);
            }
            setHomeData(std::move(data));
        }
    };

    struct Bar
    {
        std::unique_ptr<FedState> state;
        ComponentScene scene;
        QQuickItem *strip = nullptr;

        bool load(int channels, int width)
        {
            state = std::make_unique<FedState>(channels);
            scene.engine.rootContext()->setContextProperty(QStringLiteral("testState"), state.get());
            if (!scene.load("Rectangle { objectName: 'under'; width: parent.width; height: 60; color: '#C03030' }\n"
                            "TopNavBar { objectName: 'bar'; width: parent.width; appState: testState }",
                            QSize(width, 200)))
                return false;
            strip = item("tabStrip");
            return strip != nullptr;
        }
        // Repeater items hang off the visual tree only: walk the item tree.
        QQuickItem *item(const char *name) const
        {
            return quorlin::test::findItem(scene.window->contentItem(), QString::fromLatin1(name));
        }
        qreal offset() const { return strip->property("contentX").toReal(); }
        qreal maxOffset() const
        {
            return std::max<qreal>(0, strip->property("contentWidth").toReal() - strip->width());
        }
        qreal sceneX(const char *name) const { return item(name)->mapToScene(QPointF(0, 0)).x(); }
        // One wheel event over the strip: notches > 0 turn the wheel down (towards the user).
        void wheel(int notches, QPoint pixels = {}) const
        {
            const QPointF pos = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2));
            QWheelEvent ev(pos, scene.window->mapToGlobal(pos), pixels, QPoint(0, -120 * notches),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(scene.window.get(), &ev);
        }
    };

private slots:
    // Wheel notches over the strip, one event per notch. Expected offsets: a number of points,
    // or -1 for the last possible offset (content width less view width), -2 for that less one
    // notch.
    void stripWheelStaysInBounds_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("notches");
        QTest::addColumn<QList<qreal>>("offsets");
        QTest::newRow("fitting, down") << 4 << QList<int>{1, 1, 1} << QList<qreal>{0, 0, 0};
        QTest::newRow("fitting, up") << 4 << QList<int>{-1, -1, -1} << QList<qreal>{0, 0, 0};
        QTest::newRow("fitting, down then up") << 4 << QList<int>{1, 1, -1, -1, -1} << QList<qreal>{0, 0, 0, 0, 0};
        QTest::newRow("overflowing, up at the start") << 30 << QList<int>{-1, -1} << QList<qreal>{0, 0};
        QTest::newRow("overflowing, down then up")
            << 30 << QList<int>{1, 1, 1, -1, -1, -1, -1} << QList<qreal>{48, 96, 144, 96, 48, 0, 0};
        QTest::newRow("overflowing, past the end and back")
            << 30 << QList<int>{80, -1, 1, 1} << QList<qreal>{-1, -2, -1, -1};
        QTest::newRow("overflowing, far past the start") << 30 << QList<int>{2, -80, 1} << QList<qreal>{96, 0, 48};
    }
    void stripWheelStaysInBounds()
    {
        QFETCH(int, channels);
        QFETCH(QList<int>, notches);
        QFETCH(QList<qreal>, offsets);
        Bar bar;
        QVERIFY(bar.load(channels, 1280));
        const qreal homeX = bar.sceneX("homeTab");
        const bool overflowing = bar.maxOffset() > 0;
        QCOMPARE(overflowing, channels > 10);
        for (int i = 0; i < notches.size(); ++i) {
            bar.wheel(notches[i]);
            const qreal want = offsets[i] == -1 ? bar.maxOffset()
                             : offsets[i] == -2 ? bar.maxOffset() - 48 : offsets[i];
            QVERIFY2(qAbs(bar.offset() - want) < 0.01,
                     qPrintable(QStringLiteral("step %1: offset %2, expected %3").arg(i).arg(bar.offset()).arg(want)));
        }
        if (!overflowing)
            QCOMPARE(bar.sceneX("homeTab"), homeX); // "首页" never slides away
    }

    // A touchpad's pixels move the strip by those pixels, also clamped; the offset follows a
    // wider window back into range.
    void stripFollowsPixelsAndTheWidth()
    {
        Bar bar;
        QVERIFY(bar.load(14, 1280));
        QVERIFY(bar.maxOffset() > 30);
        bar.wheel(0, QPoint(0, -30));
        QCOMPARE(bar.offset(), 30.0);
        bar.wheel(0, QPoint(0, 50));
        QCOMPARE(bar.offset(), 0.0);
        for (int i = 0; i < 40; ++i)
            bar.wheel(1);
        QCOMPARE(bar.offset(), bar.maxOffset());
        bar.scene.window->resize(2400, 200);
        QTRY_COMPARE(bar.maxOffset(), 0.0);
        QCOMPARE(bar.offset(), 0.0);
        bar.wheel(1);
        QCOMPARE(bar.offset(), 0.0);
    }

    // The back button sits in the leading gap: the logo and the tabs keep their place when it
    // shows, and its tooltip names the real shortcut in the dark theme.
    void backButtonTakesTheLeadingGap()
    {
        Bar bar;
        QVERIFY(bar.load(4, 1280));
        auto *back = bar.item("backButton");
        QVERIFY(back && !back->isVisible());
        const qreal logoX = bar.sceneX("logoButton");
        const qreal homeX = bar.sceneX("homeTab");
        QCOMPARE(logoX, 20.0 + 62 + 16);

        bar.state->openDetail(FilmCard{});
        QTRY_VERIFY(back->isVisible());
        QCOMPARE(bar.sceneX("logoButton"), logoX);
        QCOMPARE(bar.sceneX("homeTab"), homeX);
        const QRectF backRect(back->mapToScene(QPointF(0, 0)), back->size());
        QVERIFY(backRect.left() >= 20);
        QCOMPARE(backRect.right() + 16, logoX);

        auto *tip = back->findChild<QObject *>(QStringLiteral("backToolTip"));
        QVERIFY(tip);
        bar.scene.moveTo(QPoint(640, 150));
        bar.scene.hover(back);
        QTRY_VERIFY_WITH_TIMEOUT(tip->property("opened").toBool(), 3000);
        QCOMPARE(tip->property("text").toString(), QStringLiteral("返回上一页 (Ctrl+[)"));
        auto *plate = tip->property("background").value<QQuickItem *>();
        QVERIFY(plate);
        QCOMPARE(plate->property("color").value<QColor>(), QuorlinColors::glassDock());
        const QRectF tipRect(plate->mapToScene(QPointF(0, 0)), plate->size());
        QVERIFY(tipRect.top() >= backRect.bottom()); // inside the window, under the button
        QTest::qWait(200);
        bar.scene.screenshot(QStringLiteral("topbar-back-tooltip"));

        // A click on the button goes back.
        bar.scene.click(back);
        QCOMPARE(bar.state->routeCount(), 1);
        QTRY_VERIFY(!back->isVisible());
        QCOMPARE(bar.sceneX("logoButton"), logoX);
    }

    // The strip's last 18 points fade to transparent: what lies under the bar shows there, as
    // it does just right of the strip.
    void tabStripFadesToTransparent()
    {
        Bar bar;
        QVERIFY(bar.load(30, 1280));
        QTest::qWait(200);
        const QImage img = bar.scene.window->grabWindow();
        bar.scene.screenshot(QStringLiteral("topbar-tab-fade"));
        const QPointF end = bar.strip->mapToScene(QPointF(bar.strip->width() - 1, bar.strip->height() / 2));
        const QColor fadeEnd = img.pixelColor(end.toPoint());
        const QColor beside = img.pixelColor(end.toPoint() + QPoint(9, 0));
        QVERIFY2(qAbs(fadeEnd.red() - beside.red()) < 24 && qAbs(fadeEnd.green() - beside.green()) < 24,
                 qPrintable(fadeEnd.name() + QLatin1Char(' ') + beside.name()));
        // Well inside the strip the tabs are drawn in full (the mask is not a plain fade-out).
        auto *tab = bar.item("channelTab0");
        QVERIFY(tab);
        const QRectF tr(tab->mapToScene(QPointF(0, 0)), tab->size());
        bool text = false;
        for (int x = int(tr.left()); x < int(tr.right()) && !text; ++x)
            text = img.pixelColor(x, int(tr.center().y())).lightness() > 150;
        QVERIFY(text);
    }

    // Tabs are page tabs to assistive tools, named by their title, the current one selected;
    // the bar's buttons are buttons with their names.
    void accessibleRolesAndNames()
    {
        Bar bar;
        QVERIFY(bar.load(4, 1280));
        bar.state->setRouteStack({MacRoute::home(), MacRoute::category(QStringLiteral("/c2"), QStringLiteral("频道2"))});
        bar.state->openDetail(FilmCard{});
        bar.state->pop();
        struct Want { const char *item; QAccessible::Role role; QString name; bool selected; };
        const Want wants[] = {
            {"homeTab", QAccessible::PageTab, QStringLiteral("首页"), false},
            {"channelTab1", QAccessible::PageTab, QStringLiteral("频道2"), true},
            {"channelTab0", QAccessible::PageTab, QStringLiteral("频道1"), false},
            {"backButton", QAccessible::Button, QStringLiteral("返回上一页 (Ctrl+[)"), false},
            {"searchButton", QAccessible::Button, QStringLiteral("搜索"), false},
            {"memberButton", QAccessible::Button, QStringLiteral("登录"), false},
        };
        for (const Want &w : wants) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(bar.item(w.item));
            QVERIFY2(a, w.item);
            QCOMPARE(a->role(), w.role);
            QCOMPARE(a->text(QAccessible::Name), w.name);
            QCOMPARE(bool(a->state().selected), w.selected);
        }
    }
};

QUORLIN_GUI_TEST_MAIN(TestTopNavBar)
#include "tst_topnavbar.moc"
