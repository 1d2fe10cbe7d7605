/*
 * Builds small QML scenes around CachedAsyncImage and checks what the views show, at which size
 * they decode and what reaches the server. A case turns QML text into a ComponentScene, finds the
 * item by object name and reads its properties while the event loop runs. The start of an address
 * path picks the reply, as set up once in initTestCase. The loader and its caches live on from
 * case to case, so addresses carry a running number. The two grid cases that steer timing do it
 * through one shared callback, m_switch.
 */
#include "../components/ComponentScene.h"
#include "GuiTest.h"
#include "ImageCacheManager.h"
#include "ImageFixtures.h"
#include "TestHttpServer.h"

#include <QCoro/QCoroTask>

#include <QThread>

#include <algorithm>
#include <functional>

using quorlin::ImageFit;
using quorlin::test::Reply;
using quorlin::test::TestHttpServer;

// CachedAsyncImage in a real window, through the shared loader and a real HTTP server.
class TestCachedAsyncImage : public QObject
{
    Q_OBJECT

    TestHttpServer server;
    // Counts up across the whole run. fresh() puts it in the file name; two grid cases put it in
    // the folder instead, as in /frames9/0.png, where the view index names the file.
    int serial = 0;

    // A fresh address for every case, so the shared memory cache never carries over.
    QString fresh(const char *what) { return server.baseUrl(QStringLiteral("/%1/%2.png").arg(what).arg(++serial)); }
    // The extra text lands after the fixed properties and inside the braces, so it can bind
    // further ones such as urlString. Size checks in the cases count on the 200 × 300 given here.
    static QByteArray scene(const QByteArray &extra = {})
    {
        return "CachedAsyncImage { objectName: 'img'; x: 20; y: 20; width: 200; height: 300; " + extra + " }";
    }

    // A window with `count` image views in a Flow (the delegate sees `index`); the views.
    static QList<QQuickItem *> loadGrid(ComponentScene &s, int count, const QByteArray &delegate,
                                        QSize size = QSize(900, 600))
    {
        // Stays empty when the scene fails to load, so callers compare the list size before they
        // index into it.
        QList<QQuickItem *> views;
        if (!s.load("Flow { objectName: 'flow'; anchors.fill: parent\nRepeater { model: " + QByteArray::number(count)
                        + "\n" + delegate + " } }",
                    size))
            return views;
        // The Repeater is itself a child item of the Flow. It has no urlString property, so the
        // validity check leaves it out of the list.
        for (QQuickItem *child : s.find("flow")->childItems())
            if (child->property("urlString").isValid())
                views.append(child);
        return views;
    }

    // Null means an image change needs no action. A case's callback captures its locals by
    // reference, and the scene, declared before them, is destroyed after them. The case therefore
    // sets this back to null when done, or a late signal would reach dead variables.
    std::function<void()> m_switch;

public slots:
    // Has to be a real slot: the cases hold the image views as plain QQuickItem pointers, which do
    // not declare imageChanged(), so they connect by name with SIGNAL and SLOT.
    void onImageChanged()
    {
        if (m_switch)
            m_switch();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        // Comes before the first shared() call in this function, so that the directory is set by
        // the time the loader is asked for.
        ImageCacheManager::setSharedDiskCacheDirectory(imagefixtures::freshDir(QStringLiteral("view-images")));
        // The prefixes are tried from top to bottom. Paths under /ok/, /warm/, /shared/ and the
        // numbered /frames folders match none of them and end at the default 400 × 600 picture.
        server.setFallback([](const quorlin::test::Request &r) {
            // The 700 ms delay is a figure other cases lean on: one looks at the view after 300
            // ms, while the answer is still out, and one waits 1000 ms to be past it.
            if (r.path.startsWith("/slow/"))
                return Reply::text(imagefixtures::png(QSize(400, 600), QColor(40, 160, 220)), 200, "image/png").delay(700);
            if (r.path.startsWith("/checker/"))
                return Reply::text(imagefixtures::encodePng(imagefixtures::checkerboard()), 200, "image/png");
            // No closing slash here, because the grid case puts its serial number straight after
            // the word, as in /together7/0.png.
            if (r.path.startsWith("/together"))
                return Reply::text(imagefixtures::png(QSize(120, 180)), 200, "image/png");
            if (r.path.startsWith("/missing/"))
                return Reply::withStatus(404);
            return Reply::text(imagefixtures::png(), 200, "image/png");
        });
        ImageCacheManager::shared()->setPosterImageHost(QStringLiteral("posters.test"));
    }

    void emptyAddressShowsThePlaceholderWithoutARequest()
    {
        ComponentScene s;
        server.clearRequests();
        QVERIFY(s.load(scene("urlString: ''")));
        auto *img = s.find("img");
        // Gives a stray request time to reach the server before the count is read.
        QTest::qWait(100);
        QVERIFY(!img->property("hasImage").toBool());
        QVERIFY(img->findChild<QQuickItem *>("placeholder")->isVisible());
        QCOMPARE(server.requestCount(), 0);
    }

    void loadsFadesInAndHidesThePlaceholder()
    {
        ComponentScene s;
        const QString url = fresh("ok");
        QVERIFY(s.load(scene("urlString: '" + url.toUtf8() + "'")));
        auto *img = s.find("img");
        QTRY_VERIFY_WITH_TIMEOUT(img->property("hasImage").toBool(), 5000);
        QCOMPARE(img->property("shownUrl").toString(), url);
        auto *view = img->findChild<QQuickItem *>("imageView");
        // The decode size is in device pixels: 200 × 300 at a ratio of 1, and the full 400 × 600
        // of the source at a ratio of 2.
        QCOMPARE(view->property("imageSize").toSize(), QSize(200, 300) * s.window->effectiveDevicePixelRatio());
        // The fade can still be running when hasImage turns true, so opacity and placeholder are
        // polled separately.
        QTRY_COMPARE_WITH_TIMEOUT(view->opacity(), 1.0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!img->findChild<QQuickItem *>("placeholder")->isVisible(), 2000);
        s.screenshot(QStringLiteral("cached-image-loaded"));
    }

    void memoryCachedAddressShowsOnTheFirstFrame()
    {
        const QString url = fresh("warm");
        // Fills the memory cache through the same shared loader the view uses. The size is in
        // pixels and matches the 200 × 300 view at a device pixel ratio of 1.
        QVERIFY(!QCoro::waitFor(ImageCacheManager::shared()->load(url, QSize(200, 300), ImageFit::Fill)).isNull());
        // Drops the preload from the log, so the zero expected at the end counts the view alone.
        server.clearRequests();
        ComponentScene s;
        QVERIFY(s.load(scene("urlString: '" + url.toUtf8() + "'")));
        auto *img = s.find("img");
        QVERIFY(img->property("hasImage").toBool()); // no wait: already there when created
        QCOMPARE(img->findChild<QQuickItem *>("imageView")->opacity(), 1.0); // and no fade
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);
    }

    void oldImageStaysUntilTheNewOneArrives()
    {
        ComponentScene s;
        const QString first = fresh("ok");
        QVERIFY(s.load(scene("urlString: '" + first.toUtf8() + "'")));
        auto *img = s.find("img");
        QTRY_VERIFY_WITH_TIMEOUT(img->property("hasImage").toBool(), 5000);
        const QString second = fresh("slow");
        img->setProperty("urlString", second);
        // 300 ms is well inside the 700 ms delay of the slow reply, so the first image must still
        // be up and loading must be true.
        QTest::qWait(300);
        QCOMPARE(img->property("shownUrl").toString(), first);
        QVERIFY(img->property("loading").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(img->property("shownUrl").toString(), second, 5000);
        // A failing new address brings the placeholder back.
        img->setProperty("urlString", fresh("missing"));
        QTRY_VERIFY_WITH_TIMEOUT(!img->property("hasImage").toBool(), 5000);
        // A failed load clears shownUrl too; the previous picture is not kept under the new
        // address.
        QCOMPARE(img->property("shownUrl").toString(), QString());
    }

    void loadsOnceItEntersAWindow()
    {
        ComponentScene s;
        const QString url = fresh("ok");
        QVERIFY(s.load("Item { objectName: 'holder'; anchors.fill: parent\n"
                       "Component { id: later; CachedAsyncImage { width: 200; height: 300 } }\n"
                       "function make(u) { return later.createObject(null, { urlString: u }) } }"));
        auto *holder = s.find("holder");
        QVariant made;
        QVERIFY(QMetaObject::invokeMethod(holder, "make", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, url)));
        auto *img = qvariant_cast<QQuickItem *>(made);
        QVERIFY(img);
        // An object made by createObject() without a parent belongs to the JavaScript engine,
        // which could collect it during the waits. Ownership moves to C++ and then to the
        // unique_ptr.
        QQmlEngine::setObjectOwnership(img, QQmlEngine::CppOwnership);
        std::unique_ptr<QQuickItem> owner(img);
        QTest::qWait(200); // sized but in no window: nothing loads yet
        QVERIFY(!img->property("hasImage").toBool());
        // Sets the visual parent, which brings the view into the window. It does not hand over
        // ownership, so the view still has to be deleted here.
        img->setParentItem(holder);
        QTRY_VERIFY_WITH_TIMEOUT(img->property("hasImage").toBool(), 5000);
        QCOMPARE(img->property("shownUrl").toString(), url);
        // Deletes the view while its window and QML engine still exist.
        owner.reset();
    }

    void supersededResultIsDropped()
    {
        ComponentScene s;
        const QString slow = fresh("slow");
        QVERIFY(s.load(scene("urlString: '" + slow.toUtf8() + "'")));
        auto *img = s.find("img");
        const QString fast = fresh("ok");
        img->setProperty("urlString", fast);
        QTRY_COMPARE_WITH_TIMEOUT(img->property("shownUrl").toString(), fast, 5000);
        // The wait outlasts the 700 ms delay, so a late result would have had time to replace the
        // fast one.
        QTest::qWait(1000); // the slow answer lands meanwhile and is ignored
        QCOMPARE(img->property("shownUrl").toString(), fast);
        QVERIFY(!img->property("loading").toBool());
    }

    void loadsLandingTogetherShowUnlessSuperseded()
    {
        // Sixty views load at once. When the first image shows, the GUI thread stalls a while,
        // so the results finished meanwhile queue up and are shown a few at a time; when the
        // next one shows, every view moves to an address the memory cache holds. Results still
        // waiting to be shown, or still decoding, belong to the old addresses and must never
        // replace the new image.
        const QString warm = fresh("warm");
        // An empty size asks for full resolution, 400 × 600, which covers the 60 × 90 views, so
        // the switch can be answered from memory.
        QVERIFY(!QCoro::waitFor(ImageCacheManager::shared()->load(warm, QSize(), ImageFit::Fill)).isNull());
        const QByteArray base = server.baseUrl(QStringLiteral("/together%1/").arg(++serial)).toUtf8();
        ComponentScene s;
        const QList<QQuickItem *> views =
            loadGrid(s, 60, "CachedAsyncImage { width: 60; height: 90; urlString: '" + base + "' + index + '.png' }");
        QCOMPARE(views.size(), 60);
        bool switched = false;
        int shown = 0;
        for (QQuickItem *v : views)
            connect(v->findChild<QQuickItem *>("imageView"), SIGNAL(imageChanged()), this, SLOT(onImageChanged()));
        // Runs inside the image change signal, on the GUI thread. The first call stalls, the
        // second switches the views, and later ones return at once.
        m_switch = [&] {
            if (switched)
                return;
            if (++shown == 1) {
                QThread::msleep(400);
                return;
            }
            // Set before the loop, because an address held in memory can show at once and so call
            // this function again from within setProperty.
            switched = true;
            for (QQuickItem *v : views)
                v->setProperty("urlString", warm);
        };
        QTRY_VERIFY_WITH_TIMEOUT(switched, 5000);
        QTest::qWait(800); // every old answer has landed by now
        m_switch = nullptr;
        for (QQuickItem *v : views) {
            QCOMPARE(v->property("shownUrl").toString(), warm);
            QVERIFY(!v->property("loading").toBool());
        }
    }

    void aGridOfFinishedLoadsIsShownOverSeveralFrames()
    {
        // Thirty 200 × 300 images (240,000 bytes each) are ready together: the GUI thread
        // stalls when the first one shows, so the rest pile up. Every image shown is a
        // texture for the next frame to upload, so they go out over several frames, about a
        // mebibyte's worth (five) each, instead of all in one.
        const QByteArray base = server.baseUrl(QStringLiteral("/frames%1/").arg(++serial)).toUtf8();
        ComponentScene s;
        // Six columns of 200 and five rows of 300 fill the 1200 × 1500 window exactly, so the
        // thirty views are in sight together.
        const QList<QQuickItem *> views = loadGrid(
            s, 30, "CachedAsyncImage { width: 200; height: 300; urlString: '" + base + "' + index + '.png' }",
            QSize(1200, 1500));
        QCOMPARE(views.size(), 30);
        // Plain ints will do: frameSwapped can come from the render thread, but the queued
        // connection below resets sinceFrame on the GUI thread, where the counting also happens.
        int shown = 0, sinceFrame = 0, mostInOneFrame = 0;
        for (QQuickItem *v : views)
            connect(v->findChild<QQuickItem *>("imageView"), SIGNAL(imageChanged()), this, SLOT(onImageChanged()));
        m_switch = [&] {
            if (++shown == 1)
                QThread::msleep(600);
            else
                mostInOneFrame = std::max(mostInOneFrame, ++sinceFrame);
        };
        // The window is the context: a swap still queued when the test ends goes with it.
        connect(s.window.get(), &QQuickWindow::frameSwapped, s.window.get(), [&] { sinceFrame = 0; },
                Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(shown, 30, 10000);
        m_switch = nullptr;
        // Ten is twice the expected five, which leaves room for a frame whose queued reset arrives
        // after the next batch has begun.
        QVERIFY2(mostInOneFrame <= 10, qPrintable(QString::number(mostInOneFrame)));
        for (QQuickItem *v : views)
            QVERIFY(v->property("hasImage").toBool());
    }

    void manyViewsOfOneAddressShareOneTransfer()
    {
        const QByteArray url = fresh("shared").toUtf8();
        server.clearRequests();
        ComponentScene s;
        const QList<QQuickItem *> views = loadGrid(
            s, 40, "CachedAsyncImage { width: index % 2 ? 60 : 90; height: index % 2 ? 90 : 135; urlString: '" + url + "' }");
        QCOMPARE(views.size(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(views.begin(), views.end(),
                                             [](QQuickItem *v) { return v->property("hasImage").toBool(); }),
                                 5000);
        // One transfer has to feed both sizes, since the address is the same and only the decoded
        // size differs.
        QCOMPARE(server.requests().size(), 1);
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        // Index 0 is even and takes the 90 × 135 branch of the delegate; index 1 is odd and takes
        // 60 × 90.
        QCOMPARE(views[0]->findChild<QQuickItem *>("imageView")->property("imageSize").toSize(), QSize(90, 135) * dpr);
        QCOMPARE(views[1]->findChild<QQuickItem *>("imageView")->property("imageSize").toSize(), QSize(60, 90) * dpr);
    }

    void viewsDestroyedMidLoadEndTheirTransfers()
    {
        // Twenty views wait on held answers when their window goes away; the answers land
        // afterwards. Nothing may touch the dead views, and the transfers end with them.
        ImageCacheManager *loader = ImageCacheManager::shared();
        server.route("GET", "/held-once.png", Reply::text(imagefixtures::png(), 200, "image/png").held("gone"));
        server.clearRequests();
        {
            // The inner block ends the scene, and with it the window and its views, while the
            // answers are still held.
            ComponentScene s;
            QCOMPARE(loadGrid(s, 20, "CachedAsyncImage { width: 60; height: 90; urlString: '"
                                         + server.baseUrl("/held-once.png").toUtf8() + "?n=' + index }")
                         .size(),
                     20);
            // Qt opens at most six HTTP/1.1 connections to one host, so six requests reach the
            // server while the other fourteen queue. The loader counts both kinds, hence 20
            // pending; the differing n values keep the addresses apart.
            QVERIFY(server.waitForHeld("gone", 6));
            QCOMPARE(loader->pendingRequestCount(), 20);
        }
        // Checked without running the event loop first: destroying a view must withdraw its
        // request there and then.
        QCOMPARE(loader->pendingRequestCount(), 0);
        // Every connection that carried one of them closes.
        QSet<int> carried;
        for (const auto &r : server.requests())
            carried.insert(r.connection);
        QVERIFY(server.waitForClosed(carried, 5000));
        server.release("gone");
        QTest::qWait(300);
        // The same address in a new view loads as usual.
        ComponentScene again;
        // n=3 was among the twenty dropped addresses, so an entry left behind by a cancelled load
        // would show up here.
        QVERIFY(again.load(scene("urlString: '" + server.baseUrl("/held-once.png?n=3").toUtf8() + "'")));
        QTRY_VERIFY_WITH_TIMEOUT(again.find("img")->property("hasImage").toBool(), 5000);
    }

    void nonHttpAddressesShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file://" QUORLIN_SOURCE_DIR "/src/resources/shadows/shadow-dark.png");
        QTest::newRow("qrc") << QStringLiteral("qrc:/Quorlin/resources/shadows/shadow-dark.png");
    }
    void nonHttpAddressesShowThePlaceholder()
    {
        QFETCH(QString, url);
        ComponentScene s;
        QVERIFY(s.load(scene("urlString: '" + url.toUtf8() + "'")));
        auto *img = s.find("img");
        QTest::qWait(200);
        QVERIFY(!img->property("hasImage").toBool());
        QVERIFY(img->findChild<QQuickItem *>("placeholder")->isVisible());
    }

    void blurredLooksTheSameUnderEveryRenderer()
    {
        ComponentScene s;
        const QString url = fresh("checker");
        // The two views fill the 400 × 300 window side by side, sharp at x 0 to 200 and soft at
        // 200 to 400.
        QVERIFY(s.load("Row { x: 0; y: 0; spacing: 0\n"
                       "CachedAsyncImage { objectName: 'sharp'; width: 200; height: 300; urlString: '" + url.toUtf8() + "' }\n"
                       "CachedAsyncImage { objectName: 'soft'; width: 200; height: 300; blurRadius: 20; urlString: '" + url.toUtf8() + "' }\n}",
                       QSize(400, 300)));
        auto *sharp = s.find("sharp");
        auto *soft = s.find("soft");
        QTRY_VERIFY_WITH_TIMEOUT(sharp->property("hasImage").toBool() && soft->property("hasImage").toBool(), 5000);
        // A half-faded picture would have less contrast whatever the blur, so the grab waits for
        // full opacity.
        QTRY_COMPARE_WITH_TIMEOUT(soft->findChild<QQuickItem *>("imageView")->opacity(), 1.0, 2000);
        QTest::qWait(100);
        const QImage shot = s.window->grabWindow();
        s.screenshot(QStringLiteral("cached-image-sharp-and-blurred"));
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        // Both regions start 40 in from the left of their view and 60 down, away from the borders.
        // The second has x 240 because its view begins at 200.
        const double sharpSpread = imagefixtures::greySpread(shot, QRect(QPoint(40, 60) * dpr, QSize(100, 100) * dpr));
        const double softSpread = imagefixtures::greySpread(shot, QRect(QPoint(240, 60) * dpr, QSize(100, 100) * dpr));
        // Equal parts of black and white give a spread of 127.5, so intact squares lie well above
        // 100, while a strong blur pulls the greys together towards the mean.
        QVERIFY2(sharpSpread > 100, qPrintable(QString::number(sharpSpread)));
        QVERIFY2(softSpread < 12, qPrintable(QString::number(softSpread)));
    }

    void fitAndFill()
    {
        ComponentScene s;
        const QString url = fresh("ok"); // a 400 × 600 picture in a 300 × 150 view
        QVERIFY(s.load("Row { x: 20; y: 20; spacing: 20\n"
                       "CachedAsyncImage { objectName: 'fit'; width: 300; height: 150; contentMode: CachedAsyncImage.Fit; urlString: '" + url.toUtf8() + "' }\n"
                       "CachedAsyncImage { objectName: 'fill'; width: 300; height: 150; contentMode: CachedAsyncImage.Fill; urlString: '" + url.toUtf8() + "' }\n}"));
        auto *fit = s.find("fit");
        auto *fill = s.find("fill");
        QTRY_VERIFY_WITH_TIMEOUT(fit->property("hasImage").toBool() && fill->property("hasImage").toBool(), 5000);
        const qreal dpr = s.window->effectiveDevicePixelRatio();
        // Fit takes the smaller scale, 150 / 600 = 0.25, giving 100 × 150. Fill takes the larger,
        // 300 / 400 = 0.75, giving 300 × 450, of which the view shows a part.
        QCOMPARE(fit->findChild<QQuickItem *>("imageView")->property("imageSize").toSize(), QSize(100, 150) * dpr);
        QCOMPARE(fill->findChild<QQuickItem *>("imageView")->property("imageSize").toSize(), QSize(300, 450) * dpr);
        QTest::qWait(300);
        const QImage shot = s.window->grabWindow();
        s.screenshot(QStringLiteral("cached-image-fit-and-fill"));
        // Fit leaves the sides to the background; fill covers the whole view.
        const QColor fitSide = shot.pixelColor(int((20 + 10) * dpr), int((20 + 75) * dpr));
        // The second view starts at 20 + 300 + 20 = 340, so x 350 is 10 inside it, the same offset
        // as in the first; y 95 is half way down.
        const QColor fillSide = shot.pixelColor(int((20 + 320 + 10) * dpr), int((20 + 75) * dpr));
        QVERIFY2(qAbs(fitSide.red() - 0x0D) <= 2 && qAbs(fitSide.blue() - 0x19) <= 2, qPrintable(fitSide.name()));
        // The ramp runs from red 200 down to about a third of that, 66, so even its darkest end
        // passes 60, while the background has a red of about 13.
        QVERIFY2(fillSide.red() > 60, qPrintable(fillSide.name()));
    }
};

QUORLIN_GUI_TEST_MAIN(TestCachedAsyncImage)
#include "tst_cached_async_image.moc"
