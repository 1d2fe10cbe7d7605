// The libmpv session on its own, headless (vo=null, ao=null, untimed), against media made by
// ffmpeg and served by a real 127.0.0.1 server.

#include "MpvSession.h"
#include "PlayerMedia.h"
#include "TestHttpServer.h"

#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mpv/client.h>
#include <QtTest>

using quorlin::test::Reply;
using quorlin::test::TestHttpServer;

class TestMpvSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_media = playertest::makeMedia("session", 6);
        QVERIFY2(m_media.ok, "ffmpeg could not make the test media");
        // Below the folder the test's environment names, in a folder of this run's own.
        QVERIFY2(m_media.dir.startsWith(qEnvironmentVariable("QUORLIN_TEST_TMP") + "/player-run-"),
                 qPrintable(m_media.dir));
        m_server.serveFiles("/media/", m_media.dir);
        m_server.route("GET", "/missing.mp4", Reply::withStatus(404));
        m_long = playertest::makeMedia("session-long", 20);
        QVERIFY2(m_long.ok, "ffmpeg could not make the test media");
    }

    void everyMediaRequestCarriesOnlyTheUserAgent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("minRequests");
        QTest::newRow("mp4") << "/media/clip.mp4" << 1;
        // The playlist and all six one-second segments.
        QTest::newRow("hls") << "/media/hls/index.m3u8" << 7;
    }

    void everyMediaRequestCarriesOnlyTheUserAgent()
    {
        QFETCH(QString, path);
        QFETCH(int, minRequests);
        m_server.clearRequests();
        MpvSession session(MpvSession::Output::Headless);
        QVERIFY(session.isValid());
        QSignalSpy ended(&session, &MpvSession::ended);
        QVERIFY(session.load(m_server.baseUrl(path)) > 0);
        QVERIFY(ended.wait(15000));
        const auto log = m_server.requests();
        QVERIFY2(log.size() >= minRequests, qPrintable(QString::number(log.size())));
        int segments = 0;
        for (const auto &r : log) {
            QCOMPARE(r.header("User-Agent"), QByteArray(MpvSession::userAgent()));
            QVERIFY2(!r.hasHeader("Referer"), r.target.constData());
            QVERIFY2(!r.hasHeader("Authorization"), r.target.constData());
            QVERIFY2(!r.hasHeader("Cookie"), r.target.constData());
            for (const auto &h : r.headers)
                QVERIFY2(!h.first.toLower().startsWith("icy"), h.first.constData());
            if (r.path.endsWith(".ts"))
                ++segments;
        }
        if (path.endsWith(".m3u8"))
            QCOMPARE(segments, 6);
    }

    void onlyAbsoluteHttpAddressesReachMpv_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("playable");
        QTest::newRow("http") << "http://127.0.0.1:1/a.mp4" << true;
        QTest::newRow("https") << "https://cdn.example/v/index.m3u8?t=1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "/media/clip.mp4" << false;
        QTest::newRow("no scheme") << "cdn.example/clip.mp4" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://cdn.example/clip.mp4" << false;
        QTest::newRow("no host") << "http:///clip.mp4" << false;
        QTest::newRow("mpv protocol") << "av://lavfi:testsrc" << false;
        QTest::newRow("upper-case scheme") << "HTTP://cdn.example/clip.mp4" << true;
        QTest::newRow("space inside") << "http://cdn.example/a b.mp4" << false;
    }

    void onlyAbsoluteHttpAddressesReachMpv()
    {
        QFETCH(QString, address);
        QFETCH(bool, playable);
        QCOMPARE(MpvSession::isPlayableAddress(address), playable);
        if (!playable) {
            MpvSession session(MpvSession::Output::Headless);
            QCOMPARE(session.load(address), quint64(0));
            QCOMPARE(session.currentEntry(), quint64(0));
        }
    }

    void readyReportsDurationAndHeightThenTicksAndEnds()
    {
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy ticks(&session, &MpvSession::tick);
        QSignalSpy ended(&session, &MpvSession::ended);
        QSignalSpy failed(&session, &MpvSession::failed);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4")) > 0);
        QVERIFY(ready.wait(10000));
        QCOMPARE(ready.first().at(1).toInt(), 180);
        QVERIFY(qAbs(ready.first().at(0).toDouble() - 6.0) < 0.1);
        QVERIFY(ended.wait(15000));
        QCOMPARE(failed.count(), 0);
        // One tick per 0.5 s of media time (12 for 6 s), plus the start and the stop.
        QVERIFY2(ticks.count() >= 12 && ticks.count() <= 18, qPrintable(QString::number(ticks.count())));
        double last = -1;
        for (const auto &t : ticks) {
            QVERIFY(t.at(0).toDouble() >= last - 0.001);
            last = t.at(0).toDouble();
        }
        QVERIFY(session.position() > 5.5);
        // keep-open holds the last frame: paused, never a second end.
        QCOMPARE(session.timeControl(), MpvSession::TimeControl::Paused);
        QTest::qWait(200);
        QCOMPARE(ended.count(), 1);
    }

    void aMissingStreamFailsWithoutAnEnd()
    {
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy failed(&session, &MpvSession::failed);
        QSignalSpy ended(&session, &MpvSession::ended);
        QSignalSpy ready(&session, &MpvSession::ready);
        QVERIFY(session.load(m_server.baseUrl("/missing.mp4")) > 0);
        QVERIFY(failed.wait(10000));
        QCOMPARE(ended.count(), 0);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(session.currentEntry(), quint64(0));
    }

    void anEndCountsOnlyNearTheDuration_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("end");
        QTest::newRow("at the last frame") << 19.96 << 20.0 << true;
        QTest::newRow("3 s short") << 17.0 << 20.0 << true;
        QTest::newRow("half way") << 10.0 << 20.0 << false;
        QTest::newRow("just past 3 s short") << 16.9 << 20.0 << false;
        QTest::newRow("long: within 1 %") << 3570.0 << 3600.0 << true;
        QTest::newRow("long: a minute short") << 3540.0 << 3600.0 << false;
        QTest::newRow("no known duration") << 12.0 << 0.0 << true;
        QTest::newRow("not a number") << qQNaN() << 20.0 << false;
    }

    void anEndCountsOnlyNearTheDuration()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, end);
        QCOMPARE(MpvSession::reachesTheEnd(position, duration), end);
    }

    // The server goes away mid-stream (the connection breaks, the address then refuses
    // connections): mpv plays what it has and stops there, which is a failure at the position
    // reached, never the end of the episode.
    void aStreamThatBreaksOffFailsWhereItGotTo_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("mp4") << "/media/clip.mp4";
        QTest::newRow("hls") << "/media/hls/index.m3u8";
    }

    void aStreamThatBreaksOffFailsWhereItGotTo()
    {
        QFETCH(QString, path);
        TestHttpServer server;
        const QString dir = m_long.dir;
        server.setFallback([dir](const quorlin::test::Request &r) {
            const QString file = dir + QString::fromUtf8(r.path.mid(int(strlen("/media"))));
            Reply reply = Reply::file(r, file);
            if (r.path.endsWith(".mp4"))
                reply.cutAfter(reply.body.size() * 4 / 10).thenGoAway();
            else if (r.path.endsWith("seg008.ts"))
                reply.cutAfter(0).thenGoAway();
            return reply;
        });
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy failed(&session, &MpvSession::failed);
        QSignalSpy ended(&session, &MpvSession::ended);
        QVERIFY(session.load(server.baseUrl(path)) > 0);
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() + ended.count() > 0, 30000);
        QVERIFY(server.isAway());
        QCOMPARE(ended.count(), 0);
        QCOMPARE(failed.count(), 1);
        const double reached = failed.first().at(1).toDouble();
        QVERIFY2(reached > 2 && reached < 14, qPrintable(QString::number(reached)));
        QVERIFY(qAbs(session.position() - reached) < 0.01);
        QCOMPARE(session.currentEntry(), quint64(0));
    }

    // An address that is a playlist: mpv reads the entries from it and plays on with the
    // first, which has to be an http or https address; an entry mpv refuses or a playlist
    // with none fails at once instead of leaving the core idle with the player waiting.
    void aPlaylistPlaysOnlyAnHttpEntry_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("plays");
        const QByteArray clip = m_server.baseUrl("/media/clip.mp4").toUtf8();
        QTest::newRow("an http entry") << "#EXTM3U\n" + clip + "\n" << true;
        QTest::newRow("two http entries") << "#EXTM3U\n" + clip + "\n" + clip + "\n" << true;
        QTest::newRow("a local file") << "#EXTM3U\nfile://" + m_media.dir.toUtf8() + "/clip.mp4\n"
                                      << false;
        QTest::newRow("a local path") << "#EXTM3U\n" + m_media.dir.toUtf8() + "/clip.mp4\n"
                                      << false;
        QTest::newRow("another scheme") << QByteArray("#EXTM3U\nftp://127.0.0.1:1/clip.mp4\n")
                                        << false;
        QTest::newRow("no entry") << QByteArray("#EXTM3U\n") << false;
    }

    void aPlaylistPlaysOnlyAnHttpEntry()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(bool, plays);
        m_server.route("GET", "/list.m3u", Reply::text(playlist, 200, "audio/x-mpegurl"));
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy failed(&session, &MpvSession::failed);
        QSignalSpy ended(&session, &MpvSession::ended);
        QVERIFY(session.load(m_server.baseUrl("/list.m3u")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() + ended.count() > 0, 15000);
        QCOMPARE(ended.count(), plays ? 1 : 0);
        QCOMPARE(failed.count(), plays ? 0 : 1);
        QCOMPARE(ready.count(), plays ? 1 : 0);
        if (!plays)
            QCOMPARE(failed.first().at(1).toDouble(), 0.0);
        // One episode is one stream: nothing of the playlist plays after it.
        int64_t entries = -1;
        mpv_get_property(session.handle(), "playlist-count", MPV_FORMAT_INT64, &entries);
        QVERIFY2(entries <= 1, qPrintable(QString::number(entries)));
    }

    void replacingAnEntryIsNeitherAFailureNorAnEnd()
    {
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy failed(&session, &MpvSession::failed);
        QSignalSpy ended(&session, &MpvSession::ended);
        QSignalSpy ready(&session, &MpvSession::ready);
        const quint64 first = session.load(m_server.baseUrl("/media/clip.mp4"));
        QVERIFY(first > 0);
        session.pause();
        QVERIFY(ready.wait(10000));
        const quint64 second = session.load(m_server.baseUrl("/media/hls/index.m3u8"));
        QVERIFY(second > first);
        // A new entry plays even though the previous one was paused.
        QVERIFY(!session.isPausedFlag());
        QVERIFY(ended.wait(15000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ready.count(), 2);
    }

    void anExactSeekLandsOnTheAskedPosition()
    {
        MpvSession session(MpvSession::Output::Headless);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy ticks(&session, &MpvSession::tick);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4")) > 0);
        session.pause();
        QVERIFY(ready.wait(10000));
        ticks.clear();
        // 3.52 s lies between keyframes (one per second): an exact seek does not snap.
        session.seekExact(3.52);
        QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && qAbs(session.position() - 3.52) < 0.05, 10000);
    }

    // A start position opens the stream there: the first positions reported are the start's,
    // never the beginning's; a start past the end plays from the beginning without an end in
    // between.
    void aStartPositionOpensTheStreamThere_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("fromStart");
        QTest::newRow("mp4, between keyframes") << "/media/clip.mp4" << 3.5 << true;
        QTest::newRow("hls, second segment") << "/media/hls/index.m3u8" << 2.25 << true;
        QTest::newRow("past the end") << "/media/clip.mp4" << 9.0 << false;
    }

    void aStartPositionOpensTheStreamThere()
    {
        QFETCH(QString, path);
        QFETCH(double, start);
        QFETCH(bool, fromStart);
        MpvSession session(MpvSession::Output::HeadlessRealTime);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy ended(&session, &MpvSession::ended);
        QList<double> positions;
        connect(&session, &MpvSession::tick, &session, [&](double t) { positions << t; });
        QVERIFY(session.load(m_server.baseUrl(path), start) > 0);
        QVERIFY(ready.wait(10000));
        QCOMPARE(ready.first().at(1).toInt(), 180);
        const double from = fromStart ? start : 0.0;
        QTRY_VERIFY_WITH_TIMEOUT(session.position() > from + 0.6, 10000);
        QCOMPARE(ended.count(), 0);
        // Still playing: not held at an end the core reached on its way.
        QVERIFY(!session.isPausedFlag());
        QVERIFY(!positions.isEmpty());
        const double lowest = *std::min_element(positions.begin(), positions.end());
        const double highest = *std::max_element(positions.begin(), positions.end());
        if (fromStart) {
            QVERIFY2(lowest >= start - 0.05, qPrintable(QString::number(lowest)));
        } else {
            // Where the stream plays: from the beginning once it has started.
            QVERIFY2(positions.last() < 2.0, qPrintable(QString::number(positions.last())));
            QVERIFY2(highest <= start, qPrintable(QString::number(highest)));
        }
    }

    // mpv's volume is cubic in gain: a linear model volume v becomes 100·∛v, so that the gain
    // mpv plays at, (volume / 100)³, is v itself.
    void volumeReachesMpvOnItsCubicScale_data()
    {
        QTest::addColumn<float>("model");
        QTest::addColumn<double>("mpv");
        QTest::newRow("silent") << 0.0f << 0.0;
        QTest::newRow("one eighth") << 0.125f << 50.0;
        QTest::newRow("0.3") << 0.3f << 66.943;
        QTest::newRow("half") << 0.5f << 79.370;
        QTest::newRow("0.79 (two steps down)") << 0.79f << 92.443;
        QTest::newRow("full") << 1.0f << 100.0;
        QTest::newRow("above full: clamped") << 7.0f << 100.0;
        QTest::newRow("below silent: clamped") << -0.5f << 0.0;
    }

    void volumeReachesMpvOnItsCubicScale()
    {
        QFETCH(float, model);
        QFETCH(double, mpv);
        MpvSession session(MpvSession::Output::Headless);
        session.setVolume(model);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(property(session, "volume") - mpv) < 0.01, 5000);
        const double gain = std::pow(property(session, "volume") / 100.0, 3.0);
        QVERIFY2(qAbs(gain - std::clamp(double(model), 0.0, 1.0)) < 0.001, qPrintable(QString::number(gain)));
    }

    void speedReachesMpv()
    {
        MpvSession session(MpvSession::Output::Headless);
        session.setSpeed(1.5f);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(property(session, "speed") - 1.5) < 0.0001, 5000);
    }

    // The core's events of a replaced entry can still be queued when the next entry is
    // loaded; only what follows the new entry's own start counts.
    void aLateLoadOfTheReplacedEntryIsNotTakenForTheNewOne()
    {
        const playertest::Media other = playertest::makeMedia("session-other", 3, "640x360");
        QVERIFY2(other.ok, "ffmpeg could not make the test media");
        m_server.serveFiles("/other/", other.dir);
        MpvSession session(MpvSession::Output::HeadlessRealTime);
        QSignalSpy ready(&session, &MpvSession::ready);
        QSignalSpy ticks(&session, &MpvSession::tick);
        QVERIFY(session.load(m_server.baseUrl("/media/clip.mp4")) > 0);
        // The first entry loads and starts playing while nothing drains the events.
        QThread::msleep(1500);
        QVERIFY(session.load(m_server.baseUrl("/other/clip.mp4")) > 0);
        QVERIFY(ready.wait(10000));
        // The new entry plays on: its first positions come after its ready, however busy the
        // machine; by then any late event of the replaced entry has been delivered too.
        QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), 10000);
        QCOMPARE(ready.count(), 1);
        QVERIFY2(qAbs(ready.first().at(0).toDouble() - 3.0) < 0.1, qPrintable(ready.first().at(0).toString()));
        QCOMPARE(ready.first().at(1).toInt(), 360);
        // The first positions are the new entry's, from its start.
        QVERIFY2(ticks.first().at(0).toDouble() < 0.5, qPrintable(ticks.first().at(0).toString()));
    }

    // A stream that cannot seek (no Range answers, the target beyond what is buffered): mpv
    // drops the seek without a word; the position goes back to where the stream plays.
    void aDroppedSeekLeavesThePositionToTheStream()
    {
        const playertest::Media longer = playertest::makeMedia("session-long", 20);
        QVERIFY2(longer.ok, "ffmpeg could not make the test media");
        QFile file(longer.dir + "/clip.mp4");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // About twice the clip's own rate, in one answer without ranges.
        m_server.route("GET", "/unseekable.mp4",
                       Reply::text(file.readAll(), 200, "video/mp4").trickle(16384, 100));
        MpvSession session(MpvSession::Output::HeadlessRealTime);
        QSignalSpy ready(&session, &MpvSession::ready);
        QVERIFY(session.load(m_server.baseUrl("/unseekable.mp4")) > 0);
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(session.position() > 1.0, 10000);
        session.seekExact(15.0);
        QCOMPARE(session.position(), 15.0);
        QTRY_VERIFY_WITH_TIMEOUT(session.position() < 8.0, 5000);
        const double back = session.position();
        QTRY_VERIFY_WITH_TIMEOUT(session.position() > back + 0.5, 5000);
        QCOMPARE(session.timeControl(), MpvSession::TimeControl::Playing);
    }

    void theSafetyOptionsAreSet_data()
    {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("no downloader scripts") << QByteArray("ytdl") << "no";
        QTest::newRow("no user scripts") << QByteArray("load-scripts") << "no";
        QTest::newRow("no user config") << QByteArray("config") << "no";
        QTest::newRow("certificates checked") << QByteArray("tls-verify") << "yes";
        QTest::newRow("no icy header") << QByteArray("stream-lavf-o") << "icy=0";
        QTest::newRow("no key bindings") << QByteArray("input-default-bindings") << "no";
        QTest::newRow("no on-screen controller") << QByteArray("osc") << "no";
        QTest::newRow("holds the last frame") << QByteArray("keep-open") << "yes";
        QTest::newRow("no referrer") << QByteArray("referrer") << "";
        // A stalled stream fails after the client's own idle limit.
        QTest::newRow("network time-out") << QByteArray("network-timeout") << "18.000000";
    }

    void theSafetyOptionsAreSet()
    {
        QFETCH(QByteArray, option);
        QFETCH(QString, value);
        MpvSession session(MpvSession::Output::Headless);
        char *text = mpv_get_property_string(session.handle(), ("options/" + option).constData());
        QVERIFY(text);
        const QString got = QString::fromUtf8(text);
        mpv_free(text);
        QCOMPARE(got, value);
        text = mpv_get_property_string(session.handle(), "options/user-agent");
        QCOMPARE(QString::fromUtf8(text), QString::fromUtf8(MpvSession::userAgent()));
        mpv_free(text);
    }

private:
    static double property(MpvSession &s, const char *name);

    TestHttpServer m_server;
    playertest::Media m_media;
    playertest::Media m_long;
};

double TestMpvSession::property(MpvSession &s, const char *name)
{
    double v = -1;
    mpv_get_property(s.handle(), name, MPV_FORMAT_DOUBLE, &v);
    return v;
}

QTEST_GUILESS_MAIN(TestMpvSession)
#include "tst_mpvsession.moc"
