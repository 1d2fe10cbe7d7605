/*
 * Checks that hover changes on several views add up to one shared hand cursor on the application's
 * override-cursor stack. Cases drive modifiers through hovering, enabling, completion or
 * destruction, then read the shared tracker's counters and often the real cursor. The tracker is
 * shared by the cases, so push, set and pop totals are compared with a snapshot taken earlier in
 * the same case, while the active count must be back at zero before the next case starts.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

#include "PointerCursorTracker.h"

// The program-wide hand-cursor count and the cursor stack it drives.
class TestPointerCursor : public QObject
{
    Q_OBJECT

    struct Counts
    {
        // counts() fills these fields by position, so their order must match its braced list.
        qint64 active;
        int pushes, sets, pops;
    };
    static Counts counts()
    {
        auto *t = PointerCursorTracker::shared();
        return {t->activeCount(), t->pushCount(), t->setCount(), t->popCount()};
    }
    static std::unique_ptr<PointingHandCursorModifier> makeView(bool enabled = true)
    {
        auto m = std::make_unique<PointingHandCursorModifier>();
        // Sets the enabled flag between the two parser-status calls, as the QML engine does with
        // initial properties, so a disabled view is already disabled when it completes.
        m->classBegin();
        m->setEnabled(enabled);
        m->componentComplete();
        return m;
    }
    static bool handShown()
    {
        return QGuiApplication::overrideCursor()
            && QGuiApplication::overrideCursor()->shape() == Qt::PointingHandCursor;
    }

private slots:
    void init()
    {
        // Catches a share leaked by an earlier case: cleanup() pops leftover cursors but does not
        // reset the active count.
        QCOMPARE(PointerCursorTracker::shared()->activeCount(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    void cleanup()
    {
        // Whatever a failed case left behind, the next one starts clean.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void adjacentViewsPushOnceAndPopOnce()
    {
        const Counts before = counts();
        auto a = makeView();
        auto b = makeView();
        a->setHovered(true);
        QCOMPARE(counts().active, 1);
        QVERIFY(handShown());
        b->setHovered(true); // the second view's enter comes before the first view's exit
        QCOMPARE(counts().active, 2);
        a->setHovered(false);
        QCOMPARE(counts().active, 1);
        QVERIFY(handShown());
        // The active count has gone 0, 1, 2, 1 by here; the expected cost is one push, two sets
        // and no pop, because it has not returned to zero.
        const Counts mid = counts();
        QCOMPARE(mid.pushes - before.pushes, 1);
        QCOMPARE(mid.sets - before.sets, 2);
        QCOMPARE(mid.pops - before.pops, 0);
        b->setHovered(false);
        QCOMPARE(counts().active, 0);
        QCOMPARE(counts().pops - before.pops, 1);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void disabledViewNeverTouchesTheCursor()
    {
        const Counts before = counts();
        auto v = makeView(false);
        v->setHovered(true);
        v->setHovered(false);
        // Ends on an enter, so the checks below see a disabled view with the pointer still inside.
        v->setHovered(true);
        QVERIFY(!v->isHovering());
        const Counts after = counts();
        QCOMPARE(after.active, 0);
        QCOMPARE(after.pushes, before.pushes);
        QCOMPARE(after.sets, before.sets);
        QCOMPARE(after.pops, before.pops);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void disablingWhileHoveredReleasesAndEnablingWaitsForNextEnter()
    {
        auto v = makeView();
        v->setHovered(true);
        QCOMPARE(counts().active, 1);
        v->setEnabled(false);
        QVERIFY(!v->isHovering());
        QCOMPARE(counts().active, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        v->setEnabled(true); // pointer still over the view: no share until it enters again
        QCOMPARE(counts().active, 0);
        v->setHovered(false);
        v->setHovered(true);
        QCOMPARE(counts().active, 1);
        v->setHovered(false);
        QCOMPARE(counts().active, 0);
    }

    void removedWhileHoveredGivesItsShareBack()
    {
        auto other = makeView();
        auto v = makeView();
        other->setHovered(true);
        v->setHovered(true);
        QCOMPARE(counts().active, 2);
        // Destroyed without an exit event, so destruction itself must take the count from 2 to 1.
        v.reset();
        QCOMPARE(counts().active, 1);
        QVERIFY(handShown());
        other.reset();
        QCOMPARE(counts().active, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void unmatchedReleaseChangesNothing()
    {
        const Counts before = counts();
        // No share is held here, so the count must stay at 0 and not drop to -1.
        PointerCursorTracker::shared()->release();
        auto v = makeView();
        v->setHovered(false);
        const Counts after = counts();
        QCOMPARE(after.active, 0);
        QCOMPARE(after.pops, before.pops);
        QCOMPARE(after.sets, before.sets);
    }

    void hoveredAtCreationTakesTheHand()
    {
        // Built by hand because makeView() completes the component before hover could be set.
        auto m = std::make_unique<PointingHandCursorModifier>();
        m->classBegin();
        m->setHovered(true);
        QCOMPARE(counts().active, 0); // nothing before the component is complete
        m->componentComplete();
        QCOMPARE(counts().active, 1);
        m.reset();
        QCOMPARE(counts().active, 0);
    }
};

QTEST_MAIN(TestPointerCursor)
#include "tst_pointer_cursor.moc"
