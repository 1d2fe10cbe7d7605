// The road of one playback through the player screen's model, headless, against the real
// client and a 127.0.0.1 server with ffmpeg-made media: address resolution and the proxy
// retry, the initial seek, the stored progress entry, the automatic next episode, the site
// switch, late answers, and leaving while an answer is still outstanding.

#include "PlayerFormat.h"
#include "PlayerRig.h"

#include <QMutex>
#include <atomic>
#include <QSignalSpy>
#include <QtTest>

#include <mpv/client.h>

using namespace playertest;

namespace {

// Parse answers by the episode address asked for; anything unknown gets a 500.
class ParseTable
{
public:
    // A second call for the same address replaces the earlier reply. The lock lets a test fill the
    // table while the server's handler reads it.
    void set(const QString &episodeUrl, const Reply &reply)
    {
        QMutexLocker l(&m_lock);
        m_replies.insert(episodeUrl, reply);
    }
    // Looks the reply up by the "url" field of the posted body. The 500 for an unknown address is
    // also a tool: a test that wants the parse call to fail simply sets nothing.
    Reply answer(const Request &r)
    {
        QMutexLocker l(&m_lock);
        return m_replies.value(bodyOf(r).value("url").toString(), Reply::withStatus(500));
    }

private:
    QMutex m_lock;
    QHash<QString, Reply> m_replies;
};

// The handler holds its own share of the table, so the table lives as long as the route does. It
// is read per request, which is why tests may call this first and fill in the answers afterwards.
void install(Rig &rig, std::shared_ptr<ParseTable> table)
{
    rig.server.route("POST", "/api/tv/vod/parse",
                     [table](const Request &r) { return table->answer(r); });
}

// The film is fixed as number 42 with the title 长安; the stored entry, the detail route and the
// home feed in the tests below refer to these two values. The indexes are passed on unchecked, so
// a test can ask for a site or episode outside the lists.
PlaybackRequest requestOf(QList<VodMatchResult> matches, QList<VodEpisode> episodes,
                          qint64 sourceIdx = 0, qint64 episodeIdx = 0, double start = 0)
{
    return PlaybackRequest(film(42, QStringLiteral("长安")), matches, sourceIdx, episodes,
                           episodeIdx, start, {});
}

// Asks mpv itself rather than the view, so it shows what the core was really told. If mpv cannot
// give the property, d keeps its -1, which no caller here expects as a value.
double mpvDouble(PlayerView *v, const char *name)
{
    double d = -1;
    mpv_get_property(v->player()->handle(), name, MPV_FORMAT_DOUBLE, &d);
    return d;
}

} // namespace

// Runs whole playbacks: a test makes a Rig, sets the server's answers, builds the view with
// rig.make and calls shown(), which sets the loading off. The results are read from three sides:
// the view's state and signals, the request log of the server, and the stored history. Signal
// spies are attached before the step they watch, because a start or a save that came earlier would
// not be counted. Loading runs through the event loop, hence the QTRY waits; a plain qWait
// followed by a check proves that nothing further happens.
class TestPlayerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Made once for the whole class. The clip is 6 s long, which is why tests take duration()
        // > 5 as the sign that the stream is open and its length known.
        m_media = makeMedia("view", 6);
        QVERIFY2(m_media.ok, "ffmpeg could not make the test media");
        // 20 s, for the tests that cut a stream in the middle and need room on both sides of the
        // break.
        m_long = makeMedia("view-long", 20);
        QVERIFY2(m_long.ok, "ffmpeg could not make the test media");
    }

    // play address, proxy address and the episode's own address, and what reaches mpv.
    void theAddressRoadAndTheProxyRetry_data()
    {
        QTest::addColumn<QString>("parse");      // "ok", "500", "empty"
        QTest::addColumn<QString>("playPath");
        QTest::addColumn<QString>("proxyPath");
        QTest::addColumn<QString>("episodePath"); // the episode's listed address
        QTest::addColumn<QStringList>("streams"); // what is handed to mpv, in order
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("triedProxy");

        const QString good = "/media/clip.mp4", hls = "/media/hls/index.m3u8";
        QTest::newRow("play address plays")
            << "ok" << hls << good << "/ep/1" << QStringList{hls} << "" << false;
        QTest::newRow("play 404, proxy plays")
            << "ok" << "/media/missing.mp4" << good << "/ep/1"
            << QStringList{"/media/missing.mp4", good} << "" << true;
        // The proxy is tried once and its failure ends the attempt: two streams in the list and no
        // third.
        QTest::newRow("both 404: error text, no loop")
            << "ok" << "/media/missing.mp4" << "/media/gone.m3u8" << "/ep/1"
            << QStringList{"/media/missing.mp4", "/media/gone.m3u8"}
            << quorlin::player::playbackFailedText() << true;
        // The play and proxy columns are not used in this row. With "500" no answer is put in the
        // table, so the parse call fails.
        QTest::newRow("parse fails: the episode's own address")
            << "500" << "" << "" << good << QStringList{good} << "" << false;
        QTest::newRow("parse fails, own address fails: no proxy to try")
            << "500" << "" << "" << "/media/missing.mp4" << QStringList{"/media/missing.mp4"}
            << quorlin::player::playbackFailedText() << false;
        // The proxy address here would play. Only the HLS path in the list shows that an empty
        // play address leads to the episode's own address and not to the proxy.
        QTest::newRow("empty play address: the episode's own address")
            << "empty" << "" << good << hls << QStringList{hls} << "" << false;
    }

    void theAddressRoadAndTheProxyRetry()
    {
        QFETCH(QString, parse);
        QFETCH(QString, playPath);
        QFETCH(QString, proxyPath);
        QFETCH(QString, episodePath);
        QFETCH(QStringList, streams);
        QFETCH(QString, error);
        QFETCH(bool, triedProxy);

        Rig rig("road", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        // The rows hold paths only, because the full address needs the running server of this rig.
        // The same string is the key in the table and the address the parse call must send.
        const QString episodeUrl = rig.url(episodePath);
        if (parse == "ok")
            table->set(episodeUrl, parseAnswer(rig.url(playPath), rig.url(proxyPath)));
        else if (parse == "empty")
            table->set(episodeUrl, parseAnswer("", rig.url(proxyPath)));
        rig.server.route("GET", "/media/missing.mp4", Reply::withStatus(404));
        rig.server.route("GET", "/media/gone.m3u8", Reply::withStatus(404));

        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("第1集", episodeUrl)}));
        // Attached before shown(), so that the first address handed over is counted too.
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        if (error.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        } else {
            // The error text is the sign to wait for: buffering also ends when a stream plays, so
            // it could not tell the two outcomes apart.
            QTRY_COMPARE_WITH_TIMEOUT(v->errorMessageText(), error, 15000);
            QVERIFY(!v->isBuffering());
            // Nothing plays: the status chip reads paused and the controls stay up.
            QVERIFY(!v->isPlaying());
            QCOMPARE(v->statusText(), QString("HD · 已暂停"));
            QTest::qWait(300); // no further attempt follows
            // Play has nothing to start: nothing claims it plays.
            v->togglePlayPause();
            QVERIFY(!v->isPlaying());
            QCOMPARE(v->statusText(), QString("HD · 已暂停"));
            QVERIFY(!v->controls()->hasHeadsUp());
        }
        QStringList handed;
        // Only the path is kept, so the list can be compared with the rows whatever the server's
        // address is.
        for (const auto &s : started)
            handed << QUrl(s.at(0).toString()).path();
        QCOMPARE(handed, streams);
        QCOMPARE(v->triedProxyFallback(), triedProxy);
        QCOMPARE(v->hasErrorMessage(), !error.isEmpty());
        // Every address was asked for once: a failure never loops.
        for (const QString &p : streams)
            QCOMPARE(rig.server.requests("GET", p.toUtf8()).size() >= 1, true);
        // The bool becomes the expected count: 1 in the rows that hand this address to mpv, 0 in
        // the others. A second request would mean that a failed address was tried again.
        QCOMPARE(rig.server.requests("GET", "/media/missing.mp4").size(), int(streams.contains("/media/missing.mp4")));
        QCOMPARE(rig.server.requests("POST", "/api/tv/vod/parse").size(), 1);
        const QJsonObject asked = bodyOf(rig.server.requests("POST", "/api/tv/vod/parse").first());
        QCOMPARE(asked.value("source_key").toString(), QString("a"));
        QCOMPARE(asked.value("url").toString(), episodeUrl);
    }

    void anAddressMpvMustNotSeeShowsTheInvalidAddressText_data()
    {
        QTest::addColumn<bool>("fromParse");
        QTest::addColumn<QString>("address");
        QTest::newRow("own address: local file") << false << "file:///etc/passwd";
        QTest::newRow("own address: relative") << false << "ep/1.m3u8";
        // An ordinary web address inside does not help: the scheme in front is mpv's own, and that
        // decides.
        QTest::newRow("own address: mpv protocol") << false << "lavf://http://x/";
        QTest::newRow("play address with a blank inside") << true << "http://cdn.example/a b.m3u8";
    }

    void anAddressMpvMustNotSeeShowsTheInvalidAddressText()
    {
        QFETCH(bool, fromParse);
        QFETCH(QString, address);
        Rig rig("invalid", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString episodeUrl = fromParse ? rig.url("/ep/1") : address;
        // The proxy address in this answer would play. Since no media request may arrive, the test
        // also shows that an invalid play address ends the attempt and does not lead on to the
        // proxy.
        if (fromParse)
            table->set(episodeUrl, parseAnswer(address, rig.url("/media/clip.mp4")));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("", episodeUrl)}));
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(v->errorMessageText(), quorlin::player::invalidAddressText(), 10000);
        QVERIFY(!v->isBuffering());
        QVERIFY(!v->isPlaying());
        // No start means that the address was turned down before mpv was given it. The request
        // count after the wait then shows that nothing was fetched by another way either.
        QCOMPARE(started.count(), 0);
        QTest::qWait(200);
        QCOMPARE(rig.mediaRequests().size(), 0);
    }

    // Without a display the video output cannot be made, so the session refuses the stream.
    void aRefusedLoadEndsInTheFailureText()
    {
        Rig rig("refused", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        // There is no proxy address, so the refusal cannot be followed by a second attempt and
        // must end in the text.
        table->set(ep, parseAnswer(rig.url("/media/clip.mp4"), ""));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("", ep)}),
                                 MpvSession::Output::Video);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(v->errorMessageText(), quorlin::player::playbackFailedText(), 10000);
        QVERIFY(!v->isBuffering());
        QVERIFY(!v->isPlaying());
        // The refusal comes before any fetching, so the server never sees a media request,
        // although the address itself is a good one.
        QCOMPARE(rig.mediaRequests().size(), 0);
    }

    void aMemberTokenNeverReachesTheStream()
    {
        Rig rig("token", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        // The token is set only once the store reports its token ready.
        QCoro::waitFor(rig.client->store->tokenReady());
        rig.client->store->setAuthToken("secret-token");
        const QString ep = rig.url("/ep/1");
        // An HLS address makes mpv fetch a playlist and then the pieces it names, so the header
        // checks below cover the follow-up requests as well as the first one.
        table->set(ep, parseAnswer(rig.url("/media/hls/index.m3u8"), ""));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("", ep)}));
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(rig.mediaRequests().size() >= 7, 15000);
        // The service call itself is the member's.
        QCOMPARE(rig.server.requests("POST", "/api/tv/vod/parse").first().header("Authorization"),
                 QByteArray("Bearer secret-token"));
        // Icy-MetaData is in the list because FFmpeg's HTTP reader sends it unless told not to.
        for (const auto &r : rig.mediaRequests()) {
            QCOMPARE(r.header("User-Agent"), QByteArray(MpvSession::userAgent()));
            QVERIFY(!r.hasHeader("Authorization"));
            QVERIFY(!r.hasHeader("Referer"));
            QVERIFY(!r.hasHeader("Icy-MetaData"));
        }
    }

    void theInitialSeek_data()
    {
        QTest::addColumn<qint64>("sourceIdx");
        QTest::addColumn<qint64>("episodeIdx");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("clampedEpisode");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("own site and episode, 3.5 s") << qint64(0) << qint64(0) << 3.5 << 0 << true;
        QTest::newRow("second episode, 4 s") << qint64(0) << qint64(1) << 4.0 << 1 << true;
        // The start must lie above 3 s; exactly 3 s plays from the beginning.
        QTest::newRow("exactly 3 s") << qint64(0) << qint64(0) << 3.0 << 0 << false;
        QTest::newRow("no start") << qint64(0) << qint64(0) << 0.0 << 0 << false;
        // Index 5 is held at 1, the last episode. The start position belonged to the episode asked
        // for, not to the one the limit picked, so it is dropped.
        QTest::newRow("episode past the list: clamped, no seek") << qint64(0) << qint64(5) << 4.0 << 1 << false;
        QTest::newRow("negative episode: clamped, no seek") << qint64(0) << qint64(-1) << 4.0 << 0 << false;
        // Site 3 of a list of one becomes site 0. The episode index is valid, but a changed site
        // is enough to drop the start position.
        QTest::newRow("site past the list: clamped, no seek") << qint64(3) << qint64(0) << 4.0 << 0 << false;
    }

    void theInitialSeek()
    {
        QFETCH(qint64, sourceIdx);
        QFETCH(qint64, episodeIdx);
        QFETCH(double, start);
        QFETCH(int, clampedEpisode);
        QFETCH(bool, seeks);
        Rig rig("seek", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps{episode("1", rig.url("/ep/1")), episode("2", rig.url("/ep/2"))};
        for (const auto &e : eps)
            table->set(e.url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        // At the media's own pace, so the first positions show where playing began.
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, eps, sourceIdx, episodeIdx, start),
                                 MpvSession::Output::HeadlessRealTime);
        QSignalSpy started(v, &PlayerView::streamStarted);
        QList<double> positions;
        // The signal can come without a change of value. Comparing with the last value keeps the
        // position from before the stream out of the list, where it would pass for a start from
        // the beginning.
        double last = v->currentTime();
        connect(v, &PlayerView::positionChanged, v, [&] {
            if (v->currentTime() != last)
                positions << (last = v->currentTime());
        });
        v->shown();
        // Read straight after shown(), with no wait: the indexes are brought into range before any
        // answer arrives.
        QCOMPARE(v->currentEpisodeIndex(), clampedEpisode);
        QCOMPARE(v->currentSourceIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        QCOMPARE(started.count(), 1);
        // The second argument of streamStarted says whether the stream is opened at a start
        // position.
        QCOMPARE(started.first().at(1).toBool(), seeks);
        // Far enough to have collected some positions. A start at 3.5 s is watched up to 4.1 s, a
        // start from the beginning up to 1.2 s.
        const double until = seeks ? start + 0.6 : 1.2;
        QTRY_VERIFY_WITH_TIMEOUT(v->currentTime() >= until, 10000);
        // The wait above has seen the position move, so the list is not empty and the result may
        // be dereferenced.
        const double lowest = *std::min_element(positions.begin(), positions.end());
        if (seeks) // straight to the start position, never from the beginning
            QVERIFY2(lowest >= start - 0.05, qPrintable(QString::number(lowest)));
        else // from the beginning
            QVERIFY2(lowest < 1.0, qPrintable(QString::number(lowest)));
    }

    void theResolutionLabelFollowsThePictureHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("label");
        // The rows come in pairs around the limits: 700 is the first height called 720P, 1000 the
        // first called 1080P and 2000 the first called 4K. Anything below 700 is HD.
        QTest::newRow("698") << 698 << "HD";
        QTest::newRow("700") << 700 << "720P";
        QTest::newRow("998") << 998 << "720P";
        QTest::newRow("1000") << 1000 << "1080P";
        QTest::newRow("1998") << 1998 << "1080P";
        QTest::newRow("2000") << 2000 << "4K";
    }

    void theResolutionLabelFollowsThePictureHeight()
    {
        QFETCH(int, height);
        QFETCH(QString, label);
        // A narrow picture of that height, one second long.
        const Media tall = makeMedia(QString("tall%1").arg(height), 1, QString("16x%1").arg(height), 5);
        QVERIFY2(tall.ok, "ffmpeg could not make the test media");
        Rig rig(QString("height%1").arg(height), tall);
        rig.server.route("POST", "/api/tv/vod/parse", parseAnswer(rig.url("/media/clip.mp4"), ""));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("", rig.url("/ep/1"))}));
        QCOMPARE(v->resolutionLabel(), QString("HD")); // as built
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 0, 15000);
        QCOMPARE(v->resolutionLabel(), label);
        // The separator is three characters long, so for 720P the first seven are compared. The
        // rest tells whether it plays, which is left open because a clip of one second may already
        // have ended.
        QCOMPARE(v->statusText().left(label.size() + 3), label + " · ");
    }

    void comingBackToTheOwnEpisodeSeeksAgain()
    {
        Rig rig("seekback", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps{episode("1", rig.url("/ep/1")), episode("2", rig.url("/ep/2"))};
        for (const auto &e : eps)
            table->set(e.url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        // At the media's own pace the 6 s clip cannot run out between two picks. An end would
        // bring the next episode by itself and with it a start that the counts below do not
        // expect.
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, eps, 0, 0, 4.5),
                                 MpvSession::Output::HeadlessRealTime);
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        v->pickEpisode(1);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 10000);
        v->pickEpisode(0);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 3, 10000);
        v->retry();
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 4, 10000);
        QList<bool> flags;
        for (const auto &s : started)
            flags << s.at(1).toBool();
        // In order: the first load, the second episode, the pick back to the first, the retry. The
        // start position is tied to the request's own site and episode and is not used up by the
        // first load.
        QCOMPARE(flags, (QList<bool>{true, false, true, true}));
    }

    void theStoredProgressEntry_data()
    {
        QTest::addColumn<bool>("withMatch");
        QTest::addColumn<QString>("sourceName");
        QTest::newRow("named site") << true << "A站";
        QTest::newRow("site without a name: its key") << true << "";
        // Without a match there is no site to name, so the key, the name and the vod id are stored
        // empty.
        QTest::newRow("no match") << false << "";
    }

    void theStoredProgressEntry()
    {
        QFETCH(bool, withMatch);
        QFETCH(QString, sourceName);
        Rig rig("entry", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        // The query sets the listed address apart from the play address that the parse answer
        // gives, so the entry's url shows which of the two was stored.
        const QString listed = rig.url("/ep/2?from=list");
        table->set(listed, parseAnswer(rig.url("/media/clip.mp4"), ""));
        QList<VodMatchResult> matches;
        if (withMatch)
            matches << match("site-a", sourceName, 9001);
        PlaybackRequest req = requestOf(matches, {episode("第1集", rig.url("/ep/1")), episode("第2集", listed)}, 0, 1, 0);
        PlayerView *v = rig.make(req);
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        // Paused first, so that a position set by seek stays where it is until the report reads
        // it.
        v->player()->pause();
        QTRY_VERIFY_WITH_TIMEOUT(v->player()->timeControl() == MpvSession::TimeControl::Paused, 5000);

        // Below 3 s nothing is stored; from 3 s on the position is.
        v->seek(2.9);
        v->reportMoment(PlayerProgress::Moment::Pause);
        QTest::qWait(100);
        QVERIFY(rig.history().isEmpty());
        // Saving includes 3.0 itself, unlike the start position in theInitialSeek, which has to be
        // above it.
        v->seek(3.0);
        v->reportMoment(PlayerProgress::Moment::Pause);
        QTRY_COMPARE_WITH_TIMEOUT(rig.history().size(), 1, 5000);
        QCOMPARE(rig.history().first().progress, 3.0);

        v->seek(4.5);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        v->reportMoment(PlayerProgress::Moment::Pause);
        // Waits for the value and not for the count, because the count is 1 before and after the
        // second save.
        QTRY_VERIFY_WITH_TIMEOUT(rig.history().first().progress == 4.5, 5000);
        const WatchHistoryItem e = rig.history().first();
        QCOMPARE(rig.history().size(), 1); // the same title replaces its entry
        // The id joins film number, site key and vod id with dashes. Without a match the last two
        // are empty but the dashes stay, which gives "42--".
        QCOMPARE(e.id, withMatch ? QString("42-site-a-9001") : QString("42--"));
        QCOMPARE(e.serverId, qint64(0));
        QCOMPARE(e.contentId, qint64(42));
        QCOMPARE(e.vodId, withMatch ? QString("9001") : QString());
        QCOMPARE(e.sourceKey, withMatch ? QString("site-a") : QString());
        QCOMPARE(e.sourceName, withMatch ? (sourceName.isEmpty() ? QString("site-a") : sourceName) : QString());
        QCOMPARE(e.title, QString("长安"));
        QCOMPARE(e.cover, QString("https://img.example/backdrop.jpg")); // no poster
        QCOMPARE(e.episode, qint64(1));
        QCOMPARE(e.episodeLabel, QString("第2集"));
        QCOMPARE(e.url, listed); // as listed, not the resolved play address
        QVERIFY(qAbs(e.duration - 6.0) < 0.1);
        // The percentage is cut to a whole number: 4.5 of 6 s is about 75. It is worked out from
        // the stored duration, since the made clip need not be exactly 6 s long.
        QCOMPARE(e.percent, qint64(4.5 / e.duration * 100));
        // About 1.5 s are left, which is less than a whole minute.
        QCOMPARE(e.remainingMinutes, qint64(0));
        QVERIFY(e.timestamp >= before && e.timestamp <= QDateTime::currentMSecsSinceEpoch());
    }

    void leavingSavesAndPausingSaves()
    {
        Rig rig("leave", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        table->set(ep, parseAnswer(rig.url("/media/clip.mp4"), ""));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("", ep)}));
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        v->player()->pause();
        v->seek(3.5);
        QTRY_VERIFY_WITH_TIMEOUT(v->player()->timeControl() != MpvSession::TimeControl::Playing, 5000);
        v->player()->play();
        // The output is not held to real time, so the clip may reach its end before Playing is
        // seen. A position near the end is accepted as well, and the pause part below then does
        // not run.
        QTRY_VERIFY_WITH_TIMEOUT(v->player()->timeControl() == MpvSession::TimeControl::Playing
                                     || v->player()->position() > 5.9, 5000);
        if (v->player()->timeControl() == MpvSession::TimeControl::Playing) {
            v->togglePlayPause(); // pause: saves
            QCOMPARE(v->controls()->headsUpText(), QString("已暂停"));
            QTRY_COMPARE_WITH_TIMEOUT(rig.history().size(), 1, 5000);
        }
        // Emptied, so that the entry found after disappear() can only come from leaving.
        rig.client->store->setWatchHistory({});
        v->seek(4.0);
        // The screen goes away: one more save, then nothing plays; the core goes back to the
        // warm ones, stopped.
        QPointer<MpvSession> engine(v->player());
        // disappear() takes the core away from the view, and player() is null afterwards. That is
        // why the pointer is taken beforehand; as a QPointer it would turn null if the core were
        // deleted, so it also shows that the core lives on.
        v->disappear();
        QTRY_COMPARE_WITH_TIMEOUT(rig.history().size(), 1, 5000);
        QCOMPARE(rig.history().first().progress, 4.0);
        QVERIFY(!v->player());
        QVERIFY(engine);
        QCOMPARE(engine->currentEntry(), quint64(0));
        QVERIFY(engine->isPausedFlag());
    }

    void theNextEpisodeFollowsWithoutASaveAndTheLastStops()
    {
        Rig rig("advance", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps{episode("1", rig.url("/ep/1")), episode("2", rig.url("/ep/2"))};
        table->set(eps[0].url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        // The second address is held, so the moment between the two streams can be seen.
        table->set(eps[1].url, parseAnswer(rig.url("/media/hls/index.m3u8"), "").delay(800));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, eps));
        QSignalSpy saved(v, &PlayerView::progressSaved);
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        // The first clip runs to its end on its own. The index moves on at once, while the second
        // address is still held for 800 ms, and the checks below look at this gap.
        QTRY_COMPARE_WITH_TIMEOUT(v->currentEpisodeIndex(), 1, 15000);
        // While the next address is awaited: the old stream is paused and the position reset,
        // so nothing of the finished episode can be saved under the next one's identity.
        QCOMPARE(started.count(), 1);
        QVERIFY(v->player()->isPausedFlag());
        QCOMPARE(v->currentTime(), 0.0);
        QCOMPARE(v->duration(), 0.0);
        QVERIFY(v->isBuffering());
        // Leaving in the gap is the risky moment: the index already names the second episode. With
        // the position at 0 there is nothing to store, since saving starts at 3 s.
        v->reportMoment(PlayerProgress::Moment::Leave);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 10000);
        QVERIFY(started.last().at(0).toString().endsWith("/media/hls/index.m3u8"));
        // The last episode ends: not playing, the index stays.
        QTRY_VERIFY_WITH_TIMEOUT(!v->isPlaying() && v->currentTime() > 5.5, 15000);
        // Time for a wrong step past the last episode to show itself; index and count must be the
        // same afterwards.
        QTest::qWait(200);
        QCOMPARE(v->currentEpisodeIndex(), 1);
        QCOMPARE(started.count(), 2);
        // The stored item carries the episode's index, so 0 is the episode that has just ended.
        // Saves of the second episode are allowed.
        for (const auto &s : saved)
            QVERIFY2(s.at(0).value<WatchHistoryItem>().episode != 0, "the finished episode was saved");
        QVERIFY(rig.history().isEmpty() || rig.history().first().episode == 1);
    }

    // Play at the end of the last episode starts it again from its beginning, without a new
    // load; the status chip and the heads-up text say it plays only once it does, and the
    // second end is an end like the first.
    void playAtTheEndOfTheLastEpisodeStartsItAgain()
    {
        Rig rig("replay", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        table->set(ep, parseAnswer(rig.url("/media/clip.mp4"), ""));
        // At real pace the replay can be caught between 0.5 and 4 s; an untimed stream could be at
        // its end again before the check sees it.
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("1", ep)}),
                                 MpvSession::Output::HeadlessRealTime);
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        for (int round = 1; round <= 2; ++round) {
            // Leaves about 1.5 s to play. In the second round the seek acts on the replayed
            // stream, so it also shows that seeking works after a restart.
            v->seek(4.5);
            QTRY_VERIFY2_WITH_TIMEOUT(v->player()->isAtEnd() && !v->isPlaying(),
                                      qPrintable(QString("round %1: the end").arg(round)), 15000);
            QVERIFY(v->currentTime() > 5.5);
            QCOMPARE(v->statusText(), QString("HD · 已暂停"));
            QVERIFY(!v->isBuffering()); // the end is no wait for data
            v->togglePlayPause();
            QCOMPARE(v->controls()->headsUpText(), QString("继续播放"));
            // Back at the beginning and moving on, the chip saying so.
            QTRY_VERIFY2_WITH_TIMEOUT(v->currentTime() > 0.5 && v->currentTime() < 4.0
                                          && v->player()->timeControl() == MpvSession::TimeControl::Playing,
                                      qPrintable(QString("round %1: at %2 s").arg(round).arg(v->currentTime())),
                                      10000);
            QVERIFY(v->isPlaying());
            QCOMPARE(v->statusText(), QString("HD · 播放中"));
        }
        // Both replays used the stream that was already open; a reload would have added a start.
        QCOMPARE(started.count(), 1);
        QCOMPARE(v->currentEpisodeIndex(), 0);
    }

    // The server goes away in the middle of the first of two episodes: the connection breaks
    // and the address refuses connections. What mpv had buffered plays, then the stream stops
    // short of its end: that is a failed stream (the error text, nothing saved, no next
    // episode), and the retry, once the server is back, opens the stream where it had got to.
    void aBrokenConnectionFailsAndTheRetryPlaysOnFromThere()
    {
        Rig rig("broken", m_long);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps{episode("1", rig.url("/ep/1")), episode("2", rig.url("/ep/2"))};
        table->set(eps[0].url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        table->set(eps[1].url, parseAnswer(rig.url("/media/hls/index.m3u8"), ""));
        // exchange(false) returns true for one caller only, so one request is cut and later ones,
        // among them the retry's, get the whole file. It is shared so that the handler keeps it
        // for as long as the route exists.
        auto cut = std::make_shared<std::atomic<bool>>(true);
        const QString file = m_long.dir + "/clip.mp4";
        rig.server.route("GET", "/media/clip.mp4", [cut, file](const Request &r) {
            Reply reply = Reply::file(r, file);
            if (cut->exchange(false))
                reply.cutAfter(reply.body.size() * 4 / 10).thenGoAway();
            return reply;
        });
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, eps));
        QSignalSpy saved(v, &PlayerView::progressSaved);
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(v->errorMessageText(), quorlin::player::playbackFailedText(), 30000);
        QVERIFY(rig.server.isAway());
        QCOMPARE(v->currentEpisodeIndex(), 0);
        QCOMPARE(started.count(), 1);
        QVERIFY(!v->isBuffering());
        QVERIFY(!v->isPlaying());
        QCOMPARE(saved.count(), 0);
        // Read after the failure: the position has to survive it, because the retry opens the
        // stream there.
        const double reached = v->currentTime();
        // 4/10 of the bytes is about 8 s of the 20 if they are spread evenly. The range is wide
        // because they need not be.
        QVERIFY2(reached > 2 && reached < 14, qPrintable(QString::number(reached)));
        // The first episode has a successor, so a break mistaken for an end would now move the
        // index or start a second stream.
        QTest::qWait(300);
        QCOMPARE(v->currentEpisodeIndex(), 0);
        QCOMPARE(started.count(), 1);

        QVERIFY(rig.server.comeBack());
        double openedAt = -1;
        // Takes the position at the moment the stream reports ready, before playing on can move
        // it. The -1 marks that this has not happened yet.
        connect(v->player(), &MpvSession::ready, v, [&] { openedAt = v->player()->position(); });
        v->retry();
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(openedAt >= 0, 15000);
        // With the position lost, the stream would open at 0, more than 2 s away from where it
        // broke.
        QVERIFY2(qAbs(openedAt - reached) < 0.5, qPrintable(QString::number(openedAt)));
        QVERIFY(!v->hasErrorMessage());
        QCOMPARE(v->currentEpisodeIndex(), 0);
    }

    // The play address breaks off mid-stream and then answers no more (mpv asks again from
    // where it broke, which heals a passing break): the proxy address, tried once, opens where
    // the broken stream had got to.
    void aBrokenStreamGoesOnThroughTheProxyFromWhereItBroke()
    {
        Rig rig("broken-proxy", m_long);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        // Both addresses give the same film, but only the /cut/ path has the handler that breaks
        // off, so the proxy delivers the file whole.
        table->set(ep, parseAnswer(rig.url("/cut/clip.mp4"), rig.url("/media/clip.mp4")));
        const QString file = m_long.dir + "/clip.mp4";
        auto first = std::make_shared<std::atomic<bool>>(true);
        rig.server.route("GET", "/cut/clip.mp4", [file, first](const Request &r) {
            // Only the first request gets data. The 503 afterwards defeats mpv's own attempts to
            // reconnect, which would otherwise repair the break before the proxy is needed.
            if (!first->exchange(false))
                return Reply::withStatus(503);
            Reply reply = Reply::file(r, file);
            // Unlike the test before, the server stays up after the cut, since it has to serve the
            // proxy address too.
            return reply.cutAfter(reply.body.size() * 4 / 10);
        });
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("1", ep)}));
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        double openedAt = -1;
        // ready is also sent for the first stream. The count keeps that one out, so openedAt
        // belongs to the proxy stream.
        connect(v->player(), &MpvSession::ready, v, [&] {
            if (started.count() == 2)
                openedAt = v->player()->position();
        });
        // Where the broken stream had got to, read as the proxy stream starts: untimed, the new
        // stream's own ticks move the position on within a few milliseconds.
        double reached = -1;
        // The spy was connected before this function, and slots run in the order of their
        // connection. The count is therefore already 2 when the proxy stream's signal arrives
        // here.
        connect(v, &PlayerView::streamStarted, v, [&] {
            if (started.count() == 2)
                reached = v->currentTime();
        });
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 30000);
        QVERIFY(started.last().at(0).toString().endsWith("/media/clip.mp4"));
        QVERIFY2(reached > 2 && reached < 14, qPrintable(QString::number(reached)));
        QTRY_VERIFY_WITH_TIMEOUT(openedAt >= 0, 15000);
        QVERIFY2(qAbs(openedAt - reached) < 0.5, qPrintable(QString::number(openedAt)));
        QVERIFY(v->triedProxyFallback());
        QVERIFY(!v->hasErrorMessage());
    }

    // An address mpv reads as a playlist whose only entry it refuses (a local file named by a
    // playlist from the network): the failure text at once, not a buffering panel for ever.
    void aPlaylistOfARefusedEntryFails()
    {
        Rig rig("playlist", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        table->set(ep, parseAnswer(rig.url("/list.m3u"), ""));
        // The entry names a clip that really exists on the disk, so the failure comes from the
        // refusal and not from a missing file.
        rig.server.route("GET", "/list.m3u",
                         Reply::text("#EXTM3U\nfile://" + m_media.dir.toUtf8() + "/clip.mp4\n", 200,
                                     "audio/x-mpegurl"));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 7)}, {episode("1", ep)}));
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(v->errorMessageText(), quorlin::player::playbackFailedText(), 10000);
        QVERIFY(!v->isBuffering());
        QVERIFY(!v->isPlaying());
    }

    void theSiteSwitch_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("source");       // afterwards
        QTest::addColumn<int>("episodeIdx");   // afterwards
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("hud");
        QTest::addColumn<bool>("asks");        // the site's detail is asked for
        // The drawer is opened before the switch, so also in the rows that change nothing there is
        // something to close.
        QTest::newRow("the current site: only closes the drawer") << 0 << 0 << 7 << "" << "" << false;
        QTest::newRow("below the list") << -1 << 0 << 7 << "" << "" << false;
        QTest::newRow("past the list") << 4 << 0 << 7 << "" << "" << false;
        // Index 7 does not exist among three episodes and is held at the last one, 2.
        QTest::newRow("3 episodes while on index 7: index 2")
            << 1 << 1 << 2 << "" << "已切换至 B站" << true;
        QTest::newRow("no episodes: the old site stays")
            << 2 << 0 << 7 << "切换「C站」失败，暂无剧集" << "" << true;
        // site-d has no name in its match, so the text falls back to its key. A failed call and an
        // empty list give the same message.
        QTest::newRow("the call fails, the key names it")
            << 3 << 0 << 7 << "切换「site-d」失败，暂无剧集" << "" << true;
    }

    void theSiteSwitch()
    {
        QFETCH(int, to);
        QFETCH(int, source);
        QFETCH(int, episodeIdx);
        QFETCH(QString, error);
        QFETCH(QString, hud);
        QFETCH(bool, asks);
        Rig rig("switch", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps;
        for (int i = 0; i < 8; ++i) {
            eps << episode(QString::number(i + 1), rig.url(QString("/a/%1").arg(i)));
            table->set(eps.last().url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        }
        QList<VodEpisode> bEps;
        for (int i = 0; i < 3; ++i) {
            bEps << episode(QString("B%1").arg(i + 1), rig.url(QString("/b/%1").arg(i)));
            table->set(bEps.last().url, parseAnswer(rig.url("/media/hls/index.m3u8"), ""));
        }
        // Answers by site: three episodes for site-b, an empty list for site-c and an error for
        // the rest, which here means site-d.
        rig.server.route("POST", "/api/tv/vod/detail", [bEps](const Request &r) {
            const QString key = bodyOf(r).value("source_key").toString();
            if (key == "site-b")
                return detailAnswer(bEps);
            if (key == "site-c")
                return detailAnswer({});
            return Reply::withStatus(500);
        });
        const QList<VodMatchResult> matches{match("site-a", "A站", 1), match("site-b", "B站", 2),
                                            match("site-c", "C站", 3), match("site-d", "", 4)};
        PlayerView *v = rig.make(requestOf(matches, eps, 0, 7, 0));
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
        // Paused, so the stream does not run on to its end while the switch is under way.
        v->player()->pause();
        v->pickSpeed(1.5f);
        v->controls()->setActiveDrawer(PlayerDrawerTab::Sources);
        // Made after the loading, so it counts the saves of the switch alone.
        QSignalSpy saved(v, &PlayerView::progressSaved);
        // Above the 3 s from which a position is stored. Without this the check for no saves would
        // pass simply because there was nothing to save.
        v->seek(4.0);

        // The returned task covers the new episode's address as well: the second start is checked
        // below without a further wait.
        QCoro::waitFor(v->switchSource(to));
        QCOMPARE(v->controls()->activeDrawer(), int(PlayerDrawerTab::None));
        QCOMPARE(v->currentSourceIndex(), source);
        QCOMPARE(v->currentEpisodeIndex(), episodeIdx);
        QCOMPARE(v->errorMessageText(), error);
        QCOMPARE(rig.server.requests("POST", "/api/tv/vod/detail").size(), asks ? 1 : 0);
        QCOMPARE(saved.count(), 0); // a switch saves nothing
        if (!hud.isEmpty())
            QCOMPARE(v->controls()->headsUpText(), hud);
        if (source != 0) {
            QCOMPARE(v->episodeCount(), 3);
            QCOMPARE(started.count(), 2);
            QCOMPARE(started.last().at(1).toBool(), false); // not the request's own site
            const QJsonObject asked = bodyOf(rig.server.requests("POST", "/api/tv/vod/detail").first());
            // 2 is the number given to site-b's match above, so the call uses the new site's own
            // id for the title and not the old site's.
            QCOMPARE(asked.value("vod_id").toString(), QString("2"));
            QCOMPARE(asked.value("vod_name").toString(), QString("片名"));
            QCOMPARE(bodyOf(rig.server.requests("POST", "/api/tv/vod/parse").last()).value("source_key").toString(),
                     QString("site-b"));
            // The speed picked before is applied to the new stream.
            QTRY_VERIFY_WITH_TIMEOUT(!v->isBuffering() && v->duration() > 5, 15000);
            // Read from mpv, because the view's own speed would say 1.5 even if the new stream had
            // never been told.
            QTRY_COMPARE_WITH_TIMEOUT(mpvDouble(v, "speed"), 1.5, 5000);
        } else {
            QCOMPARE(started.count(), 1); // the running stream stays
            QCOMPARE(v->episodeCount(), 8);
            QVERIFY(!v->isBuffering());
        }
    }

    void theLastPickWins()
    {
        Rig rig("lastpick", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        QList<VodEpisode> eps{episode("1", rig.url("/ep/1")), episode("2", rig.url("/ep/2")),
                              episode("3", rig.url("/ep/3"))};
        table->set(eps[0].url, parseAnswer(rig.url("/media/clip.mp4"), ""));
        // The query marks this answer: if it is used after all, the address handed over contains
        // "late", which the loop at the end looks for.
        table->set(eps[1].url, parseAnswer(rig.url("/media/clip.mp4?late"), "").delay(700));
        table->set(eps[2].url, parseAnswer(rig.url("/media/hls/index.m3u8"), ""));
        rig.server.route("POST", "/api/tv/vod/detail",
                         detailAnswer({episode("B1", rig.url("/b/1"))}).delay(700));
        // Real pace keeps the clip from ending during the waits, which would start an episode that
        // nobody picked.
        PlayerView *v = rig.make(requestOf({match("a", "A站", 1), match("b", "B站", 2)}, eps),
                                 MpvSession::Output::HeadlessRealTime);
        QSignalSpy started(v, &PlayerView::streamStarted);
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);

        // A held address answer, overtaken by a later episode pick.
        v->pickEpisode(1);
        // Waits until the server has the request. A third episode picked before that would not
        // test an answer already on its way.
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests("POST", "/api/tv/vod/parse").size(), 2, 5000);
        v->pickEpisode(2);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 10000);
        // Longer than the 700 ms delay, so the overtaken answer has arrived and been dropped when
        // the count is checked again.
        QTest::qWait(1000);
        QCOMPARE(started.count(), 2);
        QVERIFY(started.last().at(0).toString().endsWith("/media/hls/index.m3u8"));

        // A held site answer, overtaken by an episode pick.
        auto sw = v->switchSource(1);
        // Episode 2 is already the current one, yet the pick counts: it overtakes the site switch
        // and starts the stream once more, hence the third start.
        v->pickEpisode(2);
        QCoro::waitFor(std::move(sw));
        // The detail answer for the second site has come by now. The old site, its three episodes
        // and the index show that nothing of it was taken over.
        QCOMPARE(v->currentSourceIndex(), 0);
        QCOMPARE(v->episodeCount(), 3);
        QCOMPARE(v->currentEpisodeIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 3, 10000);
        QTest::qWait(300);
        QCOMPARE(started.count(), 3);
        for (const auto &s : started)
            QVERIFY(!s.at(0).toString().contains("late"));
    }

    void leavingDuringAHeldAnswerStartsNothing()
    {
        Rig rig("heldleave", m_media);
        auto table = std::make_shared<ParseTable>();
        install(rig, table);
        const QString ep = rig.url("/ep/1");
        // A proxy address is given as well, so a load that is given up must not go on to it
        // either. Both checks wait 1200 ms, twice the delay.
        table->set(ep, parseAnswer(rig.url("/media/clip.mp4"), rig.url("/media/hls/index.m3u8")).delay(600));
        rig.server.route("GET", "/api/tv/film/42", Reply::json(envelope(QJsonObject{})).delay(600));
        PlayerView *v = rig.make(requestOf({match("a", "A站", 1)}, {episode("", ep)}));
        v->shown();
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests("POST", "/api/tv/vod/parse").size(), 1, 5000);
        rig.view.reset(); // the screen goes away while the answer is held
        QTest::qWait(1200);
        QCOMPARE(rig.mediaRequests().size(), 0);
        // The related titles are asked for after the episode's address, so a view that left while
        // waiting never gets that far.
        QCOMPARE(rig.server.requests("GET", "/api/tv/film/42").size(), 0);

        // Torn down but still alive: the same.
        PlayerView *w = rig.make(requestOf({match("a", "A站", 1)}, {episode("", ep)}));
        w->shown();
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.requests("POST", "/api/tv/vod/parse").size(), 2, 5000);
        // Taken while the view still has its core, since player() gives none after disappear().
        QPointer<MpvSession> engine(w->player());
        w->disappear();
        QTest::qWait(1200);
        QCOMPARE(rig.mediaRequests().size(), 0);
        QVERIFY(engine);
        QCOMPARE(engine->currentEntry(), quint64(0));
    }

    void anEmptyEpisodeListShowsAnError()
    {
        Rig rig("empty", m_media);
        PlayerView *v = rig.make(requestOf({match("a", "A站", 1)}, {}));
        QVERIFY(v->isBuffering()); // as built
        v->shown();
        // No wait is needed here: shown() finds the list empty and sets the text before it
        // returns.
        QCOMPARE(v->errorMessageText(), quorlin::player::noEpisodesText());
        QVERIFY(!v->isBuffering());
        QVERIFY(!v->isPlaying());
        QTest::qWait(200);
        QCOMPARE(rig.server.requests("POST", "/api/tv/vod/parse").size(), 0);
    }

    void relatedTitles_data()
    {
        QTest::addColumn<bool>("inRequest");
        QTest::addColumn<QString>("detail"); // "related", "none", "fails"
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("detailCalls");
        QStringList shelves;
        // The shelves hold S1 to S14 besides the playing title; the list stops at twelve, so S13
        // and S14 are not expected.
        for (int i = 1; i <= 12; ++i)
            shelves << QString("S%1").arg(i);
        QTest::newRow("brought by the request: no call") << true << "related" << QStringList{"R0"} << 0;
        QTest::newRow("from the title's detail") << false << "related" << QStringList{"D1", "D2"} << 1;
        QTest::newRow("detail has none: the shelves") << false << "none" << shelves << 1;
        QTest::newRow("detail fails: the shelves") << false << "fails" << shelves << 1;
    }

    void relatedTitles()
    {
        QFETCH(bool, inRequest);
        QFETCH(QString, detail);
        QFETCH(QStringList, titles);
        QFETCH(int, detailCalls);
        Rig rig("related", m_media);
        // The home feed: two shelves; the playing title stands on them and is left out.
        QJsonArray a, b;
        // Placed first on the first shelf, so the playing title would lead the list if it were not
        // left out. With it gone the shelves are read in order, S1 to S8 and then S9 onwards.
        a.append(QJsonObject{{"id", 42}, {"title", "长安"}});
        for (int i = 1; i <= 8; ++i)
            a.append(QJsonObject{{"id", 100 + i}, {"title", QString("S%1").arg(i)}});
        for (int i = 9; i <= 14; ++i)
            b.append(QJsonObject{{"id", 100 + i}, {"title", QString("S%1").arg(i)}});
        rig.server.route("GET", "/api/tv/home",
                         Reply::json(envelope(QJsonObject{{"shelves", QJsonArray{QJsonObject{{"id", "a"}, {"title", "A"}, {"items", a}},
                                                                                 QJsonObject{{"id", "b"}, {"title", "B"}, {"items", b}}}}})));
        if (detail != "related") {
            // Needed only where the shelves are the source. The wait makes sure they are in place
            // before the view looks for a substitute.
            rig.app->reloadHome(LoadMode::Silent);
            QTRY_COMPARE_WITH_TIMEOUT(rig.app->homeData().shelves.size(), 2, 5000);
        }
        // The "fails" row gets no route for the film here, so its detail call brings no usable
        // answer.
        if (detail == "related")
            rig.server.route("GET", "/api/tv/film/42",
                             Reply::json(envelope(QJsonObject{{"film", QJsonObject{{"id", 42}}},
                                                              {"related", QJsonArray{QJsonObject{{"id", 7}, {"title", "D1"}},
                                                                                     QJsonObject{{"id", 8}, {"title", "D2"}}}}})));
        else if (detail == "none")
            rig.server.route("GET", "/api/tv/film/42", Reply::json(envelope(QJsonObject{{"film", QJsonObject{{"id", 42}}}})));
        // An address that mpv is not given, so no stream runs beside the titles.
        PlaybackRequest req = requestOf({match("a", "A站", 1)}, {episode("", "javascript:0")});
        if (inRequest)
            req.related = {film(5, "R0")};
        PlayerView *v = rig.make(req);
        QSignalSpy filled(v, &PlayerView::relatedChanged);
        v->shown(); // loads the episode, then the related titles
        if (!inRequest)
            QTRY_COMPARE_WITH_TIMEOUT(filled.count(), 2, 10000);
        // Leaves time for a late detail call or a second filling. In the first row this is the
        // only wait, and it shows that the request's own titles are neither replaced nor asked for
        // again.
        QTest::qWait(300);
        QStringList got;
        for (const auto &f : v->relatedFilms())
            got << f.title;
        QCOMPARE(got, titles);
        QCOMPARE(rig.server.requests("GET", "/api/tv/film/42").size(), detailCalls);
    }

private:
    Media m_media;
    // Filled in initTestCase like m_media. Tests only read the two, so their order does not
    // matter.
    Media m_long;
};

// Runs on a QCoreApplication, so the view and its player have to work here without a window
// system.
QTEST_GUILESS_MAIN(TestPlayerView)
#include "tst_playerview.moc"
