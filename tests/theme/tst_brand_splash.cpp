/*
 * Loads small QML scenes into a real window and checks pixels, geometry, clicks and timing against
 * fixed expectations. Each test builds its own ComponentScene, which must load before items can be
 * found by objectName or the window grabbed. Pixel checks turn item positions into device pixels
 * with the window's pixel ratio. The timing test ends a pretend home load from C++ and compares
 * two times stamped in QML, while the backdrop test compares the grabbed window with a picture
 * painted directly in memory.
 */
#include "../components/ComponentScene.h"
#include "BrandMark.h"
#include "GuiTest.h"
#include "SplashBackdrop.h"

#include <QPainter>

#include <QElapsedTimer>
#include <QTimer>

// The brand mark and the launch splash drawn in a real window.
class TestBrandSplash : public QObject
{
    Q_OBJECT

    static QColor at(const QImage &img, QQuickItem *item, qreal fx, qreal fy, qreal dpr)
    {
        // fx and fy are fractions of the item's size, so a probe point stays on the same part of
        // the shape at another size. For the emblem at x 20 and 156 wide, fx 0.5 is scene x 98,
        // which is pixel 196 at a ratio of 2.
        const QPointF p = item->mapToScene(QPointF(fx * item->width(), fy * item->height()));
        return img.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    }

private slots:
    void emblemIsTransparentOutsideItsShapesAndGlintsOnRequest()
    {
        ComponentScene s;
        // The pure red background makes transparency measurable: a see-through pixel reads back as
        // red. The first two emblems have the same size, so equal fractions hit the same spot in
        // both.
        QVERIFY(s.load(R"(
            Rectangle {
                anchors.fill: parent; color: "#FF0000"
                Row {
                    x: 20; y: 20; spacing: 20
                    QuorlinEmblem { objectName: "plain"; width: 156; height: 128; showGlint: false }
                    QuorlinEmblem { objectName: "glint"; width: 156; height: 128; showGlint: true }
                    QuorlinEmblem { objectName: "square"; width: 128; height: 128; showGlint: true }
                }
            }
        )", QSize(560, 200)));
        // Only "plain" and "glint" are probed; "square" is there for the screenshot.
        auto *plain = s.find("plain");
        auto *glint = s.find("glint");
        QTest::qWait(100);
        // One grab serves every probe, so the two emblems are compared within the same frame.
        const QImage img = s.window->grabWindow();
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        s.screenshot(QStringLiteral("brand-emblems"));
        // Corners and the ring's hole show the background.
        for (auto [fx, fy] : {std::pair{0.01, 0.01}, {0.99, 0.02}, {0.02, 0.99}, {0.6, 0.45}}) {
            const QColor c = at(img, plain, fx, fy, dpr);
            QVERIFY2(c.red() > 240 && c.green() < 20 && c.blue() < 20, qPrintable(c.name()));
        }
        // The bands are gold: right arc and left arc.
        for (auto [fx, fy] : {std::pair{0.89, 0.5}, {0.14, 0.5}}) {
            // Green above 60 rules out the red background, and blue below green rules out white
            // and grey, which leaves a yellowish tone.
            const QColor c = at(img, plain, fx, fy, dpr);
            QVERIFY2(c.red() > 100 && c.green() > 60 && c.blue() < c.green(), qPrintable(c.name()));
        }
        // The play mark is near white.
        const QColor play = at(img, plain, 0.30, 0.53, dpr);
        QVERIFY2(play.red() > 220 && play.green() > 200 && play.blue() > 160, qPrintable(play.name()));
        // The glint lightens its spot only when asked for.
        const QColor without = at(img, plain, 0.28, 0.275, dpr);
        // The same point on both emblems. Lightness runs from 0 to 255, and a gain of more than 20
        // keeps small rendering differences from passing as a glint.
        const QColor with = at(img, glint, 0.28, 0.275, dpr);
        QVERIFY2(with.lightness() > without.lightness() + 20,
                 qPrintable(with.name() + QLatin1Char(' ') + without.name()));
    }

    void wordmarkAndLogo()
    {
        ComponentScene s;
        QVERIFY(s.load(R"(
            Column {
                x: 20; y: 20; spacing: 20
                QuorlinLogo { objectName: "logo" }
                QuorlinWordmark { objectName: "tight"; fontSize: 38; tracking: 0 }
                QuorlinWordmark { objectName: "wide"; fontSize: 38; tracking: 7 }
            }
        )", QSize(500, 260)));
        auto *logo = s.find("logo");
        // Searched below the logo rather than in the whole scene, because the column holds two
        // more wordmarks.
        auto *emblem = logo->findChild<QQuickItem *>("emblem");
        auto *mark = logo->findChild<QuorlinWordmark *>("wordmark");
        QCOMPARE(emblem->size(), QSizeF(34, 28));
        QCOMPARE(mark->fontSize(), 15.5);
        QCOMPARE(mark->tracking(), 3.0);
        QCOMPARE(mark->text(), QStringLiteral("QUORLIN"));
        // The gap runs from the emblem's right edge to the wordmark's left edge: an emblem at 0
        // with width 34 puts the wordmark at 42.
        QCOMPARE(mark->x() - (emblem->x() + emblem->width()), 8.0);
        // Centred vertically on each other.
        QVERIFY(qAbs((emblem->y() + emblem->height() / 2) - (mark->y() + mark->height() / 2)) <= 0.5);
        // The two differ only in tracking, so subtracting their widths cancels the letters and
        // leaves 7 × 7 = 49, with 2 allowed for rounding.
        auto *tight = s.find("tight");
        auto *wide = s.find("wide");
        // Seven letters, 7 points of tracking after each.
        QVERIFY(qAbs(wide->implicitWidth() - tight->implicitWidth() - 49) <= 2);
        QTest::qWait(100);
        s.screenshot(QStringLiteral("brand-logo-and-wordmarks"));
    }

    // The bounds are milliseconds between the overlay's completion and its finished signal. The
    // lower ones catch a splash that leaves too early, the upper ones a splash that hangs. In the
    // last row the app never becomes ready, so the splash has to end by itself.
    void splashClearsItsFlagInTime_data()
    {
        QTest::addColumn<int>("homeLoadMs"); // < 0: the home load never ends
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        // Upper bounds leave room for a loaded machine while still telling the three apart.
        QTest::newRow("fast home load") << 200 << 1600 << 2250;
        QTest::newRow("home load ending after the mark") << 1450 << 2110 << 2750;
        QTest::newRow("never-finishing home load") << -1 << 2800 << 3600;
    }
    void splashClearsItsFlagInTime()
    {
        QFETCH(int, homeLoadMs);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        ComponentScene s;
        // The MouseArea comes before the Loader and so lies beneath it, counting only clicks that
        // get past the overlay. Clearing showSplash deactivates the Loader and with it the
        // overlay, so finishedAt is written first.
        const QByteArray body = R"(
            Item {
                id: root
                objectName: "root"
                anchors.fill: parent
                property bool showSplash: true
                property bool homeLoading: true
                property int clicks: 0
                property double startedAt: 0
                property double finishedAt: 0
                MouseArea { anchors.fill: parent; onClicked: root.clicks++ }
                Loader {
                    anchors.fill: parent
                    active: root.showSplash
                    sourceComponent: SplashOverlay {
                        objectName: "splash"
                        isAppReady: !root.homeLoading
                        Component.onCompleted: root.startedAt = Date.now()
                        onFinished: { root.finishedAt = Date.now(); root.showSplash = false }
                    }
                }
            }
        )";
        // Started before the scene loads, like the home load timer, so both also count the loading
        // time. The overlay therefore sees the home load end somewhat sooner after its own start
        // than the row's figure.
        QElapsedTimer clock;
        clock.start();
        // The home load ends after that much real time (a QML Timer counts the animations'
        // time, which on a display without vsync follows the frame rate).
        QTimer homeLoad;
        homeLoad.setSingleShot(true);
        // A coarse timer may be off by 5 percent, about 72 ms for the 1450 ms row, which would
        // blur the measured bounds.
        homeLoad.setTimerType(Qt::PreciseTimer);
        // The timer already runs while the scene loads, so the window and the item are checked
        // before use. It is declared after s and destroyed before it, so the lambda cannot run on
        // a scene that is gone.
        connect(&homeLoad, &QTimer::timeout, this, [&s] {
            if (QQuickItem *r = s.window ? s.find("root") : nullptr)
                r->setProperty("homeLoading", false);
        });
        if (homeLoadMs >= 0)
            homeLoad.start(homeLoadMs);
        QVERIFY(s.load(body, QSize(1360, 840)));
        auto *root = s.find("root");
        QVERIFY(root);
        QVERIFY(s.find("splash"));
        // The point lies inside both the overlay and the MouseArea below it, and the same click is
        // repeated once the splash has gone.
        QTest::mouseClick(s.window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
        QCOMPARE(root->property("clicks").toInt(), 0); // the overlay lets no click through
        if (homeLoadMs < 0) {
            // Waits until 1100 ms after the clock started, not 1100 ms more. If loading took
            // longer than that, the difference is negative and max() turns it into no wait.
            QTest::qWait(std::max<qint64>(0, 1100 - clock.elapsed()));
            s.screenshot(QStringLiteral("splash-waiting"));
            auto *percent = s.find("percentText");
            QCOMPARE(percent->property("text").toString(), QStringLiteral("正在加载... 82%"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!root->property("showSplash").toBool(), 5000);
        // Both stamps are taken in QML when the events happen, so the polling interval of the wait
        // above does not add to the result.
        const qint64 took = qint64(root->property("finishedAt").toDouble() - root->property("startedAt").toDouble());
        QVERIFY2(took >= earliest && took <= latest, qPrintable(QString::number(took)));
        QTest::mouseClick(s.window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
        QCOMPARE(root->property("clicks").toInt(), 1);
    }

    // The backdrop as the window shows it is the full drawing of every layer, for glows and
    // drifts across the script, at the window's default size: first as it starts, then moved
    // to the row's glow and drift. Inset: the backdrop away from the window's corner, where
    // the layers that take over from the first picture must land too.
    void backdropOnScreenIsTheFullDrawing_data()
    {
        QTest::addColumn<qreal>("glow");
        QTest::addColumn<qreal>("drift");
        QTest::addColumn<int>("inset");
        QTest::newRow("first frame") << 0.45 << 0.0 << 0;
        QTest::newRow("glow rising") << 0.7 << 0.2 << 0;
        QTest::newRow("script end") << 1.0 << 1.0 << 0;
        QTest::newRow("glow rising, inset") << 0.7 << 0.2 << 40;
    }
    void backdropOnScreenIsTheFullDrawing()
    {
        QFETCH(qreal, glow);
        QFETCH(qreal, drift);
        QFETCH(int, inset);
        // An inset of 40 leaves a canvas of 1280 by 760 with the same margin on all four sides.
        const QSize canvas(1360 - 2 * inset, 840 - 2 * inset);
        ComponentScene s;
        QVERIFY(s.load("SplashBackdrop { objectName: 'backdrop'; x: " + QByteArray::number(inset) + "; y: "
                           + QByteArray::number(inset) + "; width: " + QByteArray::number(canvas.width())
                           + "; height: " + QByteArray::number(canvas.height()) + " }",
                       QSize(1360, 840)));
        auto *backdrop = s.find("backdrop");
        QVERIFY(backdrop);
        // Lets the backdrop show its first picture before the values change; set at once, they
        // could become part of that picture and the switch to moving layers would go untested.
        QTest::qWait(100);
        backdrop->setProperty("glowFactor", glow);
        backdrop->setProperty("filmDrift", drift);
        QTest::qWait(100);
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        // The backdrop's area in device pixels: inset 40 at a ratio of 1.5 starts at 60, 60 and
        // measures 1920 by 1140.
        const QRect place = QRectF(QPointF(inset, inset) * dpr, QSizeF(canvas) * dpr).toAlignedRect();
        // RGB32 gives both images one 32-bit value per pixel, which the casts to QRgb below rely
        // on.
        const QImage shown = s.window->grabWindow().convertToFormat(QImage::Format_RGB32).copy(place);
        // The comma with its space is replaced first, so "glow rising, inset" becomes
        // "glow-rising-inset" without a stray comma.
        s.screenshot(QStringLiteral("splash-backdrop-") + QString::fromLatin1(QTest::currentDataTag())
                         .replace(QLatin1String(", "), QLatin1String("-")).replace(' ', '-'));
        QImage full(shown.size(), QImage::Format_RGB32);
        // Lets the painter work in the same logical size as the QML item while filling every
        // device pixel.
        full.setDevicePixelRatio(dpr);
        // A new QImage holds undefined data, so it needs a known ground before anything is blended
        // onto it.
        full.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels of the image are read.
            QPainter p(&full);
            SplashBackdrop::drawCinemaBackdrop(&p, QSizeF(canvas), glow, drift);
        }
        int worst = 0;
        // 64 bits, because large differences on a dense screen exceed an int: 1360 × 840 at a
        // ratio of 3 and 255 per pixel is about 2.6 billion.
        qint64 sum = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(full.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                // A pixel counts with its worst channel, not the sum: differences of 2, 0 and 5
                // give 5.
                const int d = std::max({qAbs(qRed(a[x]) - qRed(b[x])), qAbs(qGreen(a[x]) - qGreen(b[x])),
                                        qAbs(qBlue(a[x]) - qBlue(b[x]))});
                worst = std::max(worst, d);
                sum += d;
            }
        }
        // The average catches what the peak cannot: a picture one level too bright everywhere has
        // a worst of 1 but a mean of 1, and fails.
        const double mean = double(sum) / (shown.width() * shown.height());
        // 8-bit rounding of layers drawn once and blended at an opacity, and their resampling.
        QVERIFY2(worst <= 8 && mean < 0.5, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
    }

    void splashLayout()
    {
        ComponentScene s;
        // isAppReady stays false so that readiness cannot end the splash while it is being
        // measured.
        QVERIFY(s.load("SplashOverlay { objectName: 'splash'; anchors.fill: parent; isAppReady: false }",
                       QSize(1360, 840)));
        auto *splash = s.find("splash");
        auto *brand = s.find("brandGroup");
        auto *bar = s.find("loadingBar");
        auto *slogan = s.find("slogan");
        QCOMPARE(slogan->property("text").toString(), QStringLiteral("精 彩 影 视 · 尽 在 眼 前"));
        QCOMPARE(bar->width(), 336.0);
        QCOMPARE(bar->height(), 4.5);
        // Mapped into the splash's coordinates because the group's own position is relative to its
        // parent. The expected centre is the middle of the 1360 by 840 window, raised by 58: 680,
        // 362.
        const QPointF brandCentre = brand->mapToItem(splash, QPointF(brand->width() / 2, brand->height() / 2));
        QVERIFY(qAbs(brandCentre.x() - 680) <= 0.5);
        QVERIFY(qAbs(brandCentre.y() - (420 - 58)) <= 0.5);
        auto *barGroup = s.find("barGroup");
        // The bottom edge of the group, 86 above the window's bottom, at 754.
        QCOMPARE(barGroup->mapToItem(splash, QPointF(0, barGroup->height())).y(), 840.0 - 86);
        QTRY_VERIFY_WITH_TIMEOUT(brand->opacity() == 1.0, 2000);
        // The full bar is 336 wide, so 270 is about 80 percent, reached here without the app being
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(s.find("loadingFill")->width() > 270, 2000);
        QTest::qWait(1300);
        s.screenshot(QStringLiteral("splash-drawn"));
        // Any opacity below 1 shows that the fade-out has begun, although isAppReady was never set
        // to true.
        QTRY_VERIFY_WITH_TIMEOUT(s.find("splashStack")->opacity() < 1, 4000);
    }
};

QUORLIN_GUI_TEST_MAIN(TestBrandSplash)
#include "tst_brand_splash.moc"
