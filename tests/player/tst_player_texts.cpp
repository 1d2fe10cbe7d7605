// The player's texts and its progress rule, without a window or a stream: the drawer's titles
// and chips, the dock's chips, the seek and volume messages, the site names and the watch-history
// entry a save stores.

#include "PlayerDrawerTab.h"
#include "PlayerFormat.h"
#include "PlayerProgress.h"

#include <QtTest>

#include <limits>

using namespace quorlin::player;

namespace {
// Fills just the three fields the labels and the entry id are built from; the rest of the match
// keeps its defaults.
VodMatchResult site(const QString &key, const QString &name, qint64 vodId)
{
    VodMatchResult m;
    m.sourceKey = key;
    m.sourceName = name;
    m.vodId = vodId;
    return m;
}
} // namespace

class TestPlayerTexts : public QObject
{
    Q_OBJECT

private slots:
    void drawerAndDockTexts()
    {
        // The count shows in the episodes title alone, even when it is 0; the other three tabs are
        // handed a 3 that must not appear.
        QCOMPARE(drawerTitle(PlayerDrawerTab::Episodes, 0), QString("选集 (0)"));
        QCOMPARE(drawerTitle(PlayerDrawerTab::Episodes, 36), QString("选集 (36)"));
        QCOMPARE(drawerTitle(PlayerDrawerTab::Sources, 3), QString("切换资源站"));
        QCOMPARE(drawerTitle(PlayerDrawerTab::Speed, 3), QString("播放倍速"));
        QCOMPARE(drawerTitle(PlayerDrawerTab::Related, 3), QString("为你推荐"));
        QCOMPARE(episodesChipLabel(12), QString("选集 (12)"));
        // The label falls back in steps: no match gives the general word, an empty name gives the
        // site's key, otherwise the name itself.
        QCOMPARE(sourceChipLabel(std::nullopt), QString("资源站"));
        QCOMPARE(sourceChipLabel(site("k", "", 1)), QString("k"));
        QCOMPARE(sourceChipLabel(site("k", "快站", 1)), QString("快站"));
        // A blank name is a name: emptiness is by character count, untrimmed.
        QCOMPARE(sourceChipLabel(site("k", " ", 1)), QString(" "));
    }

    // Qt Test pairs this table with episodeChipLabels() by name and runs that function once per
    // row. A streamed value must have its column's exact type, hence the qint64() casts.
    void episodeChipLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << "第12集 大结局" << qint64(11) << "第12集 大结局";
        QTest::newRow("no name at 0") << "" << qint64(0) << "第1集";
        // The index counts from 0 and the made-up label from 1, so index 9 reads 10.
        QTest::newRow("no name at 9") << "" << qint64(9) << "第10集";
        QTest::newRow("blank is a name") << " " << qint64(0) << " ";
    }

    void episodeChipLabels()
    {
        QFETCH(QString, name);
        QFETCH(qint64, index);
        QFETCH(QString, label);
        QCOMPARE(episodeChipLabel(name, index), label);
    }

    void speedTexts_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<QString>("option");
        QTest::newRow("0.75") << 0.75f << "0.75x 倍速";
        QTest::newRow("1") << 1.0f << "1x 倍速";
        // The rows fit two significant digits with trailing zeros dropped: 0.75 keeps both
        // decimals, while 1.25 lies exactly half way and comes out as 1.2.
        QTest::newRow("1.25") << 1.25f << "1.2x 倍速";
        QTest::newRow("1.5") << 1.5f << "1.5x 倍速";
        QTest::newRow("2") << 2.0f << "2x 倍速";
    }

    void speedTexts()
    {
        QFETCH(float, speed);
        QFETCH(QString, option);
        QCOMPARE(speedOption(speed), option);
    }

    void seekMessages_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("text");
        // The offset gives the direction and the seconds; the clock shows the target, so 75 s
        // reads 01:15.
        QTest::newRow("forward") << 10.0 << 75.0 << "快进 10秒 · 01:15";
        QTest::newRow("back to the start") << -10.0 << 0.0 << "快退 10秒 · 00:00";
        QTest::newRow("zero counts as back") << 0.0 << 5.0 << "快退 0秒 · 00:05";
        // 3723 is 3600 + 2 * 60 + 3. The hour appears only once there is one, and is not padded.
        QTest::newRow("an hour in") << 10.0 << 3723.0 << "快进 10秒 · 1:02:03";
        // 1e30 does not fit a qint64, so the text must show the largest qint64 instead of the
        // result of an overflowing cast.
        QTest::newRow("huge offset") << 1e30 << 60.0 << "快进 9223372036854775807秒 · 01:00";
    }

    void seekMessages()
    {
        QFETCH(double, offset);
        QFETCH(double, target);
        QFETCH(QString, text);
        QCOMPARE(seekMessage(offset, target), text);
    }

    void titleAndStatus()
    {
        QCOMPARE(titleLine("长安", "第3集"), QString("长安 · 第3集"));
        // Without an episode label the separator goes too.
        QCOMPARE(titleLine("长安", ""), QString("长安"));
        QCOMPARE(statusText("1080P", true), QString("1080P · 播放中"));
        QCOMPARE(statusText("HD", false), QString("HD · 已暂停"));
        QCOMPARE(switchFailedText("C站"), QString("切换「C站」失败，暂无剧集"));
        QCOMPARE(switchedMessage("B站"), QString("已切换至 B站"));
    }

    // The entry a save stores, for the lengths and positions that matter.
    void theProgressEntry_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("duration");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<qint64>("remaining");
        const double inf = std::numeric_limits<double>::infinity();
        // 600 / 1800 is 33.3 %, cut to 33; the 1200 s left make 20 minutes.
        QTest::newRow("a third in") << 600.0 << 1800.0 << qint64(33) << qint64(20);
        QTest::newRow("no length known") << 100.0 << 0.0 << qint64(0) << qint64(0);
        // 70 / 60 would be 116 % with -10 s left; both are held to their limits, 100 and 0.
        QTest::newRow("past the end") << 70.0 << 60.0 << qint64(100) << qint64(0);
        // 89.9 / 60 is 1.498, which counts as one minute: a started minute is not rounded up to 2.
        QTest::newRow("89.9 s left") << 10.1 << 100.0 << qint64(10) << qint64(1);
        // The time left is infinite here, and so is its quotient by 60; it has to become 0 before
        // any conversion to an integer.
        QTest::newRow("endless length: a non-finite quotient") << 10.0 << inf << qint64(0) << qint64(0);
    }

    void theProgressEntry()
    {
        QFETCH(double, time);
        QFETCH(double, duration);
        QFETCH(qint64, percent);
        QFETCH(qint64, remaining);
        FilmCard film;
        film.id = 42;
        film.title = "长安";
        film.backdrop = "https://img.example/b.jpg";
        // The 1 is the episode's index and 1234 the timestamp; both must arrive in the entry
        // unchanged.
        const WatchHistoryItem e = PlayerProgress::entry(
            {film, site("k", "", 9001), VodEpisode{"第2集", "https://ep.example/2"}, 1, time, duration}, 1234);
        // The id joins film, site key and vod id, so the same film on another site gets an id of
        // its own.
        QCOMPARE(e.id, QString("42-k-9001"));
        QCOMPARE(e.vodId, QString("9001"));
        QCOMPARE(e.sourceName, QString("k"));
        QCOMPARE(e.cover, QString("https://img.example/b.jpg"));
        QCOMPARE(e.episode, qint64(1));
        QCOMPARE(e.percent, percent);
        QCOMPARE(e.remainingMinutes, remaining);
        QCOMPARE(e.timestamp, qint64(1234));
    }

    // Which moments save, and from which position on.
    void whenProgressIsSaved_data()
    {
        using M = PlayerProgress::Moment;
        QTest::addColumn<int>("moment");
        QTest::addColumn<int>("tick");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("saves");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("30th tick, playing") << int(M::Tick) << 30 << true << 10.0 << true;
        QTest::newRow("60th tick, playing") << int(M::Tick) << 60 << true << 10.0 << true;
        QTest::newRow("30th tick, paused") << int(M::Tick) << 30 << false << 10.0 << false;
        QTest::newRow("31st tick") << int(M::Tick) << 31 << true << 10.0 << false;
        QTest::newRow("30th tick before 3 s") << int(M::Tick) << 30 << true << 2.5 << false;
        QTest::newRow("pause at 3 s") << int(M::Pause) << 7 << false << 3.0 << true;
        QTest::newRow("pause at 2.999 s") << int(M::Pause) << 7 << false << 2.999 << false;
        QTest::newRow("pause at no number") << int(M::Pause) << 7 << false << nan << false;
        QTest::newRow("episode picked by hand") << int(M::EpisodeChange) << 7 << true << 5.0 << true;
        QTest::newRow("leaving") << int(M::Leave) << 7 << true << 5.0 << true;
        QTest::newRow("leaving before 3 s") << int(M::Leave) << 7 << true << 1.0 << false;
        QTest::newRow("the end of an episode") << int(M::End) << 30 << true << 1200.0 << false;
        QTest::newRow("a site switch") << int(M::SourceSwitch) << 30 << true << 600.0 << false;
    }

    void whenProgressIsSaved()
    {
        QFETCH(int, moment);
        QFETCH(int, tick);
        QFETCH(bool, playing);
        QFETCH(double, time);
        QFETCH(bool, saves);
        QCOMPARE(PlayerProgress::saves(PlayerProgress::Moment(moment), {tick, playing, time}), saves);
    }

    void anEntryWithoutSiteOrEpisode()
    {
        const WatchHistoryItem bare = PlayerProgress::entry({FilmCard{}, std::nullopt, std::nullopt, 0, 5, 10}, 0);
        QCOMPARE(bare.id, QString("0--"));
        QCOMPARE(bare.vodId, QString());
        QCOMPARE(bare.sourceKey, QString());
        QCOMPARE(bare.url, QString());
    }

    // The chip lists of the dock and the drawer.
    void theChipLists()
    {
        const QList<VodEpisode> eps{VodEpisode{"第1集", "u1"}, VodEpisode{"", "u2"}, VodEpisode{"终", "u3"}};
        QCOMPARE(episodeChips(eps, 1),
                 (QList<PlayerChip>{{"第1集", false}, {"第2集", true}, {"终", false}}));
        QCOMPARE(episodeChips({}, 0), QList<PlayerChip>{});
        QCOMPARE(sourceChips({site("a", "A站", 1), site("b", "", 2)}, 0),
                 (QList<PlayerChip>{{"A站", true}, {"b", false}}));
        QCOMPARE(speedChips(1.25f),
                 (QList<PlayerChip>{{"0.75x 倍速", false}, {"1x 倍速", false}, {"1.2x 倍速", true},
                                    {"1.5x 倍速", false}, {"2x 倍速", false}}));
        // A speed that is none of the five selects none.
        for (const PlayerChip &c : speedChips(1.1f))
            QVERIFY(!c.selected);

        QStringList titles, names;
        for (const PlayerDrawerChip &c : drawerChips(site("a", "A站", 1), 24, 1.25f, true)) {
            titles << c.title;
            names << c.name;
        }
        QCOMPARE(titles, (QStringList{"A站", "选集 (24)", "1.2x", "推荐"}));
        QCOMPARE(names, (QStringList{"sourceChip", "episodesChip", "speedChip", "relatedChip"}));
        const auto bare = drawerChips(std::nullopt, 0, 1.0f, false);
        QCOMPARE(bare.size(), 3); // no related titles: no "推荐"
        QCOMPARE(bare.at(0).title, QString("资源站"));
        QCOMPARE(bare.at(1).title, QString("选集 (0)"));
        QCOMPARE(bare.at(2).tab, int(PlayerDrawerTab::Speed));
    }
};

// Runs on a QCoreApplication, so no display is needed; a test that touches a window or a GUI class
// does not belong here.
QTEST_GUILESS_MAIN(TestPlayerTexts)
#include "tst_player_texts.moc"
