// The mpv cores kept warm between plays: a second player screen in the same run borrows the
// core (and the render context, with its shaders) of the first, starting from a clean state
// whatever the first play left on it, and hears nothing meant for the screen before; two
// player screens at once get a core each, and one of them is kept afterwards. In a real window
// under Xvfb, over the real client and a 127.0.0.1 server with ffmpeg-made media.

#include "CinemaVideoSurface.h"
#include "GuiTest.h"
#include "MpvSessionPool.h"
#include "PlayerRig.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <mpv/client.h>

using namespace playertest;

namespace {

PlaybackRequest requestAt(Rig &rig, double start)
{
    return PlaybackRequest(film(42, QStringLiteral("长安")), {match("a", "A站", 7)}, 0,
                           {episode(QStringLiteral("第1集"), rig.url("/ep/1"))}, 0, start, {});
}

double mpvDouble(MpvSession *s, const char *name)
{
    double d = -1;
    mpv_get_property(s->handle(), name, MPV_FORMAT_DOUBLE, &d);
    return d;
}

QString mpvString(MpvSession *s, const char *name)
{
    char *v = mpv_get_property_string(s->handle(), name);
    const QString out = v ? QString::fromUtf8(v) : QString();
    mpv_free(v);
    return out;
}

bool mpvFlag(MpvSession *s, const char *name)
{
    int f = -1;
    mpv_get_property(s->handle(), name, MPV_FORMAT_FLAG, &f);
    return f == 1;
}

} // namespace

class TestWarmPlayer : public QObject, public PlayerScreenFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepare("warm", 20), "ffmpeg could not make the test media"); }

    void cleanup() { closeScreen(); }

    void theSecondPlayBorrowsTheWarmCoreAndStartsFresh()
    {
        m_rig = std::make_unique<Rig>("warm", m_media);
        m_rig->server.route("POST", "/api/tv/vod/parse", parseAnswer(m_rig->url("/media/clip.mp4"), ""));
        const quint64 coresBefore = MpvSession::coresMade();
        const quint64 contextsBefore = MpvSession::renderContextsMade();
        // The first play opens at 7 s (the start is an option of that file).
        QVERIFY(showScreen(requestAt(*m_rig, 7.0), false));
        QTRY_VERIFY_WITH_TIMEOUT(m_surface->framesShown() >= 5 && m_model->currentTime() > 7.5, 20000);
        QPointer<MpvSession> core(m_model->player());
        QVERIFY(core);
        // The first play of the run made its core and render context.
        QCOMPARE(MpvSession::coresMade(), coresBefore + 1);
        QCOMPARE(MpvSession::renderContextsMade(), contextsBefore + 1);
        QVERIFY(MpvSessionPool::shared()->isLent(core));

        // Everything a play can leave on its core: 2×, a low volume, muted, no picture and no
        // sound track, loops, and paused.
        m_model->pickSpeed(2.0f);
        m_model->setVolumeLevel(0.3);
        QTRY_COMPARE_WITH_TIMEOUT(mpvDouble(core, "speed"), 2.0, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(mpvDouble(core, "volume") - MpvSession::mpvVolumeFor(0.3)) < 0.01, 3000);
        for (auto [name, value] : {std::pair{"mute", "yes"}, {"vid", "no"}, {"aid", "no"},
                                   {"loop-file", "inf"}, {"ab-loop-a", "1"}, {"ab-loop-b", "2"}})
            QCOMPARE(mpv_set_property_string(core->handle(), name, value), 0);
        m_model->togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(core->isPausedFlag() && mpvFlag(core, "pause"), 3000);

        // The screen goes: the core goes back, stopped, and is kept.
        m_view->close();
        m_view.reset();
        QVERIFY(core);
        QCOMPARE(core->currentEntry(), quint64(0));
        QVERIFY(!MpvSessionPool::shared()->isLent(core));
        QCOMPARE(MpvSessionPool::shared()->kept(MpvSession::Output::Video), core.data());

        // The next screen, from the beginning: the same core and render context, nothing made
        // anew.
        QVERIFY(showScreen(requestAt(*m_rig, 0), false));
        QCOMPARE(m_model->player(), core.data());
        QVERIFY(MpvSessionPool::shared()->isLent(core));
        QCOMPARE(MpvSession::coresMade(), coresBefore + 1);
        QCOMPARE(MpvSession::renderContextsMade(), contextsBefore + 1);
        // Every position the new screen shows is its own, from 0: neither the first file's
        // start nor a position of the paused first play at about 8 s is taken for it.
        QList<double> times;
        connect(m_model, &PlayerView::positionChanged, this,
                [this, &times] { times.append(m_model->currentTime()); });
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isBuffering() && m_model->currentTime() > 1.0, 20000);
        for (double t : std::as_const(times))
            QVERIFY2(t < 3, qPrintable(QString::number(t)));
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(m_view.get()), 5000);
        m_view->grabWindow().save(m_artifacts + "/warm-second-play.png");

        // It plays, at 1×, at the model's full volume, with its picture and sound, once.
        QVERIFY(m_model->isPlaying());
        QVERIFY(!core->isPausedFlag());
        QVERIFY(!mpvFlag(core, "pause"));
        QCOMPARE(mpvDouble(core, "speed"), 1.0);
        QCOMPARE(m_model->playbackSpeed(), 1.0f);
        QCOMPARE(mpvDouble(core, "volume"), MpvSession::mpvVolumeFor(m_model->volume()));
        QCOMPARE(m_model->volume(), 1.0f);
        QVERIFY(!mpvFlag(core, "mute"));
        QVERIFY(mpvDouble(core, "current-tracks/video/id") >= 1);
        // The sound track is chosen again (with no sound device here mpv may then drop it).
        for (const char *track : {"options/aid", "options/vid", "options/sid"})
            QCOMPARE(mpvString(core, track), QString("auto"));
        QCOMPARE(mpvString(core, "loop-file"), QString("no"));
        QCOMPARE(mpvString(core, "ab-loop-a"), QString("no"));
        QCOMPARE(mpvString(core, "ab-loop-b"), QString("no"));
    }

    void twoScreensAtOnceGetACoreEachAndOneIsKept()
    {
        Rig rig("two", m_media);
        rig.server.route("POST", "/api/tv/vod/parse", parseAnswer(rig.url("/media/hls/index.m3u8"), ""));
        PlayerView *a = rig.make(requestAt(rig, 0), MpvSession::Output::HeadlessRealTime);
        a->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!a->isBuffering() && a->currentTime() > 0.5, 15000);
        const quint64 cores = MpvSession::coresMade();

        PlayerView b;
        b.setPlayerOutput(MpvSession::Output::HeadlessRealTime);
        b.setAppState(rig.app.get());
        b.setRequest(requestAt(rig, 0));
        b.shown();
        QTRY_VERIFY_WITH_TIMEOUT(!b.isBuffering() && b.currentTime() > 0.5, 15000);
        QPointer<MpvSession> first(a->player()), second(b.player());
        QVERIFY(first && second && first != second);
        QCOMPARE(MpvSession::coresMade(), cores + 1);
        QVERIFY(MpvSessionPool::shared()->isLent(first) && MpvSessionPool::shared()->isLent(second));
        QVERIFY(!MpvSessionPool::shared()->kept(MpvSession::Output::HeadlessRealTime));
        // Both play, each its own stream.
        QTRY_VERIFY_WITH_TIMEOUT(a->currentTime() > 1.0 && b.currentTime() > 1.0, 10000);

        // Both go: one core is kept, the other is deleted.
        a->disappear();
        b.disappear();
        QCOMPARE(MpvSessionPool::shared()->kept(MpvSession::Output::HeadlessRealTime), first.data());
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 3000);

        // A third screen gets the kept core, and the first screen (torn down, still there)
        // hears nothing of its play.
        const int ticksOfA = a->syncTick();
        const double timeOfA = a->currentTime();
        PlayerView c;
        c.setPlayerOutput(MpvSession::Output::HeadlessRealTime);
        c.setAppState(rig.app.get());
        c.setRequest(requestAt(rig, 0));
        c.shown();
        QCOMPARE(c.player(), first.data());
        QCOMPARE(MpvSession::coresMade(), cores + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!c.isBuffering() && c.currentTime() > 1.0, 15000);
        QCOMPARE(a->syncTick(), ticksOfA);
        QCOMPARE(a->currentTime(), timeOfA);
        QVERIFY(!a->player());
        c.disappear();
    }
};

QUORLIN_GUI_TEST_MAIN(TestWarmPlayer)
#include "tst_warmplayer.moc"
