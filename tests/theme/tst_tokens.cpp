/*
 * Checks the alpha helper and the poster grid against fixed numbers. The grid rows sit around the
 * widths where the column count or the width limits change.
 */
#include <QColor>
#include <QGuiApplication>
#include <QtTest>

#include "QuorlinColors.h"
#include "QuorlinMetrics.h"

// The colour helper and the adaptive poster grid.
class TestTokens : public QObject
{
    Q_OBJECT
private slots:
    void alphaReplacesOpacityOnly()
    {
        // The tolerance leaves room for 8-bit alpha: 0.45 becomes 115/255, about 0.451. An opacity
        // of 3 is held to 1.
        const QColor c = QuorlinColors::alpha(QuorlinColors::goldPrimary(), 0.45);
        QCOMPARE(c.red(), 0xF5);
        QCOMPARE(c.blue(), 0x69);
        QVERIFY(qAbs(c.alphaF() - 0.45) < 0.005);
        QCOMPARE(QuorlinColors::alpha(Qt::white, 3).alphaF(), 1.0f);
    }

    void posterGrid_data()
    {
        // The rows fit columns of 166 to 190 with gaps of 18. For 1000, (1000 + 18) / 184 gives 5
        // columns, each (1000 - 72) / 5 = 185.6 wide. There is at least one column, even at width
        // 0.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("columnWidth");
        QTest::newRow("400 fits two") << 400.0 << 2 << 190.0; // (400-18)/2 = 191 capped at 190
        QTest::newRow("exactly two minimums") << 350.0 << 2 << 166.0;
        QTest::newRow("just under two") << 349.0 << 1 << 190.0;
        QTest::newRow("narrower than one") << 120.0 << 1 << 120.0;
        QTest::newRow("1000 fits five") << 1000.0 << 5 << 185.6;
        QTest::newRow("zero") << 0.0 << 1 << 0.0;
    }
    void posterGrid()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, columnWidth);
        QCOMPARE(QuorlinMetrics::posterGridColumnCount(width), columns);
        QVERIFY2(qAbs(QuorlinMetrics::posterGridColumnWidth(width) - columnWidth) < 1e-9,
                 qPrintable(QString::number(QuorlinMetrics::posterGridColumnWidth(width))));
    }
};

QTEST_MAIN(TestTokens)
#include "tst_tokens.moc"
