// The player's feedback and seeking on a model that is built but not playing: clock texts,
// speed labels, the volume steps in single precision, seek limits and the keyboard's seek
// texts, the heads-up message's 1.2 s and the controls' 3.5 s hide.

#include "AppState.h"
#include "PlayerFormat.h"
#include "PlayerView.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// Builds PlayerView objects that no stream feeds, calls a command such as adjustVolume, pickSpeed
// or seekBy, and reads the outcome back from the view and from the PlayerControls it owns. The
// controls hold the open drawer and the last heads-up text, so a command is judged both by its
// value and by what the user is told. Cases that need a view make their own, so no volume or
// position carries over. The last two cases wait on the wall clock, since timers hide the message
// and the controls.
class TestPlayerFeedback : public QObject
{
    Q_OBJECT

private slots:
    void formatTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("negative zero") << -0.0 << "00:00";
        QTest::newRow("59.9 truncates") << 59.9 << "00:59";
        // 425 is 7 * 60 + 5. Below one hour both parts are padded to two digits; from 3600 on an
        // hour part without padding comes in front.
        QTest::newRow("425") << 425.0 << "07:05";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("3723") << 3723.0 << "1:02:03";
        // 90061 is 25 * 3600 + 61: the hours run on past 24 and are not split into days.
        QTest::newRow("over a day") << 90061.0 << "25:01:01";
        QTest::newRow("negative") << -1.0 << "00:00";
        QTest::newRow("infinity") << inf << "00:00";
        // NaN compares false with everything, so a plain test for values below zero would let it
        // through.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "00:00";
        // The value is held at the largest signed 64-bit number before it is split:
        // 2562047788015215 * 3600 + 30 * 60 + 7 is 9223372036854775807.
        QTest::newRow("beyond 64 bits") << 1e30 << "2562047788015215:30:07";
    }

    void formatTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(quorlin::player::formatTime(seconds), text);
    }

    void speedLabelsUseTheCLibrarysRounding_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("hud");
        QTest::newRow("0.75") << 0.75f << "0.75x" << "倍速 0.75x";
        QTest::newRow("1") << 1.0f << "1x" << "倍速 1x";
        // The texts fit two significant digits without trailing zeros. 0.75 keeps both decimals,
        // while 1.25, which a float holds exactly, is a tie and goes to the even digit.
        QTest::newRow("1.25 rounds to even") << 1.25f << "1.2x" << "倍速 1.2x";
        QTest::newRow("1.5") << 1.5f << "1.5x" << "倍速 1.5x";
        QTest::newRow("2") << 2.0f << "2x" << "倍速 2x";
    }

    void speedLabelsUseTheCLibrarysRounding()
    {
        QFETCH(float, speed);
        QFETCH(QString, chip);
        QFETCH(QString, hud);
        PlayerView v;
        // Opened first, so that the closed drawer at the end is the work of pickSpeed.
        v.controls()->setActiveDrawer(PlayerDrawerTab::Speed);
        v.pickSpeed(speed);
        QCOMPARE(v.playbackSpeed(), speed);
        // The third chip carries the current speed, so its place in the list is part of what is
        // fixed here.
        QCOMPARE(v.drawerChips().at(2).title, chip);
        QCOMPARE(v.controls()->headsUpText(), hud);
        QCOMPARE(v.controls()->activeDrawer(), int(PlayerDrawerTab::None));
    }

    void volumeStepsInSinglePrecision()
    {
        PlayerView v;
        QStringList down, up;
        for (int i = 0; i < 12; ++i) {
            v.adjustVolume(-0.1f);
            down << v.controls()->headsUpText();
        }
        // The fraction of the percentage is cut, not rounded. The first step still comes to 90 in
        // single precision, but the second leaves a value just under 0.8, which shows as 79%. The
        // tenth step reads 0%, and the two after it show the lower limit holding.
        QCOMPARE(down, (QStringList{"音量 90%", "音量 79%", "音量 69%", "音量 59%", "音量 49%",
                                    "音量 39%", "音量 29%", "音量 19%", "音量 9%", "音量 0%",
                                    "音量 0%", "音量 0%"}));
        QCOMPARE(v.volume(), 0.0f);
        for (int i = 0; i < 11; ++i) {
            v.adjustVolume(0.1f);
            up << v.controls()->headsUpText();
        }
        // From an exact 0 the float errors fall differently, so the way up reads in whole tens.
        // The eleventh step meets the upper limit.
        QCOMPARE(up, (QStringList{"音量 10%", "音量 20%", "音量 30%", "音量 40%", "音量 50%",
                                  "音量 60%", "音量 70%", "音量 80%", "音量 90%", "音量 100%",
                                  "音量 100%"}));
        QCOMPARE(v.volume(), 1.0f);
        // 0.95 + 0.1 would be 1.05 and is held at 1.0.
        v.setVolumeLevel(0.95);
        v.adjustVolume(0.1f);
        QCOMPARE(v.volume(), 1.0f);
        QCOMPARE(v.controls()->headsUpText(), QString("音量 100%"));
    }

    // The level before muting is not kept: 0.3 goes to 0 and comes back as 1.0. A level of 0.01
    // already counts as muted, so the toggle raises it instead of silencing it.
    void muteIsAFullUnmute()
    {
        PlayerView v;
        v.setVolumeLevel(0.3);
        v.toggleMute();
        QCOMPARE(v.volume(), 0.0f);
        v.toggleMute();
        QCOMPARE(v.volume(), 1.0f);
        v.setVolumeLevel(0.01);
        v.toggleMute();
        QCOMPARE(v.volume(), 1.0f);
    }

    void aSiteSwitchWithoutAClientEndsItsBuffering()
    {
        VodMatchResult a, b;
        a.sourceKey = "a";
        b.sourceKey = "b";
        PlayerView v;
        v.setRequest(PlaybackRequest(FilmCard{}, {a, b}, 0, {}, 0, 0, {}));
        QVERIFY(v.isBuffering()); // as built
        v.controls()->setActiveDrawer(PlayerDrawerTab::Sources);
        // Runs the event loop until the switch has finished, so the checks below see its final
        // state.
        QCoro::waitFor(v.switchSource(1));
        QVERIFY(!v.isBuffering());
        QCOMPARE(v.controls()->activeDrawer(), int(PlayerDrawerTab::None));
        QCOMPARE(v.currentSourceIndex(), 0);
    }

    void seekWithoutALengthHasOnlyTheLowerLimit_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("hud");
        QTest::newRow("forward") << 65.0 << 10.0 << 75.0 << "快进 10秒 · 01:15";
        // 4 - 10 is held at 0, yet the message names the 10 s asked for, not the 4 s moved.
        QTest::newRow("back past the start") << 4.0 << -10.0 << 0.0 << "快退 10秒 · 00:00";
        QTest::newRow("no upper limit") << 3600.0 << 10.0 << 3610.0 << "快进 10秒 · 1:00:10";
        // Both numbers are cut to whole seconds: 2.7 reads as 2 and 12.7 as 00:12.
        QTest::newRow("a fraction of a second") << 10.0 << 2.7 << 12.7 << "快进 2秒 · 00:12";
    }

    void seekWithoutALengthHasOnlyTheLowerLimit()
    {
        QFETCH(double, from);
        QFETCH(double, offset);
        QFETCH(double, to);
        QFETCH(QString, hud);
        PlayerView v;
        v.seek(from);
        QCOMPARE(v.currentTime(), from);
        v.seekBy(offset);
        QCOMPARE(v.currentTime(), to);
        QCOMPARE(v.controls()->headsUpText(), hud);
        QVERIFY(v.controls()->isShown());
        v.seek(-5);
        QCOMPARE(v.currentTime(), 0.0);
        v.seek(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(v.currentTime(), 0.0);
    }

    void scrubbingShowsTheDraggedTimeAndSeeksOnRelease()
    {
        PlayerView v;
        v.seek(30);
        v.controls()->scrub(1.7); // past the strip
        QVERIFY(v.controls()->isScrubbing());
        // 1.7 is held at 1.0, and playedFraction follows the drag, not the position of 30 s.
        QCOMPARE(v.controls()->scrubFraction(), 1.0);
        QCOMPARE(v.playedFraction(), 1.0);
        QCOMPARE(v.timeText(), QString("00:00 / 00:00")); // no length known yet
        v.finishScrub(0.5);
        QVERIFY(!v.controls()->isScrubbing());
        QCOMPARE(v.currentTime(), 30.0); // no length: a release does not seek
    }

    void theHeadsUpMessageStaysForItsOwnTime()
    {
        PlayerView view;
        PlayerControls &v = *view.controls();
        v.showHeadsUp("a");
        QCOMPARE(v.headsUpText(), QString("a"));
        QTest::qWait(500);
        v.showHeadsUp("b");
        QTest::qWait(800); // a's clearing time has passed: b stays
        QCOMPARE(v.headsUpText(), QString("b"));
        QTRY_VERIFY_WITH_TIMEOUT(!v.hasHeadsUp(), 1000);

        // The same text again: the older clearing task removes the newer message early.
        v.showHeadsUp("已暂停");
        QTest::qWait(600);
        v.showHeadsUp("继续播放");
        QTest::qWait(100);
        v.showHeadsUp("已暂停");
        // The first message's task falls due at 1.2 s, 0.5 s after the last call. The last
        // message's own time would end 1.2 s after that call, so the 0.7 s limit tells the two
        // apart.
        QTRY_VERIFY_WITH_TIMEOUT(!v.hasHeadsUp(), 700);
    }

    void theControlsHideOnlyWhilePlayingFree()
    {
        PlayerView view; // built as playing
        PlayerControls &v = *view.controls();
        QElapsedTimer t;
        t.start();
        v.bump();
        QTest::qWait(2000);
        v.bump(); // restarts the 3.5 s
        QTRY_VERIFY_WITH_TIMEOUT(!v.isShown(), 5000);
        // 2 s of waiting and a full 3.5 s make 5.5 s; 0.1 s is left for timer tolerance. Without
        // the restart the controls would be gone at about 3.5 s.
        QVERIFY(t.elapsed() >= 5400);

        // A drawer open when the time runs out keeps them up, also after it closes.
        v.bump();
        v.setActiveDrawer(PlayerDrawerTab::Episodes);
        // Longer than the 3.5 s, so the hide falls due while the drawer is open.
        QTest::qWait(3800);
        QVERIFY(v.isShown());
        v.setActiveDrawer(PlayerDrawerTab::None);
        QTest::qWait(300);
        QVERIFY(v.isShown());

        // A scrub under way does the same.
        v.setIsScrubbing(true);
        v.bump();
        QTest::qWait(3800);
        QVERIFY(v.isShown());
    }
};

QTEST_GUILESS_MAIN(TestPlayerFeedback)
#include "tst_playerfeedback.moc"
