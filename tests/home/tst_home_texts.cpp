/*
 * Checks the text, progress and wheel-step functions behind the home screen as tables of inputs
 * and expected results. Each test slot has a partner with the _data suffix that declares typed
 * columns and fills rows; Qt Test then runs the slot once for each row, and QFETCH reads the
 * columns back. Column names and types are matched at run time, so a change on one side must be
 * made on the other too.
 */
#include "HomeFormat.h"
#include "MacRowScroll.h"

#include <QtTest>


using namespace quorlin::home;

// The home screen's derived texts: hero facts line and watched share.
class TestHomeTexts : public QObject
{
    Q_OBJECT
private slots:
    void metaLine_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("episodeInfo");
        QTest::addColumn<QString>("expected");

        const QString dot = QStringLiteral(" \u00B7 ");
        // Three genres go in and two come out. The empty region takes its separator with it, so
        // 2024 and E are one dot apart.
        QTest::newRow("all but region") << "8.6" << QStringList{"A", "B", "C"} << "2024" << ""
                                        << "E" << (QStringLiteral("★ 8.6") + dot + "A / B" + dot
                                                   + "2024" + dot + "E");
        QTest::newRow("nothing") << "" << QStringList{} << "" << "" << "" << "";
        QTest::newRow("one genre alone") << "" << QStringList{"剧情"} << "" << "" << "" << "剧情";
        QTest::newRow("region only") << "" << QStringList{} << "" << "美国" << "" << "美国";
        QTest::newRow("every segment")
            << "9.1" << QStringList{"动作", "科幻"} << "2023" << "中国大陆" << "更新至12集"
            << (QStringLiteral("★ 9.1") + dot + "动作 / 科幻" + dot + "2023" + dot + "中国大陆" + dot
                + "更新至12集");
        // Texts are used as they are, blanks included.
        QTest::newRow("untrimmed year") << "" << QStringList{} << " 2020 " << "" << "" << " 2020 ";
        // Whether the genre segment appears depends on the joined text, not on the entries: two
        // empty genres join to " / " and stay, a single empty one joins to nothing and is dropped
        // with its separator.
        QTest::newRow("empty genres still join") << "" << QStringList{"", "B"} << "" << "" << ""
                                                 << " / B";
        QTest::newRow("two empty genres") << "" << QStringList{"", ""} << "1999" << "" << ""
                                          << (QStringLiteral(" / ") + dot + "1999");
        QTest::newRow("single empty genre") << "" << QStringList{""} << "1999" << "" << "" << "1999";
    }
    void metaLine()
    {
        QFETCH(QString, rate);
        QFETCH(QStringList, genres);
        QFETCH(QString, year);
        QFETCH(QString, region);
        QFETCH(QString, episodeInfo);
        QFETCH(QString, expected);
        // The qualified name is needed because this slot hides the function of the same name.
        QCOMPARE(quorlin::home::metaLine(rate, genres, year, region, episodeInfo), expected);
    }

    void percent_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fill");
        QTest::newRow("zero: no text, empty bar") << 0 << "" << 0.0;
        QTest::newRow("one") << 1 << "1%" << 0.01;
        QTest::newRow("half") << 50 << "50%" << 0.5;
        QTest::newRow("full") << 100 << "100%" << 1.0;
        QTest::newRow("negative") << -5 << "" << 0.0;
        // The text keeps 150 while the bar stops at 1.0.
        QTest::newRow("over full is capped in the bar") << 150 << "150%" << 1.0;
    }
    void percent()
    {
        QFETCH(int, percent);
        QFETCH(QString, text);
        QFETCH(double, fill);
        QCOMPARE(percentText(percent), text);
        // QCOMPARE on doubles allows a relative error, which leaves no tolerance when 0.0 is
        // expected. Adding 1 to both sides restores it.
        QCOMPARE(progressFraction(percent) + 1.0, fill + 1.0);
    }

    // Wheel events over a sideways row: what scrolls the row and what goes on to the page.
    void rowScroll_data()
    {
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<QPointF>("angle");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("animated");
        // A dx of 0 means the row leaves the event alone. A positive dx moves the row on, so its
        // sign is opposite to the wheel delta.
        QTest::newRow("vertical wheel goes to the page") << QPointF() << QPointF(0, -120) << false << 0.0 << false;
        QTest::newRow("shift + wheel down scrolls on") << QPointF() << QPointF(0, -120) << true << 120.0 << true;
        QTest::newRow("shift + wheel up scrolls back") << QPointF() << QPointF(0, 120) << true << -120.0 << true;
        QTest::newRow("tilt wheel") << QPointF() << QPointF(-120, 0) << false << 120.0 << true;
        // With pixel deltas present they are used instead of the angle: -35 gives 35, not 280, and
        // the step is not animated.
        QTest::newRow("trackpad swipe left") << QPointF(-35, 4) << QPointF(-280, 32) << false << 35.0 << false;
        // The larger axis decides, so the 3 sideways pixels are ignored beside the 40 vertical
        // ones.
        QTest::newRow("trackpad mostly vertical") << QPointF(3, -40) << QPointF(24, -320) << false << 0.0 << false;
        QTest::newRow("trackpad vertical with shift") << QPointF(0, -40) << QPointF(0, -320) << true << 40.0 << false;
        QTest::newRow("nothing") << QPointF() << QPointF() << true << 0.0 << false;
    }
    void rowScroll()
    {
        QFETCH(QPointF, pixel);
        QFETCH(QPointF, angle);
        QFETCH(bool, shift);
        QFETCH(double, dx);
        QFETCH(bool, animated);
        const auto step = MacRowScroll::step(pixel.x(), pixel.y(), angle.x(), angle.y(), shift);
        // Shifted away from 0 for the same reason as in percent: -120 is compared as 880.
        QCOMPARE(step.dx + 1000.0, dx + 1000.0);
        QCOMPARE(step.animated, animated);
    }
};

QTEST_GUILESS_MAIN(TestHomeTexts)
#include "tst_home_texts.moc"
