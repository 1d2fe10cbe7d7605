// The video surface in a real window under Xvfb: frames of an ffmpeg-made stream on screen,
// the picture following resizes at once, and picture in picture taking the video over and
// giving it back while the stream goes on.

#include "CinemaVideoSurface.h"
#include "GuiTest.h"
#include "MpvSession.h"
#include "PlayerMedia.h"
#include "PlayerRig.h"
#include "TestHttpServer.h"

#include <QColor>
#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>

#include <mpv/client.h>

using quorlin::test::Reply;
using quorlin::test::TestHttpServer;

namespace {

// Both surfaces are bound to the same session, and flipping pip on the root moves the picture
// between them: the main surface's holdsVideo turns false as the Loader creates the window. A
// close request from that window sets pip back to false, which unloads it and makes holdsVideo
// true again.
const char *kScene = R"(
import QtQuick
import Quorlin
Item {
    id: root
    property MpvSession session: null
    property bool pip: false
    CinemaVideoSurface {
        objectName: "mainSurface"
        anchors.fill: parent
        session: root.session
        holdsVideo: !root.pip
    }
    Loader {
        active: root.pip
        sourceComponent: PictureInPictureWindow {
            objectName: "pipWindow"
            session: root.session
            visible: true
            onCloseRequested: root.pip = false
        }
    }
}
)";

bool isBlack(QRgb c)
{
    // All three channels must be below 16, so a dim but coloured pixel such as (0, 0, 40) still
    // counts as lit.
    return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
}

// Share of pixels in a rectangle that are not black.
double litShare(const QImage &img, QRect r)
{
    // Clipping first keeps pixel() inside the image. Every third pixel is read in each direction:
    // a 130 by 400 bar gives 44 * 134 = 5896 samples, so a limit of 0.02 lets at most 117 of them
    // be lit.
    r = r.intersected(img.rect());
    int lit = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3, ++all)
            lit += isBlack(img.pixel(x, y)) ? 0 : 1;
    // A rectangle with no part inside the image yields no samples and counts as 0 rather than
    // dividing by zero.
    return all ? double(lit) / all : 0;
}

double darkShare(const QImage &img, QRect r)
{
    r = r.intersected(img.rect());
    int dark = 0, all = 0;
    // qGray weighs the channels unevenly, so this is not the opposite of litShare: pure blue has a
    // grey of 39 and is dark here but lit there, while pure red, at 87, is lit in both.
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            dark += qGray(img.pixel(x, y)) < 60 ? 1 : 0;
    return all ? double(dark) / all : 0;
}

// The surface away from the window's corner, between a translucent layer under it and the
// player's kind of controls over it: an opaque bar and a translucent panel.
const char *kLayeredScene = R"(
import QtQuick
import Quorlin
Rectangle {
    color: "#204060"
    property MpvSession session: null
    Rectangle { anchors.fill: parent; color: "#80ff0000" }
    CinemaVideoSurface {
        objectName: "surface"
        x: 120; y: 60; width: 640; height: 360
        session: parent.session
    }
    Rectangle { x: 400; y: 300; width: 200; height: 60; color: "#00ff00" }
    Rectangle { x: 120; y: 380; width: 640; height: 40; color: "#80ffffff" }
}
)";

} // namespace

class TestVideoSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Encoding happens once for the whole run; init() then gives each test its own session and
        // window over the same served files.
        m_media = playertest::makeMedia("surface", 30, "640x360");
        QVERIFY2(m_media.ok, "ffmpeg could not make the test media");
        m_server.serveFiles("/media/", m_media.dir);
        m_artifacts = QStringLiteral(QUORLIN_BINARY_DIR) + "/artifacts";
        QDir().mkpath(m_artifacts);
    }

    void init()
    {
        // The scene gets a bare pointer to this session, so the session is made before the view
        // and must outlive it.
        m_session = std::make_unique<MpvSession>(MpvSession::Output::Video);
        QVERIFY(m_session->isValid());
        m_view = std::make_unique<QQuickView>();
        // The root item follows the window's size, and the main surface fills the root, so
        // resizing the view is enough to resize the surface.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Areas without a picture come out black, which is what the litShare checks on bars and on
        // an empty window count on.
        m_view->setColor(Qt::black);
        const QString scene = playertest::runDir() + "/surface-scene.qml";
        QFile file(scene);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kScene);
        file.close();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties take effect when the root object is created, so they have to be set
        // before setSource().
        m_view->setInitialProperties({{"session", QVariant::fromValue(m_session.get())}});
        m_view->setSource(QUrl::fromLocalFile(scene));
        QVERIFY2(m_view->status() == QQuickView::Ready,
                 qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        QObject *root = m_view->rootObject();
        m_view->resize(960, 540);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_main = root->findChild<CinemaVideoSurface *>("mainSurface");
        QVERIFY(m_main);
    }

    void cleanup()
    {
        // The view goes first, since its surfaces still point at the session.
        m_view.reset();
        m_session.reset();
    }

    void aFrameOfTheStreamIsOnScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("hls") << "/media/hls/index.m3u8";
        QTest::newRow("mp4") << "/media/clip.mp4";
    }

    void aFrameOfTheStreamIsOnScreen()
    {
        QFETCH(QString, path);
        QVERIFY(m_session->load(m_server.baseUrl(path)) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= 5, 15000);
        // Declared outside the retried expression, which assigns to it, so the checks below look
        // at the last grab taken.
        QImage shot;
        // A 16:9 picture fills a 16:9 window.
        QTRY_VERIFY_WITH_TIMEOUT(litShare(shot = m_view->grabWindow(), QRect(0, 0, 960, 540)) > 0.8, 5000);
        shot.save(m_artifacts + "/player-frame-" + QTest::currentDataTag() + ".png");
        QCOMPARE(shot.size(), QSize(960, 540));
        // Upright: the test picture's clock box is in the top-left corner (dark), the
        // colour bars reach the bottom-left corner.
        QVERIFY2(darkShare(shot, QRect(0, 0, 150, 50)) > 0.5, "the picture is upside down");
        QVERIFY(darkShare(shot, QRect(0, 490, 150, 50)) < 0.1);
    }

    // The session asks for hardware decoding and says which decoder the video got, in the
    // player's log; software GL (llvmpipe) has no hardware decoder to hand frames to, so the
    // video falls back to software there and still plays.
    void theVideoDecoderIsReported()
    {
        static QStringList logged;
        logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quorlin.player.info=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (qstrcmp(context.category, "quorlin.player") == 0)
                    logged << text;
            });
        struct Restore
        {
            QtMessageHandler previous;
            ~Restore()
            {
                qInstallMessageHandler(previous);
                QLoggingCategory::setFilterRules(QString());
            }
        };
        std::unique_ptr<Restore> restore(new Restore{previous});
        QByteArray renderer;
        QMutex lock;
        connect(m_view.get(), &QQuickWindow::beforeRendering, m_view.get(), [&] {
            if (QOpenGLContext *gl = QOpenGLContext::currentContext()) {
                QMutexLocker l(&lock);
                renderer = reinterpret_cast<const char *>(gl->functions()->glGetString(GL_RENDERER));
            }
        }, Qt::DirectConnection);

        QVERIFY(m_session->load(m_server.baseUrl("/media/clip.mp4")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= 5, 15000);
        char *requested = mpv_get_property_string(m_session->handle(), "hwdec");
        // Drawing in software, decoded frames come back to memory.
        QCOMPARE(QByteArray(requested), m_session->videoApi() == MpvSession::VideoApi::Software
                                            ? QByteArray("auto-copy-safe") : QByteArray("auto-safe"));
        mpv_free(requested);
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->hwdecCurrent().isEmpty(), 5000);
        char *current = mpv_get_property_string(m_session->handle(), "hwdec-current");
        QCOMPARE(QString::fromUtf8(current), m_session->hwdecCurrent());
        mpv_free(current);
        const QString expected = QStringLiteral("video decoder: ")
                                 + (m_session->hwdecCurrent() == QLatin1String("no")
                                        ? QStringLiteral("software") : m_session->hwdecCurrent());
        QVERIFY2(logged.contains(expected), qPrintable(logged.join(" | ")));
        restore.reset();
        QMutexLocker l(&lock);
        qInfo("GL renderer %s, QPA %s, video decoder %s", renderer.constData(),
              qPrintable(QGuiApplication::platformName()), qPrintable(m_session->hwdecCurrent()));
        if (renderer.contains("llvmpipe") || renderer.contains("softpipe"))
            QCOMPARE(m_session->hwdecCurrent(), QStringLiteral("no"));
    }

    void thePictureFollowsResizes()
    {
        QVERIFY(m_session->load(m_server.baseUrl("/media/clip.mp4")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= 3, 15000);

        // The samples keep clear of the picture's edges. At 1000x400 the picture is 400 * 16 / 9 =
        // 711 wide with bars of about 144, so the bar is read up to 130 and the picture from 160.
        // At 600x600 it is about 337 high with bars of 131, read up to 120 and from 140. At
        // 1280x720 there is no bar, hence the null rectangle.
        struct Case { QSize size; QRect bar; QRect picture; };
        // 16:9 letterboxed into a wide and into a square window.
        const Case cases[] = {
            {QSize(1000, 400), QRect(0, 0, 130, 400), QRect(160, 10, 680, 380)},
            {QSize(600, 600), QRect(0, 0, 600, 120), QRect(10, 140, 580, 320)},
            {QSize(1280, 720), QRect(), QRect(0, 0, 1280, 720)},
        };
        for (const Case &c : cases) {
            m_view->resize(c.size);
            const quint64 before = m_main->framesShown();
            QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() > before + 2, 10000);
            // The picture fits its new place within a few frames.
            auto fits = [&] {
                // The size is compared as well, because a grab of the old size would make the
                // sample rectangles meaningless.
                const QImage shot = m_view->grabWindow();
                return shot.size() == c.size
                       && (c.bar.isNull() || litShare(shot, c.bar) < 0.02)
                       && litShare(shot, c.picture) > 0.8;
            };
            QTRY_VERIFY_WITH_TIMEOUT(fits(), 10000);
        }
        m_view->grabWindow().save(m_artifacts + "/player-resized.png");
    }

    // While a stream stalls (the server stops sending, the connection stays open) the last
    // picture stays on screen; once another stream is loaded the picture of the one before is
    // gone, black until the new stream's first frame.
    void aStallKeepsThePictureAndANewStreamClearsIt()
    {
        const QString file = m_media.dir + "/clip.mp4";
        m_server.route("GET", "/stall/clip.mp4", [file](const quorlin::test::Request &r) {
            Reply reply = Reply::file(r, file);
            return reply.stallAfter(reply.body.size() / 8);
        });
        m_server.route("GET", "/held/clip.mp4", [file](const quorlin::test::Request &r) {
            return Reply::file(r, file).held("next");
        });
        QVERIFY(m_session->load(m_server.baseUrl("/stall/clip.mp4")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->timeControl() == MpvSession::TimeControl::Waiting
                                     && m_session->position() > 1,
                                 20000);
        const QRect all(0, 0, 960, 540);
        QVERIFY(litShare(m_view->grabWindow(), all) > 0.8);

        QVERIFY(m_session->load(m_server.baseUrl("/held/clip.mp4")) > 0);
        QVERIFY(m_server.waitForHeld("next"));
        QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), all) < 0.02, 5000);
        m_server.release("next");
        QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), all) > 0.8, 15000);
        m_server.hold("next");
    }

    void pictureInPictureTakesTheVideoOverAndGivesItBack()
    {
        const quint64 entry = m_session->load(m_server.baseUrl("/media/clip.mp4"));
        QVERIFY(entry > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= 3 && m_session->position() > 0.5, 15000);
        // Counted once playback is under way; the same count at the end shows that neither
        // handover fetched the file again.
        const int mediaRequests = m_server.requests("GET", "/media/clip.mp4").size();

        QObject *root = m_view->rootObject();
        root->setProperty("pip", true);
        QQuickWindow *pip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pip = playertest::findPipWindow()) != nullptr, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(pip));
        QVERIFY(pip->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(pip->flags() & Qt::FramelessWindowHint);
        auto *pipSurface = pip->findChild<CinemaVideoSurface *>("pipSurface");
        QVERIFY(pipSurface);
        const double atOpen = m_session->position();
        QTRY_VERIFY_WITH_TIMEOUT(pipSurface->framesShown() >= 5, 10000);
        // Read only after the small window has shown five frames, when the handover is done. The
        // second of playback that follows would move this count if the main surface were still
        // drawing.
        const quint64 mainWhilePip = m_main->framesShown();
        QTRY_VERIFY_WITH_TIMEOUT(m_session->position() > atOpen + 1.0, 10000);
        pip->grabWindow().save(m_artifacts + "/player-pip.png");
        QTRY_VERIFY_WITH_TIMEOUT(litShare(pip->grabWindow(), QRect(0, 40, pip->width(), pip->height() - 80)) > 0.8, 5000);
        // The main surface stands aside while the small window holds the picture.
        QCOMPARE(m_main->framesShown(), mainWhilePip);
        QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), QRect(0, 0, 960, 540)) < 0.02, 5000);

        // Closing gives the picture back; the stream was never reloaded.
        const double atClose = m_session->position();
        root->setProperty("pip", false);
        QTRY_VERIFY_WITH_TIMEOUT(playertest::findPipWindow() == nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() > mainWhilePip + 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->position() > atClose + 0.5, 10000);
        QVERIFY(m_session->position() > atOpen);
        // A later position alone would not rule out a reload, so the entry number from load() must
        // also be unchanged.
        QCOMPARE(m_session->currentEntry(), entry);
        QCOMPARE(m_server.requests("GET", "/media/clip.mp4").size(), mediaRequests);
        QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), QRect(0, 0, 960, 540)) > 0.8, 5000);
    }

    // A frame at the surface's size is copied into the window where the surface is; what lies
    // under the surface is covered, what lies over it still shows.
    void controlsDrawOverThePicture()
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        const QString scene = playertest::runDir() + "/surface-layered.qml";
        QFile file(scene);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kLayeredScene);
        file.close();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{"session", QVariant::fromValue(m_session.get())}});
        view.setSource(QUrl::fromLocalFile(scene));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.resize(960, 540);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        m_view->hide();
        auto *surface = view.rootObject()->findChild<CinemaVideoSurface *>("surface");
        QVERIFY(m_session->load(m_server.baseUrl("/media/clip.mp4")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 5, 15000);
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(litShare(shot = view.grabWindow(), QRect(130, 70, 620, 300)) > 0.8, 5000);
        shot.save(m_artifacts + "/player-layered.png");
        QCOMPARE(shot.size(), QSize(960, 540));
        // In its place and upright: the clock box in the surface's top-left corner, the
        // colour bars at its bottom-left.
        QVERIFY2(darkShare(shot, QRect(124, 64, 90, 30)) > 0.5, "the picture is not in place");
        QVERIFY(darkShare(shot, QRect(120, 360, 150, 20)) < 0.1);
        // Around it, the window's background under the translucent red layer.
        auto isBackground = [](QRgb c) {
            return qRed(c) > 120 && qRed(c) < 160 && qGreen(c) < 50 && qBlue(c) > 30 && qBlue(c) < 70;
        };
        for (const QPoint p : {QPoint(60, 30), QPoint(119, 200), QPoint(761, 200), QPoint(400, 59),
                               QPoint(400, 480)})
            QVERIFY2(isBackground(shot.pixel(p)), qPrintable(QStringLiteral("(%1, %2) is %3")
                         .arg(p.x()).arg(p.y()).arg(QColor(shot.pixel(p)).name())));
        // The red layer under the surface does not tint the picture: its blue bar stays blue.
        QVERIFY(qRed(shot.pixel(490, 200)) < 40 && qBlue(shot.pixel(490, 200)) > 200);
        // The opaque bar over the picture.
        for (const QPoint p : {QPoint(405, 305), QPoint(500, 330), QPoint(595, 355)})
            QCOMPARE(QColor(shot.pixel(p)), QColor("#00ff00"));
        // The translucent panel over the picture's bottom: every pixel lightened, none black.
        QCOMPARE(darkShare(shot, QRect(120, 382, 640, 36)), 0.0);
    }

    // The player's model goes with its session and render host while Qt Quick's render
    // thread may still be drawing a frame from them. The session is deleted here the moment
    // the GUI thread is let go after a scene graph sync, when that sync's frame is being
    // drawn; many times over.
    void theSessionGoesWhileAFrameIsDrawn()
    {
        QObject *root = m_view->rootObject();
        // The scene lets go of the session made by init() before it is deleted, as each round
        // below brings its own.
        root->setProperty("session", QVariant());
        m_session.reset();
        for (int i = 0; i < 25; ++i) {
            auto session = std::make_unique<MpvSession>(MpvSession::Output::Video);
            // The surface lives through all 25 rounds and its count carries on, so each round
            // measures from where it starts.
            const quint64 before = m_main->framesShown();
            root->setProperty("session", QVariant::fromValue(session.get()));
            QVERIFY(session->load(m_server.baseUrl("/media/clip.mp4")) > 0);
            QTRY_VERIFY_WITH_TIMEOUT(m_main->framesShown() >= before + 2, 15000);
            bool gone = false;
            {
                // Context object of the connection: when the block ends, its destruction
                // disconnects the lambda and drops queued calls, which would otherwise use locals
                // that are gone.
                QObject guard;
                // The signal comes from the render thread while the GUI thread is blocked. Queuing
                // the call makes it run on the GUI thread, after the sync has released it.
                connect(m_view.get(), &QQuickWindow::afterSynchronizing, &guard, [&] {
                    if (!gone) {
                        // Several frames may queue the call before the connection ends; the flag
                        // lets only the first one delete the session.
                        gone = true;
                        session.reset();
                    }
                }, Qt::QueuedConnection);
                QTRY_VERIFY_WITH_TIMEOUT(gone, 5000);
            }
            // The window goes on drawing without it.
            m_main->update();
            QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
            // The spy exists before the update is requested, so the swap that follows cannot be
            // missed.
            QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
            m_main->update();
            QVERIFY(swapped.wait(5000));
        }
        QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), QRect(0, 0, 960, 540)) < 0.02, 5000);
    }

private:
    TestHttpServer m_server;
    playertest::Media m_media;
    QString m_artifacts;
    // Declared before the view, so that even without cleanup() the view is destroyed first.
    std::unique_ptr<MpvSession> m_session;
    std::unique_ptr<QQuickView> m_view;
    // Owned by the scene; it is dangling once m_view is reset, and init() looks it up anew.
    CinemaVideoSurface *m_main = nullptr;
};

QUORLIN_GUI_TEST_MAIN(TestVideoSurface)
#include "tst_videosurface.moc"
