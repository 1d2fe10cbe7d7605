// The player inside the whole application under Xvfb: opening the player route shows the
// video through the root view (with the route's request, told that it became current), and going back
// keeps the position in the local history.

#include "../app/ShellTestApp.h"
#include "AppState.h"
#include "CinemaVideoSurface.h"
#include "GuiTest.h"
#include "PlayerRig.h"

#include <functional>
#include <QQuickItem>

using namespace playertest;

class TestPlayerApp : public QObject
{
    Q_OBJECT

private slots:
    void thePlayerRouteShowsTheVideoAndGoingBackKeepsThePosition()
    {
        const Media media = makeMedia("app", 30, "640x360");
        QVERIFY2(media.ok, "ffmpeg could not make the test media");
        TestHttpServer server;
        server.serveFiles("/media/", media.dir);
        server.route("POST", "/api/tv/vod/parse", parseAnswer(server.baseUrl("/media/clip.mp4"), ""));
        server.route("GET", "/api/tv/home", Reply::json(envelope(QJsonObject{})));

        auto app = shell_test::makeApp("playerapp-whole", server.baseUrl());
        QVERIFY(app->open());
        QQuickWindow *window = app->window();
        QVERIFY(window);
        window->resize(1360, 840);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        AppState *state = app->appState();
        state->setShowSplash(false);

        state->openPlayer(PlaybackRequest(film(42, QStringLiteral("长安")), {match("a", "A站", 7)}, 0,
                                          {episode(QStringLiteral("第3集"), server.baseUrl("/ep/3"))},
                                          0, 0, {}));
        // Screens hang in the visual tree below the root view's slots.
        std::function<QQuickItem *(QQuickItem *)> find = [&find](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == QLatin1String("playerScreen"))
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = find(child))
                    return found;
            return nullptr;
        };
        auto findScreen = [&] { return find(window->contentItem()); };
        QQuickItem *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = findScreen()), 5000);
        auto *model = screen->property("model").value<PlayerView *>();
        QVERIFY(model);
        auto *surface = screen->findChild<CinemaVideoSurface *>("videoSurface");
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesShown() >= 5, 20000);
        QCOMPARE(model->titleLine(), QString("长安 · 第3集"));
        auto pictureShown = [window] {
            const QImage shot = window->grabWindow();
            int lit = 0, all = 0;
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 6)
                for (int x = shot.width() / 8; x < shot.width() * 7 / 8; x += 6, ++all)
                    lit += qGray(shot.pixel(x, y)) > 30 ? 1 : 0;
            return lit > all * 0.8;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 5000);
        const QString artifacts = QStringLiteral(QUORLIN_BINARY_DIR) + "/artifacts";
        QDir().mkpath(artifacts);
        window->grabWindow().save(artifacts + "/player-in-app.png");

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
    }
};

QUORLIN_GUI_TEST_MAIN(TestPlayerApp)
#include "tst_playerapp.moc"
