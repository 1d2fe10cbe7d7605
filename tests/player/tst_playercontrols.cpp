// The player's controls, drawer and keys in a real window under Xvfb, over the real client and
// a 127.0.0.1 server with ffmpeg-made media: clicks that stay on the panels, the single and the
// double click, which controls restart the hide timer, the four drawer tabs and their picks,
// the error panel's site switch, and the keys through the application-wide filter (Qt's keys
// as tests send them, physical scan codes as the window system sends them, auto-repeat).
// Screenshots of the controls, the drawers and the error panel go to build/artifacts.

#include "CinemaVideoSurface.h"
#include "MacRoute.h"
#include "GuiTest.h"
#include "PlayerFormat.h"
#include "PlayerRig.h"
#include "QuickTestSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>

#include <mpv/client.h>

using namespace playertest;

namespace {

// Parse answers by the episode address asked for.
Reply parseFor(const Request &r, const QHash<QString, QString> &plays)
{
    // An address missing from the table is answered with a 500, so asking for the wrong episode
    // shows up as a failed playback.
    const QString url = bodyOf(r).value("url").toString();
    return plays.contains(url) ? parseAnswer(plays.value(url), "") : Reply::withStatus(500);
}

// Asks mpv itself, not the model, so a test can tell what was picked from what is in force. The
// return code is ignored: a failed read leaves -1, which matches none of the expected values.
double mpvDouble(PlayerView *v, const char *name)
{
    double d = -1;
    mpv_get_property(v->player()->handle(), name, MPV_FORMAT_DOUBLE, &d);
    return d;
}

} // namespace

class TestPlayerControls : public QObject, public PlayerScreenFixture
{
    Q_OBJECT

private slots:
    // The clip is made once and shared by all tests; a failure here makes Qt Test skip them all.
    void initTestCase() { QVERIFY2(prepare("controls", 60), "ffmpeg could not make the test media"); }
    // Qt Test calls this after each test, also after one that failed half way, so no screen is
    // left for the next.
    void cleanup() { closeScreen(); }

    void panelsKeepTheirClicks()
    {
        QVERIFY(open());
        const QStringList panels{"titlePanel", "statusPanel", "dock", "hudPanel"};
        m_model->controls()->showHeadsUp("提示");
        for (const QString &name : panels) {
            m_model->controls()->bump();
            QTest::qWait(250); // the heads-up message fades in
            QQuickItem *panel = item(name);
            QVERIFY2(panel && panel->isVisible(), qPrintable(name));
            const bool playing = m_model->isPlaying();
            // Away from any button on the panel: its right end, half way down.
            const QPointF at = panel->mapToScene(QPointF(panel->width() - 4, panel->height() / 2));
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at.toPoint());
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
            QVERIFY2(m_model->isPlaying() == playing, qPrintable(name));
            m_model->controls()->showHeadsUp("提示");
        }
        // The video itself does take a click.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 250));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isPlaying(), 3000);
    }

    void aSingleClickPausesLaterADoubleClickGoesFullScreen()
    {
        QVERIFY(open());
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 300));
        QVERIFY(m_model->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isPlaying(), 3000);
        QVERIFY(t.elapsed() >= interval - 20);
        QCOMPARE(m_model->controls()->headsUpText(), QString("已暂停"));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 300));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPlaying(), 3000);

        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 300));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isFullScreen(), 3000);
        QTest::qWait(interval + 200);
        QVERIFY(m_model->isPlaying());
        QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isFullScreen(), 3000);
        QVERIFY(m_model->isPlaying());
    }

    // Which controls restart the controls' 3.5 s hide timer and which leave it running.
    void whatRestartsTheHideTimer()
    {
        QVERIFY(open(3));
        auto *timer = m_model->findChild<QTimer *>("hideControlsTimer");
        QVERIFY(timer);
        struct Case { const char *control; bool bumps; };
        const Case cases[] = {
            {"playPauseButton", false}, {"playPauseButton", false}, {"nextButton", false},
            {"previousButton", false}, {"sourceChip", false}, {"sourceChip", false},
            {"episodesChip", false}, {"episodesChip", false}, {"speedChip", false},
            {"speedChip", false}, {"volumeSymbol", false}, {"volumeSymbol", false},
            {"volumeSlider", false}, {"scrubber", true},
        };
        for (const Case &c : cases) {
            QQuickItem *control = item(c.control);
            QVERIFY2(control && control->isVisible(), c.control);
            const QPointF at = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
            // The pointer is already there: moving it is a bump of its own.
            QTest::mouseMove(m_view.get(), at.toPoint());
            m_model->controls()->bump();
            QTest::qWait(300);
            const int before = timer->remainingTime();
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at.toPoint());
            const int after = timer->remainingTime();
            QVERIFY2((after > before) == c.bumps,
                     qPrintable(QString("%1: %2 -> %3").arg(c.control).arg(before).arg(after)));
        }
        // Keys and the single click on the video do restart it.
        for (int key : {int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Space)}) {
            m_model->controls()->bump();
            QTest::qWait(300);
            const int before = timer->remainingTime();
            QTest::keyClick(m_view.get(), Qt::Key(key));
            QVERIFY2(timer->remainingTime() > before, qPrintable(QString::number(key)));
        }
        QTest::mouseMove(m_view.get(), QPoint(640, 300));
        m_model->controls()->bump();
        QTest::qWait(300);
        const int before = timer->remainingTime();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(640, 300));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QVERIFY(timer->remainingTime() > before - 100);
    }

    void theControlsAndTheFourDrawers()
    {
        QList<FilmCard> related;
        for (int i = 1; i <= 14; ++i)
            related << film(100 + i, QString("推荐%1").arg(i));
        QVERIFY(open(24, related, 3));
        m_model->player()->pause();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isPlaying() || m_model->player()->isPausedFlag(), 3000);
        m_model->controls()->bump();
        QTRY_VERIFY(item("relatedChip")->isVisible());
        m_view->grabWindow().save(m_artifacts + "/player-controls.png");

        struct Tab { const char *chip; int tab; QString title; const char *file; };
        const Tab tabs[] = {
            {"episodesChip", PlayerDrawerTab::Episodes, "选集 (24)", "player-drawer-episodes.png"},
            {"sourceChip", PlayerDrawerTab::Sources, "切换资源站", "player-drawer-sources.png"},
            {"speedChip", PlayerDrawerTab::Speed, "播放倍速", "player-drawer-speed.png"},
            {"relatedChip", PlayerDrawerTab::Related, "为你推荐", "player-drawer-related.png"},
        };
        for (const Tab &t : tabs) {
            click(t.chip);
            QCOMPARE(m_model->controls()->activeDrawer(), t.tab);
            QQuickItem *drawer = item("drawer");
            QVERIFY(drawer->isVisible());
            QCOMPARE(drawer->width(), 340.0);
            QCOMPARE(drawer->mapToScene(QPointF(drawer->width(), 0)).x(), 1280.0 - 28);
            QCOMPARE(drawer->mapToScene(QPointF(0, 0)).y(), 88.0);
            QCOMPARE(item("drawerTitle")->property("text").toString(), t.title);
            QTest::qWait(300);
            m_view->grabWindow().save(m_artifacts + "/" + t.file);
        }
        QCOMPARE(m_model->relatedCards().count(), 12);
        // The same chip again closes its tab; the close button closes any.
        click("relatedChip");
        QCOMPARE(m_model->controls()->activeDrawer(), int(PlayerDrawerTab::None));
        click("speedChip");
        click("drawerClose");
        QCOMPARE(m_model->controls()->activeDrawer(), int(PlayerDrawerTab::None));
    }

    void aSpeedPickedWhilePausedIsAppliedOnPlay()
    {
        QVERIFY(open());
        QVERIFY(m_model->isPlaying());
        m_model->togglePlayPause();
        QVERIFY(!m_model->isPlaying());
        click("speedChip");
        QStringList labels;
        for (const PlayerChip &c : m_model->speedChips().records())
            labels << c.label;
        QCOMPARE(labels, (QStringList{"0.75x 倍速", "1x 倍速", "1.2x 倍速", "1.5x 倍速", "2x 倍速"}));
        QVERIFY(m_model->speedChips().at(1).selected);
        m_model->pickSpeedOption(3);
        QCOMPARE(m_model->controls()->headsUpText(), QString("倍速 1.5x"));
        QCOMPARE(m_model->controls()->activeDrawer(), int(PlayerDrawerTab::None));
        QCOMPARE(item("speedChip")->property("title").toString(), QString("1.5x"));
        QTest::qWait(300);
        QCOMPARE(mpvDouble(m_model, "speed"), 1.0);
        QVERIFY(m_model->player()->isPausedFlag());
        click("playPauseButton");
        QTRY_COMPARE_WITH_TIMEOUT(mpvDouble(m_model, "speed"), 1.5, 3000);
        QVERIFY(m_model->isPlaying());
    }

    // The stream stalls (the server stops sending, the connection stays open): the buffering
    // panel over the last picture, which stays as it was.
    void aStalledStreamBuffersOverItsLastPicture()
    {
        m_rig = std::make_unique<Rig>("controls-stall", m_media);
        playShaped([](Reply r) { return r.stallAfter(r.body.size() / 20); });
        PlaybackRequest request(film(42, QStringLiteral("长安十二时辰")), {match("a", "A站", 7)}, 0,
                                {episode(QStringLiteral("第1集"), m_rig->url("/ep/1"))}, 0, 0, {});
        QVERIFY(showScreen(request, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesShown() > 0 && m_model->currentTime() > 0.5
                                     && m_model->isBuffering(),
                                 20000);
        QVERIFY(item("bufferingPanel")->isVisible());
        QVERIFY(!item("errorPanel")->isVisible());
        // Left of the panel, between the bars: the picture.
        auto pictureBesideThePanel = [this] {
            const QImage shot = m_view->grabWindow();
            int lit = 0, all = 0;
            for (int y = shot.height() / 3; y < shot.height() * 2 / 3; y += 6)
                for (int x = shot.width() / 10; x < shot.width() * 3 / 10; x += 6, ++all)
                    lit += qGray(shot.pixel(x, y)) > 30 ? 1 : 0;
            return lit > all * 0.8;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictureBesideThePanel(), 5000);
        m_view->grabWindow().save(m_artifacts + "/player-buffering.png");
        const quint64 drawn = m_model->player()->framesRendered();
        QTest::qWait(500);
        QVERIFY(m_model->isBuffering());
        QCOMPARE(m_model->player()->framesRendered(), drawn);
        QVERIFY(pictureBesideThePanel());
    }

    // The server goes away mid-episode: once what was buffered has played, the error panel
    // with its retry and its site switch, the episode unchanged.
    void aBrokenConnectionShowsTheErrorPanel()
    {
        m_rig = std::make_unique<Rig>("controls-broken", m_media);
        playShaped([](Reply r) { return r.cutAfter(r.body.size() / 20).thenGoAway(); });
        PlaybackRequest request(film(42, QStringLiteral("长安十二时辰")),
                                {match("a", "A站", 7), match("b", "B站", 8)}, 0,
                                {episode(QStringLiteral("第1集"), m_rig->url("/ep/1")),
                                 episode(QStringLiteral("第2集"), m_rig->url("/ep/2"))},
                                0, 0, {});
        QVERIFY(showScreen(request, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->hasErrorMessage(), 30000);
        QCOMPARE(item("errorText")->property("text").toString(), quorlin::player::playbackFailedText());
        QVERIFY(item("errorPanel")->isVisible());
        QVERIFY(!item("bufferingPanel")->isVisible());
        QVERIFY(item("retryButton")->isVisible());
        QVERIFY(item("switchSourceButton")->isVisible());
        QCOMPARE(m_model->currentEpisodeIndex(), 0);
        QVERIFY(m_model->currentTime() > 1);
        QVERIFY(m_rig->history().isEmpty());
        QTest::qWait(300);
        m_view->grabWindow().save(m_artifacts + "/player-broken.png");
        QCOMPARE(m_model->currentEpisodeIndex(), 0);
    }

    void theErrorPanelSwitchesToAnotherSite()
    {
        m_rig = std::make_unique<Rig>("controls-error", m_media);
        m_rig->server.route("POST", "/api/tv/vod/parse", parseAnswer(m_rig->url("/media/missing.mp4"), ""));
        m_rig->server.route("GET", "/media/missing.mp4", Reply::withStatus(404));
        PlaybackRequest request(film(42, QStringLiteral("长安十二时辰")),
                                {match("a", "A站", 7), match("b", "", 8)}, 0,
                                {episode(QStringLiteral("第1集"), m_rig->url("/ep/1"))}, 0, 0, {});
        QVERIFY(showScreen(request, true));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->hasErrorMessage(), 15000);
        QVERIFY(!m_model->isPlaying());
        QVERIFY(!m_model->isBuffering());
        QCOMPARE(item("errorText")->property("text").toString(), quorlin::player::playbackFailedText());
        QVERIFY(item("errorPanel")->isVisible());
        QVERIFY(!item("bufferingPanel")->isVisible());
        QVERIFY(item("switchSourceButton")->isVisible());
        // The panel is centred on its laid-out size: the button's place is known once the
        // panel has its width (its texts are shaped over the frames after the error).
        QQuickItem *panel = item("errorPanel");
        QQuickItem *button = item("switchSourceButton");
        const auto centreOfButton = [&] {
            return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        };
        QTRY_VERIFY_WITH_TIMEOUT(button->width() > 0 && panel->width() > 200
                                     && panel->contains(panel->mapFromScene(QPointF(centreOfButton()))),
                                 5000);
        m_view->grabWindow().save(m_artifacts + "/player-error.png");
        // Nothing plays: the controls stay over the error panel past the hide time.
        QTest::mouseMove(m_view.get(), centreOfButton());
        QTest::qWait(PlayerControls::hideAfterMs + 300);
        QVERIFY(m_model->controls()->isShown());
        auto *timer = m_model->findChild<QTimer *>("hideControlsTimer");
        QVERIFY(!timer->isActive());
        // The button brings the sites' drawer and the controls, and starts no hide timer.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOfButton());
        QTRY_COMPARE(m_model->controls()->activeDrawer(), int(PlayerDrawerTab::Sources));
        QVERIFY(m_model->controls()->isShown());
        QVERIFY(!timer->isActive());
        QStringList labels;
        for (const PlayerChip &c : m_model->sourceChips().records())
            labels << c.label;
        QCOMPARE(labels, (QStringList{"A站", "b"}));
        m_view->grabWindow().save(m_artifacts + "/player-error-sources.png");
    }

    // The keys as tests send them (no scan code: Qt's keys), one action per press.
    void theKeyTable()
    {
        QVERIFY(open());
        m_model->player()->pause();
        m_model->seek(4.0);
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        QCOMPARE(m_model->currentTime(), 0.0);
        QCOMPARE(m_model->controls()->headsUpText(), QString("快退 10秒 · 00:00"));
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QCOMPARE(m_model->currentTime(), 10.0);
        QCOMPARE(m_model->controls()->headsUpText(), QString("快进 10秒 · 00:10"));
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_model->controls()->headsUpText(), QString("音量 79%"));
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        QCOMPARE(m_model->controls()->headsUpText(), QString("音量 90%"));
        QTest::keyClick(m_view.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!m_model->isFullScreen());
        QTest::keyClick(m_view.get(), Qt::Key_F, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isFullScreen(), 3000);
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isFullScreen(), 3000);
        // Space with a drawer open plays and leaves the drawer open.
        m_model->controls()->toggleDrawer(PlayerDrawerTab::Episodes);
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPlaying(), 3000);
        QCOMPARE(m_model->controls()->activeDrawer(), int(PlayerDrawerTab::Episodes));
        // Other keys pass.
        QTest::keyClick(m_view.get(), Qt::Key_A);
    }

    // Events as the window system makes them: physical scan codes (here the F position of a layout
    // whose character there is not F), and a held Right arrow's repeats, each its own seek.
    void physicalKeysAndAutoRepeat()
    {
        QVERIFY(open());
        m_model->player()->pause();
        m_model->seek(0.0);
        QWindow *w = m_view.get();
        auto key = [w](QEvent::Type type, int qtKey, quint32 scan, bool repeat = false,
                       Qt::KeyboardModifiers mods = {}) {
            QKeyEvent event(type, qtKey, mods, scan, 0, 0, QString(), repeat);
            QCoreApplication::sendEvent(w, &event);
        };
        key(QEvent::KeyPress, Qt::Key_Right, 114);
        key(QEvent::KeyPress, Qt::Key_Right, 114, true);
        key(QEvent::KeyPress, Qt::Key_Right, 114, true);
        key(QEvent::KeyRelease, Qt::Key_Right, 114);
        QCOMPARE(m_model->currentTime(), 30.0);
        QCOMPARE(m_model->controls()->headsUpText(), QString("快进 10秒 · 00:30"));
        // The key in the F position, whatever the layout makes of it.
        key(QEvent::KeyPress, Qt::Key_A, 41);
        key(QEvent::KeyRelease, Qt::Key_A, 41);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isFullScreen(), 3000);
        key(QEvent::KeyPress, Qt::Key_A, 41, false, Qt::ControlModifier);
        QTest::qWait(200);
        QVERIFY(m_model->isFullScreen());
        key(QEvent::KeyPress, Qt::Key_Escape, 9);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isFullScreen(), 3000);
        QVERIFY(m_rig->app->routeStack().size() >= 1);
    }

private:
    // Opens the player on a fresh server with the given number of episodes, and returns true only
    // once it really plays. Callers have to check the result, as the other members may not be
    // usable after a failure.
    bool open(int episodeCount = 1, QList<FilmCard> related = {}, int currentEpisode = 0)
    {
        m_rig = std::make_unique<Rig>("controls", m_media);
        QList<VodEpisode> eps;
        QHash<QString, QString> plays;
        for (int i = 0; i < episodeCount; ++i) {
            eps << episode(QString("第%1集").arg(i + 1), m_rig->url(QString("/ep/%1").arg(i)));
            // Every episode has its own address but leads to the same clip.
            plays.insert(eps.last().url, m_rig->url("/media/clip.mp4"));
        }
        // The table is captured by value: the server calls this handler long after open() has
        // returned and its locals are gone.
        m_rig->server.route("POST", "/api/tv/vod/parse",
                            [plays](const Request &r) { return parseFor(r, plays); });
        // The film's detail request fails on purpose, so the tests rest on the sites and episodes
        // in the request below.
        m_rig->server.route("GET", "/api/tv/film/42", Reply::withStatus(500));
        PlaybackRequest request(film(42, QStringLiteral("长安十二时辰")),
                                {match("a", "A站", 7), match("b", "B站", 8)}, 0, eps,
                                currentEpisode, 0, related);
        if (!showScreen(request, true))
            return false;
        // Waits up to 20 s for all four signs together: frames drawn, playing, not buffering and
        // the position past 0.3 s. Any one alone could hold before the playback is steady enough
        // for the tests' first clicks.
        return QTest::qWaitFor([this] {
            return m_surface->framesShown() >= 3 && m_model->isPlaying() && !m_model->isBuffering()
                   && m_model->currentTime() > 0.3;
        }, 20000);
    }

    // Every episode of the rig plays the clip as shape makes its answer (cut, stalled).
    void playShaped(Reply (*shape)(Reply))
    {
        m_rig->server.route("POST", "/api/tv/vod/parse", parseAnswer(m_rig->url("/shaped/clip.mp4"), ""));
        const QString file = m_media.dir + "/clip.mp4";
        m_rig->server.route("GET", "/shaped/clip.mp4",
                            [file, shape](const Request &r) { return shape(Reply::file(r, file)); });
    }

    // By the scene's own tree: the dock's drawer chips are made by a repeater.
    QQuickItem *item(const QString &name) const
    {
        return quorlin::test::findItem(m_view->rootObject(), name);
    }

    void click(const QString &name)
    {
        QQuickItem *it = item(name);
        // A failed check returns from this helper only: the test is marked as failed, but the
        // calling function runs on.
        QVERIFY2(it && it->isVisible(), qPrintable(name));
        // The middle of the item in scene coordinates, so the click goes through the window's
        // normal delivery and an item lying on top would take it.
        const QPointF at = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at.toPoint());
    }

};

QUORLIN_GUI_TEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
