// The player screen in a real window under Xvfb, over the real client and a 127.0.0.1 server
// with ffmpeg-made media: the video on screen with the controls over it, picture in picture
// opened by its button and closed like a window while the stream goes on, and a window
// closed while playing keeping the position. The suite runs it once more as a native Wayland
// client under weston, where picture in picture is not offered (no window can stay on top),
// and once more with Qt Quick's software adaptation, where mpv draws in software.

#include "CinemaVideoSurface.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "PlayerRig.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>

using namespace playertest;
using quorlin::e2e::onSoftwareRenderer;
using quorlin::e2e::onWayland;

class TestPlayerScreen : public QObject, public PlayerScreenFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepare("screen", 30), "ffmpeg could not make the test media"); }

    void init()
    {
        m_rig = std::make_unique<Rig>("screen", m_media);
        const QString ep = m_rig->url("/ep/1");
        m_rig->server.route("POST", "/api/tv/vod/parse",
                            parseAnswer(m_rig->url("/media/hls/index.m3u8"), ""));
        PlaybackRequest request(film(42, QStringLiteral("长安十二时辰")), {match("a", "A站", 7)}, 0,
                                {episode(QStringLiteral("第1集"), ep)}, 0, 0, {});
        QVERIFY(showScreen(request, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesShown() >= 5 && m_model->currentTime() > 0.5, 20000);
    }

    void cleanup() { closeScreen(); }

    void theVideoIsOnScreenUnderTheControls()
    {
        // The middle of the picture, between the bars: the test picture, not black.
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(m_view.get()), 5000);
        if (onWayland()) {
            // What the compositor shows: the picture, not a black window.
            auto compositorShowsPicture = [] {
                const QImage shot = quorlin::e2e::compositorShot();
                if (shot.width() < 1280 || shot.height() < 720)
                    return false;
                int lit = 0, all = 0;
                for (int y = shot.height() * 30 / 100; y < shot.height() * 65 / 100; y += 5)
                    for (int x = shot.width() / 10; x < shot.width() * 9 / 10; x += 5, ++all)
                        lit += qGray(shot.pixel(x, y)) > 30 ? 1 : 0;
                return lit > all * 0.8;
            };
            QTRY_VERIFY_WITH_TIMEOUT(compositorShowsPicture(), 5000);
            quorlin::e2e::compositorShot().save(m_artifacts + "/player-screen-wayland-compositor.png");
        }
        // The core draws the way the window does: in memory where it draws in software.
        const bool software = m_view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        QCOMPARE(software, onSoftwareRenderer());
        QCOMPARE(m_model->player()->videoApi() == MpvSession::VideoApi::Software, software);
        m_view->grabWindow().save(m_artifacts + (onWayland()   ? "/player-screen-wayland.png"
                                                 : software ? "/player-screen-software.png"
                                                            : "/player-screen.png"));
        QCOMPARE(m_model->titleLine(), QString("长安十二时辰 · 第1集"));
        QCOMPARE(m_model->statusText(), QString("HD · 播放中"));
        QVERIFY(m_model->isPlaying());
        QVERIFY(!m_model->isBuffering());
        QCOMPARE(m_model->resolutionLabel(), QString("HD"));
        auto *title = m_view->rootObject()->findChild<QQuickItem *>("titleLine");
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->property("text").toString(), m_model->titleLine());
    }

    void pictureInPictureOpensByItsButtonAndClosesLikeAWindow()
    {
        auto *button = m_view->rootObject()->findChild<QQuickItem *>("pipButton");
        QVERIFY(button);
        if (onWayland()) {
            // Not offered: the button is hidden, and the command does nothing.
            QVERIFY(!m_model->pictureInPictureSupported());
            m_model->controls()->bump();
            auto *fullScreen = m_view->rootObject()->findChild<QQuickItem *>("fullScreenButton");
            QVERIFY(fullScreen);
            QTRY_VERIFY_WITH_TIMEOUT(fullScreen->isVisible(), 3000); // the bar is up
            QVERIFY(!button->isVisible());
            m_model->togglePictureInPicture();
            QVERIFY(!m_model->pictureInPictureActive());
            QTest::qWait(300);
            QVERIFY(!findPipWindow());
            return;
        }
        QVERIFY(m_model->pictureInPictureSupported()); // X11
        QVERIFY(button->isVisible());
        const quint64 entry = m_model->player()->currentEntry();
        const int playlistRequests = m_rig->server.requests("GET", "/media/hls/index.m3u8").size();
        m_model->controls()->bump();
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->pictureInPictureActive(), 3000);
        QQuickWindow *pip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pip = findPipWindow()) != nullptr, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(pip));
        auto *pipSurface = pip->findChild<CinemaVideoSurface *>("pipSurface");
        QVERIFY(pipSurface);
        const double atOpen = m_model->currentTime();
        QTRY_VERIFY_WITH_TIMEOUT(pipSurface->framesShown() >= 5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->currentTime() > atOpen + 1.0, 10000);
        pip->grabWindow().save(m_artifacts + "/player-screen-pip.png");
        m_view->grabWindow().save(m_artifacts + "/player-screen-during-pip.png");

        // Closed like any window: the player gets the picture back, the stream never reloaded.
        const quint64 mainFrames = m_surface->framesShown();
        const double atClose = m_model->currentTime();
        pip->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->pictureInPictureActive(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesShown() > mainFrames + 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->currentTime() > atClose + 0.5, 10000);
        QCOMPARE(m_model->player()->currentEntry(), entry);
        QCOMPARE(m_rig->server.requests("GET", "/media/hls/index.m3u8").size(), playlistRequests);
        QCOMPARE(m_rig->server.requests("POST", "/api/tv/vod/parse").size(), 1);
    }

    void closingTheWindowWhilePlayingKeepsThePosition()
    {
        m_model->seek(12.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->currentTime() >= 12.0, 5000);
        QVERIFY(m_rig->history().isEmpty());
        QPointer<MpvSession> engine(m_model->player());
        m_view->close();
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->history().size(), 1, 5000);
        QVERIFY(m_rig->history().first().progress >= 12.0);
        QCOMPARE(m_rig->history().first().title, QString("长安十二时辰"));
        QVERIFY(engine);
        QCOMPARE(engine->currentEntry(), quint64(0));
    }
};

QUORLIN_GUI_TEST_MAIN(TestPlayerScreen)
#include "tst_playerscreen.moc"
