// The whole application against the local content server on a HiDPI screen (CTest runs it with
// QT_SCALE_FACTOR=1.5): the window, the top bar and a poster row are laid out in logical
// pixels and drawn at 1.5 device pixels each; posters are decoded at their shown size in
// device pixels (sharp, never scaled up); the video surface asks mpv for a picture of its size
// in device pixels, rounded, so the picture meets the window's edges without a seam.

#include "../app/ShellTestApp.h"
#include "AppState.h"
#include "CachedImageView.h"
#include "CinemaVideoSurface.h"
#include "DetailView.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "MpvRenderHost.h"
#include "PlayerView.h"
#include "QuickTestSupport.h"
#include "QuorlinMetrics.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

using namespace quorlin::e2e;
using namespace quorlin::test;

namespace {

// An odd size in points: 1.5 device pixels each gives half pixels to round.
constexpr int kWidth = 1201;
constexpr int kHeight = 701;

QSize devicePixels(QSizeF logical, qreal dpr)
{
    return QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
}

QString sizeText(QSizeF s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

void saveShot(QQuickWindow *window, const QString &name)
{
    const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
    QDir().mkpath(artifacts);
    const QImage shot = window->grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(artifacts + QLatin1Char('/') + name));
}

} // namespace

class TestE2eHiDpi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> server;
    std::unique_ptr<QuorlinMacApp> app;
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;
    qreal dpr = 1;

    QQuickItem *root() const { return window->contentItem(); }

    // The first shelf whose first two cards are built and whose posters are in.
    QQuickItem *shelfWithPosters() const
    {
        QList<QQuickItem *> all;
        collect(root(), "shelfSection", &all);
        for (QQuickItem *s : all) {
            QQuickItem *a = findItem(s, "posterCard0");
            QQuickItem *b = findItem(s, "posterCard1");
            auto *image = a ? a->findChild<CachedImageView *>("imageView") : nullptr;
            if (b && image && image->hasImage())
                return s;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        const QString dir = testDir(QStringLiteral("e2e-hidpi"));
        server = std::make_unique<ContentServer>(dir + QStringLiteral("/server"));
        QVERIFY2(server->start({}, 120000), qPrintable(server->errorString()));
        QVERIFY(server->waitForMedia(120000));
        app = shell_test::makeApp(QStringLiteral("e2e-hidpi-client"), server->baseUrl());
        QVERIFY(app->open());
        window = app->window();
        QVERIFY(window);
        window->resize(kWidth, kHeight);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(shell_test::waitForViews(window));
        state = app->appState();
        state->setShowSplash(false);
        dpr = window->effectiveDevicePixelRatio();
        QVERIFY2(qFuzzyCompare(dpr, 1.5), qPrintable(QStringLiteral("device pixel ratio %1; run with QT_SCALE_FACTOR=1.5").arg(dpr)));
    }

    void cleanupTestCase()
    {
        app.reset();
        if (server)
            server->stop();
    }

    // The window is as many points as asked for, and 1.5 times as many device pixels: on the
    // display and in what it draws.
    void windowIsLaidOutInPoints()
    {
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(kWidth, kHeight), 5000);
        QCOMPARE(root()->size(), QSizeF(kWidth, kHeight));
        const QSize onDisplay = ClientProcess::windowSize(quint32(window->winId()));
        QCOMPARE(onDisplay, devicePixels(window->size(), dpr));
        const QImage shot = window->grabWindow();
        QCOMPARE(shot.size(), devicePixels(window->size(), dpr));
        QVERIFY(qFuzzyCompare(shot.devicePixelRatio(), dpr));
    }

    // The top bar: its metric height in points across the whole width; its tabs and buttons
    // inside it, in points.
    void topBarIsLaidOutInPoints()
    {
        QQuickItem *loader = findItem(root(), "topBarLoader");
        QVERIFY(loader);
        QTRY_VERIFY_WITH_TIMEOUT(shown(loader), 10000);
        QCOMPARE(loader->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        QCOMPARE(loader->width(), qreal(kWidth));
        QCOMPARE(loader->height(), QuorlinMetrics::topBarHeight());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root(), "channelTab0"), 15000);
        for (const char *name : {"logoButton", "homeTab", "channelTab0", "searchButton", "clock"}) {
            QQuickItem *item = findItem(loader, QString::fromLatin1(name));
            QVERIFY2(item && shown(item), name);
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(box.top() >= 0 && box.bottom() <= QuorlinMetrics::topBarHeight() && box.left() >= 0
                         && box.right() <= kWidth && box.height() >= 12,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4").arg(QLatin1String(name)).arg(box.x()).arg(box.y()).arg(sizeText(box.size()))));
        }
    }

    // A poster row: 170-point cards 16 points apart with 2:3 posters, each poster decoded at
    // its shown size in device pixels (to within the pixel a fill rounds up).
    void posterRowIsLaidOutInPointsWithSharpPosters()
    {
        QQuickItem *scroll = findItem(root(), "homeScroll");
        QVERIFY(scroll);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(root(), "shelfSection"), 15000);
        // The first shelf just under the top bar, for the screenshot.
        QQuickItem *firstShelf = findItem(root(), "shelfSection");
        const qreal shelfTop = firstShelf->mapToItem(scroll->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        scroll->setProperty("contentY", std::max<qreal>(0, shelfTop - QuorlinMetrics::topBarHeight() - 8));
        // The pointer off the cards: a card under it grows.
        QTest::mouseMove(window, QPoint(5, kHeight - 5));
        QQuickItem *shelf = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shelf = shelfWithPosters()), 20000);
        QQuickItem *first = findItem(shelf, "posterCard0");
        QQuickItem *second = findItem(shelf, "posterCard1");
        QCOMPARE(first->width(), 170.0);
        QCOMPARE(second->mapToScene(QPointF(0, 0)).x() - first->mapToScene(QPointF(0, 0)).x(), 170.0 + 16);
        QCOMPARE(first->mapToItem(shelf, QPointF(0, 0)).x(), 36.0);
        QQuickItem *poster = findItem(first, "poster");
        QVERIFY(poster);
        QCOMPARE(poster->size(), QSizeF(170, 255));

        // Every built poster of the row: decoded for its size in device pixels.
        int checked = 0;
        for (int i = 0; i < 30; ++i) {
            QQuickItem *card = findItem(shelf, QStringLiteral("posterCard%1").arg(i));
            auto *image = card ? card->findChild<CachedImageView *>("imageView") : nullptr;
            if (!image)
                continue;
            QTRY_VERIFY_WITH_TIMEOUT(image->hasImage(), 10000);
            const QSizeF shownPixels = QSizeF(image->width(), image->height()) * dpr;
            const QSize decoded = image->imageSize();
            const QString what = QStringLiteral("poster %1: decoded %2 for %3 device pixels").arg(i).arg(sizeText(decoded), sizeText(shownPixels));
            // Never smaller than shown (it would be scaled up, blurred), nor decoded for points.
            QVERIFY2(decoded.width() >= std::floor(shownPixels.width()) && decoded.height() >= std::floor(shownPixels.height()),
                     qPrintable(what));
            // Decoded for the view, not at the source's full 400×600. (A view laid out larger for a
            // moment while the page settles keeps its larger decode when it shrinks.)
            QVERIFY2(decoded.width() < 400 && decoded.height() < 600, qPrintable(what));
            ++checked;
        }
        QVERIFY(checked >= 2);
        QTest::qWait(400); // the posters' fade-in ends
        saveShot(window, QStringLiteral("hidpi-home.png"));
    }

    // Playing a title: the video surface covers the window and asks for its size in device
    // pixels, rounded (1201.5 × 1051.5 → 1802 × 1052), and mpv draws frames of that size, which
    // reach the window's right and bottom edges.
    void videoSurfaceRendersAtDevicePixels()
    {
        const ContentServer::Title title = server->titleWithSources();
        QVERIFY(title.id > 0);
        FilmCard film;
        film.id = title.id;
        film.title = title.title;
        state->openDetail(film);
        QQuickItem *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = findItem(root(), "detailScreen")), 5000);
        // The detail screen goes once the player is shown: the failure message reads it only while
        // it is there.
        QPointer<DetailView> view = screen->property("view").value<DetailView *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->playEnabled(), 10000);
        QTest::qWait(300); // the overview settles before the click
        click(window, findItem(screen, "detailPlayButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(state->currentRouteKind() == int(MacRouteKind::Player),
                                  qPrintable(view ? view->quickPlayErrorText() : QString()), 40000);
        QQuickItem *player = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((player = findItem(root(), "playerScreen")), 5000);
        auto *model = player->property("model").value<PlayerView *>();
        auto *surface = player->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(model && surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 3 && model->currentTime() > 0.3, 30000);

        QCOMPARE(surface->size(), QSizeF(kWidth, kHeight));
        QCOMPARE(surface->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        const QSize expected = devicePixels(surface->size(), dpr);
        QCOMPARE(expected, QSize(1802, 1052));
        const std::shared_ptr<quorlin::MpvFrameStore> store = model->player()->frameStore();
        QVERIFY(store);
        QCOMPARE(store->targetSize(), expected);
        // mpv draws its frames at that size, and they are shown as they are.
        QTRY_COMPARE_WITH_TIMEOUT(store->newestSize(), expected, 5000);
        const quint64 before = surface->framesShown();
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() > before + 3, 10000);
        QCOMPARE(store->newestSize(), expected);
        model->controls()->bump(); // keep the controls in a known state for the screenshot
        QTest::qWait(300);
        saveShot(window, QStringLiteral("hidpi-player.png"));
        const QImage shot = window->grabWindow();
        QCOMPARE(shot.size(), devicePixels(window->size(), dpr));
        // No seam at the left and right edges: the outermost device pixel columns carry the
        // picture like their neighbours (the picture is scaled up, so neighbours are alike),
        // between the bars over the video.
        int seamRows = 0, rows = 0;
        const int last = shot.width() - 1;
        for (int y = shot.height() * 15 / 100; y < shot.height() * 80 / 100; ++y, ++rows) {
            const bool left = std::abs(qGray(shot.pixel(0, y)) - qGray(shot.pixel(1, y))) > 40;
            const bool right = std::abs(qGray(shot.pixel(last, y)) - qGray(shot.pixel(last - 1, y))) > 40;
            seamRows += left || right ? 1 : 0;
        }
        QVERIFY2(seamRows <= rows / 20, qPrintable(QStringLiteral("%1 of %2 rows end unlike their neighbour column").arg(seamRows).arg(rows)));
        state->pop();
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRouteKind(), int(MacRouteKind::Detail), 5000);
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eHiDpi)
#include "tst_e2e_hidpi.moc"
