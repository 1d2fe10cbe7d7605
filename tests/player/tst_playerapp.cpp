// The player inside the whole application under Xvfb: opening the player route shows the
// video through the root view (with the route's request, told that it became current), and going back
// keeps the position in the local history.

#include "../app/ShellTestApp.h"
#include "AppState.h"
#include "MacRouteKind.h"
#include "CinemaVideoSurface.h"
#include "GuiTest.h"
#include "MpvSessionPool.h"
#include "PlayerRig.h"
#include "QuickTestSupport.h"

#include <QQuickItem>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace playertest;

class TestPlayerApp : public QObject
{
    Q_OBJECT

private slots:
    void thePlayerRouteShowsTheVideoAndGoingBackKeepsThePosition()
    {
        const Setup s = setUp("whole", 30);
        QVERIFY2(s.media.ok, "ffmpeg could not make the test media");
        QVERIFY(s.app.window);
        const TestHttpServer &server = *s.server;
        const shell_test::ShownApp &app = s.app;
        QQuickWindow *window = app.window;
        AppState *state = app.state;

        state->openPlayer(PlaybackRequest(film(42, QStringLiteral("长安")), {match("a", "A站", 7)}, 0,
                                          {episode(QStringLiteral("第3集"), server.baseUrl("/ep/3"))},
                                          0, 0, {}));
        // Screens hang in the visual tree below the root view's slots.
        QQuickItem *screen = quorlin::test::waitForItem(app.root, "playerScreen", 5000);
        QVERIFY(screen);
        auto *model = screen->property("model").value<PlayerView *>();
        QVERIFY(model);
        auto *surface = screen->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 5, 20000);
        QCOMPARE(model->titleLine(), QString("长安 · 第3集"));
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(window), 5000);
        window->grabWindow().save(artifactsDir() + "/player-in-app.png");

        model->seek(6.0);
        QTRY_VERIFY_WITH_TIMEOUT(model->currentTime() >= 6.0, 5000);
        LocalStore *store = state->client()->store();
        QVERIFY(store->watchHistory().isEmpty());
        QPointer<PlayerView> alive(model);
        state->pop();
        // The screen goes away: the position is kept, nothing plays on.
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(store->watchHistory().size(), 1, 5000);
        QVERIFY(store->watchHistory().first().progress >= 6.0);
        QCOMPARE(store->watchHistory().first().episodeLabel, QString("第3集"));

        // Leaving again and again the moment a frame is being drawn: the screen's model, its
        // session and render host go while the render thread may still copy from them.
        for (int i = 0; i < 8; ++i) {
            state->openPlayer(PlaybackRequest(film(42, QStringLiteral("长安")), {match("a", "A站", 7)}, 0,
                                              {episode(QStringLiteral("第3集"), server.baseUrl("/ep/3"))},
                                              0, 0, {}));
            QVERIFY((screen = quorlin::test::waitForItem(app.root, "playerScreen", 5000)));
            auto *again = screen->findChild<CinemaVideoSurface *>("videoSurface");
            QVERIFY(again);
            QTRY_VERIFY_WITH_TIMEOUT(again->framesShown() >= 2, 20000);
            QPointer<QQuickItem> shown(screen);
            bool left = false;
            {
                QObject guard;
                connect(window, &QQuickWindow::afterSynchronizing, &guard, [&] {
                    if (!left) {
                        left = true;
                        state->pop();
                    }
                }, Qt::QueuedConnection);
                QTRY_VERIFY_WITH_TIMEOUT(left, 5000);
            }
            QTRY_VERIFY_WITH_TIMEOUT(shown.isNull(), 5000);
            QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Home));
        }
        // The window still draws: a change to its scene reaches the screen. (An update() of
        // the content item is not one: that item has no content of its own.)
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->contentItem()->setOpacity(0.99);
        QVERIFY(swapped.wait(5000));
        window->contentItem()->setOpacity(1.0);
    }

    // Real key events from the X server (xdotool): the Esc ladder, F in the small window acting
    // on the player's own window, Ctrl+F left alone; leaving takes the key filter away; a
    // related title leaves the player for that title's detail screen.
    void realKeysAndTheRelatedPick()
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        const Setup s = setUp("keys", 60);
        QVERIFY2(s.media.ok, "ffmpeg could not make the test media");
        QVERIFY(s.app.window);
        const TestHttpServer &server = *s.server;
        QQuickWindow *window = s.app.window;
        AppState *state = s.app.state;
        const PlaybackRequest request(film(42, QStringLiteral("长安")), {match("a", "A站", 7)}, 0,
                                      {episode(QStringLiteral("第1集"), server.baseUrl("/ep/1"))},
                                      0, 0, {film(77, QStringLiteral("相关"))});

        PlayerView *model = openPlayer(window, state, request);
        QVERIFY(model);
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);

        model->controls()->toggleDrawer(PlayerDrawerTab::Episodes);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_COMPARE_WITH_TIMEOUT(model->controls()->activeDrawer(), int(PlayerDrawerTab::None), 3000);
        QVERIFY(xdotool({"key", "ctrl+f"}));
        QTest::qWait(300);
        QVERIFY(!model->isFullScreen());
        QVERIFY(xdotool({"key", "shift+f"}));
        QTRY_VERIFY_WITH_TIMEOUT(model->isFullScreen(), 3000);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isFullScreen(), 3000);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Player));

        // The small window has the focus: F still acts on the player's window.
        model->togglePictureInPicture();
        QQuickWindow *pip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pip = findPipWindow()) != nullptr, 5000);
        QVERIFY(QTest::qWaitForWindowExposed(pip));
        pip->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(pip->isActive(), 5000);
        QVERIFY(xdotool({"key", "f"}));
        QTRY_VERIFY_WITH_TIMEOUT(model->isFullScreen(), 3000);
        QVERIFY(!(pip->windowStates() & Qt::WindowFullScreen));
        QVERIFY(xdotool({"key", "space"}));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isPlaying(), 3000);
        QVERIFY(xdotool({"key", "f"}));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isFullScreen(), 3000);
        model->closePictureInPicture();
        QTRY_VERIFY_WITH_TIMEOUT(findPipWindow() == nullptr, 5000);
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);

        // Esc with nothing open leaves, keeping the position; the filter goes with the player.
        model->seek(6.0);
        QPointer<PlayerView> alive(model);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_COMPARE_WITH_TIMEOUT(state->currentRouteKind(), int(MacRouteKind::Home), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        LocalStore *store = state->client()->store();
        QTRY_COMPARE_WITH_TIMEOUT(store->watchHistory().size(), 1, 5000);
        QVERIFY(store->watchHistory().first().progress >= 6.0);
        KeySpy spy;
        window->installEventFilter(&spy);
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
        QVERIFY(xdotool({"key", "space"}));
        QTRY_VERIFY_WITH_TIMEOUT(spy.presses > 0, 3000);
        window->removeEventFilter(&spy);

        // A related title: the player goes, the title's detail screen comes in its place.
        model = openPlayer(window, state, request);
        QVERIFY(model);
        QPointer<PlayerView> player(model);
        QPointer<MpvSession> engine(model->player());
        QCOMPARE(model->relatedCards().count(), 1);
        model->pickRelated(model->relatedFilms().first());
        QCOMPARE(state->routeStack().size(), 2);
        QCOMPARE(state->routeStack().at(0).kind(), int(MacRouteKind::Home));
        QCOMPARE(state->routeStack().at(1).kind(), int(MacRouteKind::Detail));
        QTRY_VERIFY_WITH_TIMEOUT(player.isNull(), 5000);
        // The core stays warm for the next play, stopped and lent to no one.
        QVERIFY(engine);
        QCOMPARE(engine->currentEntry(), quint64(0));
        QVERIFY(!MpvSessionPool::shared()->isLent(engine));
        QCOMPARE(MpvSessionPool::shared()->kept(MpvSession::Output::Video), engine.data());
        QTRY_VERIFY_WITH_TIMEOUT(window->contentItem()->findChildren<CinemaVideoSurface *>().isEmpty(), 5000);
    }

private:
    // The media, a server with it that answers what the player asks, and the whole application
    // shown on that server.
    struct Setup
    {
        Media media;
        std::unique_ptr<TestHttpServer> server;
        shell_test::ShownApp app;
    };
    static Setup setUp(const QString &name, double seconds)
    {
        Setup s;
        s.media = makeMedia("app-" + name, seconds, "640x360");
        if (!s.media.ok)
            return s;
        s.server = std::make_unique<TestHttpServer>();
        s.server->serveFiles("/media/", s.media.dir);
        s.server->route("POST", "/api/tv/vod/parse", parseAnswer(s.server->baseUrl("/media/clip.mp4"), ""));
        s.server->route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{})));
        s.app = shell_test::showApp("playerapp-" + name, s.server->baseUrl());
        return s;
    }

    struct KeySpy : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++presses;
            return false;
        }
    };

    static bool xdotool(const QStringList &args)
    {
        const int code = QProcess::execute(QStringLiteral("xdotool"), args);
        QTest::qWait(50);
        return code == 0;
    }

    static PlayerView *openPlayer(QQuickWindow *window, AppState *state, const PlaybackRequest &request)
    {
        state->openPlayer(request);
        QQuickItem *screen = quorlin::test::waitForItem(window->contentItem(), "playerScreen", 5000);
        if (!screen)
            return nullptr;
        auto *model = screen->property("model").value<PlayerView *>();
        auto *surface = screen->findChild<CinemaVideoSurface *>("videoSurface");
        if (!model || !surface)
            return nullptr;
        if (!QTest::qWaitFor([&] { return surface->framesShown() >= 3 && model->currentTime() > 0.3; }, 20000))
            return nullptr;
        return model;
    }
};

QUORLIN_GUI_TEST_MAIN(TestPlayerApp)
#include "tst_playerapp.moc"
