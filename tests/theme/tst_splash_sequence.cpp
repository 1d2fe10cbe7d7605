/*
 * Runs the splash script in real time and checks when it completes and ends, which values it sets,
 * and how cancelling behaves. Three timing tests share runScript(), which spins the event loop
 * until finished() arrives. The geometry tests call static functions at several sizes and compare
 * the results with fractions of width and height. The last test paints the backdrop twice, in full
 * and from cached layers, and compares the two images pixel by pixel.
 */
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "SplashBackdrop.h"
#include "SplashSequence.h"

// The splash's timed script and the geometry of its backdrop.
class TestSplashSequence : public QObject
{
    Q_OBJECT

    // Runs a script to its end; `readyAfterMs` < 0: the application never becomes ready.
    static qint64 runScript(int readyAfterMs, QList<qint64> *completeAt = nullptr)
    {
        // Returns the milliseconds from start() to finished(), or -1 when the script has not
        // finished after 6 s.
        SplashSequence s;
        QElapsedTimer clock;
        QSignalSpy done(&s, &SplashSequence::finished);
        qint64 progressOneAt = -1;
        // Keeps only the first moment at which progress reaches 1; later steps leave it alone.
        QObject::connect(&s, &SplashSequence::stepped, &s, [&] {
            if (s.progress() >= 1 && progressOneAt < 0)
                progressOneAt = clock.elapsed();
        });
        // With 0 the script is ready before it starts. A positive delay is timed from just before
        // the clock starts, so it can be compared with the measured times.
        if (readyAfterMs == 0)
            s.setIsAppReady(true);
        else if (readyAfterMs > 0)
            QTimer::singleShot(readyAfterMs, &s, [&s] { s.setIsAppReady(true); });
        // The clock must run before start(), because start() sets its first values at once and the
        // handler above reads the clock.
        clock.start();
        s.start();
        // wait() counts only a signal that arrives while it is waiting, so finished() has to come
        // from the event loop and not from inside start().
        if (!done.wait(6000))
            return -1;
        // Reached only after a finished run, so a timeout leaves the list empty.
        if (completeAt)
            completeAt->append(progressOneAt);
        return clock.elapsed();
    }

private slots:
    // Progress completes at about 950 ms and the end follows about 660 ms later: 950 + 660 = 1610.
    // The lower bounds allow 10 ms for early timers, the upper ones several hundred for a busy
    // machine.
    void readyBeforeTheMarkEndsAfterAbout1610ms()
    {
        QList<qint64> complete;
        const qint64 total = runScript(0, &complete);
        QVERIFY2(total >= 1600 && total < 2250, qPrintable(QString::number(total)));
        QVERIFY2(complete.first() >= 940 && complete.first() < 1400, qPrintable(QString::number(complete.first())));
    }

    // With the same 660 ms tail, a total of 2810 ms puts the end of the waiting at about 2150 ms.
    void neverReadyEndsAfterAbout2810ms()
    {
        const qint64 total = runScript(-1);
        QVERIFY2(total >= 2800 && total < 3600, qPrintable(QString::number(total)));
    }

    void readyHalfASecondAfterTheMarkEndsAtTheNextCheck()
    {
        // The lower bound for the total is 1450 + 660 = 2110 ms. In the bound for completion, 40
        // is the longest wait for a check and 300 is slack.
        QList<qint64> complete;
        const qint64 total = runScript(950 + 500, &complete);
        // Ready at 1.45 s: the next check comes within 0.04 s, then 0.66 s more.
        QVERIFY2(complete.first() >= 1450 && complete.first() < 1450 + 40 + 300,
                 qPrintable(QString::number(complete.first())));
        QVERIFY2(total >= 2110 && total < 2750, qPrintable(QString::number(total)));
    }

    void setValuesAndText()
    {
        // No event loop runs between start() and the next checks, so they pass only if start()
        // sets these values synchronously.
        SplashSequence s;
        QCOMPARE(s.progressText(), QStringLiteral("正在加载... 0%"));
        QCOMPARE(s.glowFactor(), 0.45);
        QVERIFY(!s.logoVisible());
        s.setIsAppReady(true);
        s.start();
        // Steps 1 to 4 are set together, at once.
        QVERIFY(s.logoVisible());
        QCOMPARE(s.glowFactor(), 1.0);
        QCOMPARE(s.filmDrift(), 1.0);
        QCOMPARE(s.progress(), 0.82);
        QCOMPARE(s.progressDuration(), 950);
        QCOMPARE(s.progressText(), QStringLiteral("正在加载... 82%"));
        QVERIFY(!s.fadingOut());
        // From here the macros poll while the event loop runs. The fadingOut() check just after
        // completion needs the fade to begin later than one polling step after progress reaches 1.
        QTRY_COMPARE_WITH_TIMEOUT(s.progress(), 1.0, 3000);
        QCOMPARE(s.progressDuration(), 260);
        QCOMPARE(s.progressText(), QStringLiteral("正在加载... 100%"));
        QVERIFY(!s.fadingOut());
        QTRY_VERIFY_WITH_TIMEOUT(s.fadingOut(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(s.isFinished(), 1000);
    }

    void cancelRunsTheRestAtOnceAndFinishesOnce()
    {
        SplashSequence s;
        QSignalSpy done(&s, &SplashSequence::finished);
        s.start();
        // 100 ms is well before the 950 ms mark, so cancel() still has the later steps to run.
        QTest::qWait(100);
        QElapsedTimer t;
        t.start();
        s.cancel();
        // Read without returning to the event loop: cancel() must emit finished() before it
        // returns.
        QCOMPARE(done.size(), 1);
        QVERIFY(t.elapsed() < 50);
        QCOMPARE(s.progress(), 1.0);
        QVERIFY(s.fadingOut());
        // The second cancel() must do nothing, and the wait gives a timer left over from the
        // script a chance to fire and raise the count.
        s.cancel();
        QTest::qWait(1200);
        QCOMPARE(done.size(), 1);
    }

    void percentTextTruncates_data()
    {
        // 0.829 gives 82.9 and shows 82, where rounding would show 83. In the same way 0.999 stays
        // at 99%, so 100% is kept for a complete bar.
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "正在加载... 0%";
        QTest::newRow("0.829") << 0.829 << "正在加载... 82%";
        QTest::newRow("0.999") << 0.999 << "正在加载... 99%";
        QTest::newRow("1") << 1.0 << "正在加载... 100%";
    }
    void percentTextTruncates()
    {
        QFETCH(qreal, progress);
        QFETCH(QString, text);
        QCOMPARE(SplashSequence::progressTextFor(progress), text);
    }

    void barFillWidth_data()
    {
        // The width is 336 times the shown progress, held between 8 and 336. So 0.02 gives 6.72
        // and is raised to 8, 0.82 gives 275.52, and 1.3 is cut to 336.
        QTest::addColumn<qreal>("shown");
        QTest::addColumn<qreal>("width");
        QTest::newRow("0") << 0.0 << 8.0;
        QTest::newRow("0.005") << 0.005 << 8.0;
        QTest::newRow("0.02") << 0.02 << 8.0;
        QTest::newRow("0.5") << 0.5 << 168.0;
        QTest::newRow("0.82") << 0.82 << 275.52;
        QTest::newRow("1") << 1.0 << 336.0;
        QTest::newRow("over 1") << 1.3 << 336.0;
    }
    void barFillWidth()
    {
        QFETCH(qreal, shown);
        QFETCH(qreal, width);
        QVERIFY(qAbs(SplashSequence::barFillWidth(shown) - width) < 1e-9);
    }

    void backdropGeometry_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("window") << QSizeF(1360, 840);
        QTest::newRow("small") << QSizeF(1024, 660);
        QTest::newRow("square") << QSizeF(500, 500);
    }
    void backdropGeometry()
    {
        QFETCH(QSizeF, size);
        const qreal W = size.width(), H = size.height();
        // The circle passes through its top at 0.635 H and rim ends at 0.8 H, just outside the
        // window. At 1360 x 840 the half chord is 707.2 and the rise 138.6, so the radius is about
        // 1873.5.
        const auto sc = SplashBackdrop::screenCircle(size);
        QVERIFY(qAbs(sc.centre.x() - W / 2) < 1e-9);
        QVERIFY(qAbs(sc.centre.y() - sc.radius - 0.635 * H) < 1e-6); // top of the screen
        // The rim's ends.
        const qreal a = sc.halfAngleDegrees * 3.14159265358979323846 / 180;
        // The half angle is measured from the vertical, so sine gives the horizontal offset and
        // cosine the vertical one; y grows downwards.
        const QPointF leftEnd(sc.centre.x() - sc.radius * std::sin(a), sc.centre.y() - sc.radius * std::cos(a));
        QVERIFY(qAbs(leftEnd.x() - (-0.02 * W)) < 1e-6);
        QVERIFY(qAbs(leftEnd.y() - 0.8 * H) < 1e-6);
        // Both expected radii fit W * (0.42 + 0.04 * glow): 0.42 + 0.018 = 0.438 and 0.42 + 0.04 =
        // 0.46.
        QVERIFY(qAbs(SplashBackdrop::glowRadius(size, 0.45) - 0.438 * W) < 1e-9);
        QVERIFY(qAbs(SplashBackdrop::glowRadius(size, 1) - 0.46 * W) < 1e-9);
        // The left strip meets the screen's top level at (0.42 W, 0.635 H), 0.092 H wide.
        const QPointF o = SplashBackdrop::stripOuter(size, true, 1);
        const QPointF i = SplashBackdrop::stripInner(size, true, 1);
        QVERIFY(qAbs(o.x() - 0.42 * W) < 1e-9 && qAbs(o.y() - 0.635 * H) < 1e-9);
        QVERIFY(qAbs(i.y() - o.y() - 0.092 * H) < 1e-9);
        // Parameter 0 is the end away from the screen. Mirroring maps x to W - x, so 1.04 W here
        // stands for -0.04 W on the left strip.
        const QPointF ro = SplashBackdrop::stripOuter(size, false, 0);
        QVERIFY(qAbs(ro.x() - 1.04 * W) < 1e-9); // mirrored
    }

    void filmFrames()
    {
        // Drift 0, glow 0.45 (A = 0.324): all seven frames.
        const auto rest = SplashBackdrop::filmFrames(0.72 * 0.45, 0);
        // Frame i covers i/7 to (i + 0.86)/7, cut to the range 0.02 to 0.96. The first start is
        // therefore raised from 0 to 0.02, and the last end lowered from 0.98 to 0.96.
        QCOMPARE(rest.size(), 7);
        QVERIFY(qAbs(rest.first().t0 - 0.02) < 1e-9);
        QVERIFY(qAbs(rest.first().t1 - 0.86 / 7) < 1e-4);
        QVERIFY(qAbs(rest.first().f - 0.072) < 0.001);
        QVERIFY(qAbs(rest.last().t0 - 6.0 / 7) < 1e-4);
        QVERIFY(qAbs(rest.last().t1 - 0.96) < 1e-9);
        QVERIFY(qAbs(rest.last().f - 0.092) < 0.001);
        // The middle frame carries the full strength A; the frames fade towards both ends.
        QVERIFY(qAbs(rest.at(3).f - 0.324) < 0.001);
        // Drift 1: everything slides 0.055 towards the screen.
        const auto drifted = SplashBackdrop::filmFrames(0.72 * 0.45, 1);
        // The shift moves the first start past the 0.02 limit, so 0.055 appears uncut, while the
        // last end still meets 0.96.
        QVERIFY(qAbs(drifted.first().t0 - 0.055) < 1e-9);
        QVERIFY(qAbs(drifted.last().t0 - (0.055 + 6.0 / 7)) < 1e-4);
        QVERIFY(qAbs(drifted.last().t1 - 0.96) < 1e-9);
        // A low glow drops the dim frames at the ends and keeps the middle ones.
        const auto dim = SplashBackdrop::filmFrames(0.1, 0);
        // Scaled from the values above, the end frames would have about 0.022 and 0.028, both
        // under the 0.04 limit for keeping a frame.
        QVERIFY(!dim.isEmpty());
        QVERIFY(dim.first().index > 0);
        QVERIFY(dim.last().index < 6);
        for (const auto &f : dim)
            QVERIFY(f.f >= 0.04);
    }

    // The item paints from layers kept per size; the picture is the full drawing's, for any
    // glow and drift and after a change of size.
    void cachedLayersPaintTheFullDrawing_data()
    {
        // The first three rows share a size, so layers built for one glow and drift must also
        // serve the others. The last row changes the size and needs new layers.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("glow");
        QTest::addColumn<qreal>("drift");
        QTest::newRow("first frame") << QSize(680, 420) << 0.45 << 0.0;
        QTest::newRow("mid script") << QSize(680, 420) << 0.8 << 0.4;
        QTest::newRow("script end") << QSize(680, 420) << 1.0 << 1.0;
        QTest::newRow("another size") << QSize(512, 400) << 0.6 << 0.7;
    }
    void cachedLayersPaintTheFullDrawing()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, glow);
        QFETCH(qreal, drift);
        static SplashBackdrop item; // one item across rows: its layers follow the size
        // A new QImage holds undefined pixels, so it is cleared before the copy is taken and both
        // paintings start from the same transparent image.
        QImage full(size, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::transparent);
        QImage cached = full;
        {
            // Each painter lives in its own block so that it has ended before the pixels are read.
            QPainter p(&full);
            SplashBackdrop::drawCinemaBackdrop(&p, QSizeF(size), glow, drift);
        }
        {
            QPainter p(&cached);
            item.paintCached(&p, QSizeF(size), glow, drift);
        }
        int worst = 0;
        qint64 sum = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QColor a = full.pixelColor(x, y), b = cached.pixelColor(x, y);
                // A pixel's difference is that of its worst colour channel; alpha is not compared.
                const int d = std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
                worst = std::max(worst, d);
                sum += d;
            }
        const double mean = double(sum) / (size.width() * size.height());
        // Rounding of the cached layers' 8-bit channels and their resampling only.
        QVERIFY2(worst <= 6 && mean < 0.5, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
    }
};

QTEST_MAIN(TestSplashSequence)
#include "tst_splash_sequence.moc"
