#include <QColor>
#include <QGuiApplication>
#include <QtTest>

#include "QuorlinColors.h"
#include "QuorlinMetrics.h"

// The colour tokens and the adaptive poster grid.
class TestTokens : public QObject
{
    Q_OBJECT
private slots:
    void colours_data()
    {
        QTest::addColumn<QColor>("token");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("bgSurface") << QuorlinColors::bgSurface() << QColor(13, 17, 25);
        QTest::newRow("goldPrimary") << QuorlinColors::goldPrimary() << QColor(0xF5, 0xC4, 0x69);
        QTest::newRow("goldLight") << QuorlinColors::goldLight() << QColor(0xFC, 0xE0, 0xA2);
        QTest::newRow("goldDeep") << QuorlinColors::goldDeep() << QColor(0xC6, 0x88, 0x32);
        QTest::newRow("goldOnSurface") << QuorlinColors::goldOnSurface() << QColor(0x14, 0x10, 0x08);
        QTest::newRow("textPrimary") << QuorlinColors::textPrimary() << QColor(0xF6, 0xF7, 0xFA);
        QTest::newRow("textSecondary") << QuorlinColors::textSecondary() << QColor(0xB8, 0xC0, 0xD0);
        QTest::newRow("textMuted") << QuorlinColors::textMuted() << QColor(0x7E, 0x87, 0x99);
        QTest::newRow("danger") << QuorlinColors::danger() << QColor(0xF8, 0x71, 0x71);
        QTest::newRow("glassBase") << QuorlinColors::glassBase()
                                   << QColor::fromRgbF(0.08f, 0.10f, 0.16f, 0.68f);
        QTest::newRow("glassDock") << QuorlinColors::glassDock()
                                   << QColor::fromRgbF(0.05f, 0.07f, 0.12f, 0.84f);
        QTest::newRow("hairlineRim") << QuorlinColors::hairlineRim() << QColor::fromRgbF(1, 1, 1, 0.11f);
        QTest::newRow("ambient top") << QuorlinColors::ambientTop() << QColor(0x0A, 0x0E, 0x17);
        QTest::newRow("ambient bottom") << QuorlinColors::ambientBottom() << QColor(0x05, 0x07, 0x0B);
        QTest::newRow("gold button start") << QuorlinColors::goldButtonStart() << QColor(0xF7, 0xCE, 0x78);
        QTest::newRow("gold button end") << QuorlinColors::goldButtonEnd() << QColor(0xE6, 0xAE, 0x4F);
    }
    void colours()
    {
        QFETCH(QColor, token);
        QFETCH(QColor, expected);
        QCOMPARE(token.rgba(), expected.rgba());
    }

    void alphaReplacesOpacityOnly()
    {
        const QColor c = QuorlinColors::alpha(QuorlinColors::goldPrimary(), 0.45);
        QCOMPARE(c.red(), 0xF5);
        QCOMPARE(c.blue(), 0x69);
        QVERIFY(qAbs(c.alphaF() - 0.45) < 0.005);
        QCOMPARE(QuorlinColors::alpha(Qt::white, 3).alphaF(), 1.0f);
    }

    void posterGrid_data()
    {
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
