// The texts the account screen builds from its records, and the removal rules its lists share
// with the settings store.
#include "LocalStore.h"
#include "ProfileFormat.h"

#include <QtTest>

using namespace quorlin::profile;

// Checks pure text builders and LocalStore's removal matching on hand-built records, with no
// window, server or store instance. The progress test is table-driven: Qt Test runs progressLine()
// once for each row of progressLine_data(). The removal tests call the two-argument predicate
// directly, passing the candidate first and the removed entry second.
class TestProfileTexts : public QObject
{
    Q_OBJECT

private slots:
    void progressLine_data()
    {
        // Column names and types must agree with the QFETCH calls in progressLine(), which is why
        // the integer cells are cast to qint64: a plain int literal would not match its column.
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing watched") << "" << qint64(0) << qint64(0) << 0.0 << 0.0 << "第1集 · 已看 0%";
        // The episode is zero-based, so 4 reads as 第5集; 5 of 3000 seconds is about 0.17% and shows
        // as 0.
        QTest::newRow("below one per cent") << "" << qint64(4) << qint64(0) << 5.0 << 3000.0 << "第5集 · 已看 0%";
        // The share is cut, not rounded: 599 / 1200 is 49.9%, shown as 49.
        QTest::newRow("share from position") << "" << qint64(0) << qint64(0) << 599.0 << 1200.0 << "第1集 · 已看 49%";
        QTest::newRow("stored label and share") << "正片" << qint64(3) << qint64(37) << 0.0 << 0.0 << "正片 · 已看 37%";
        QTest::newRow("share capped") << "" << qint64(1) << qint64(250) << 0.0 << 0.0 << "第2集 · 已看 100%";
    }

    void progressLine()
    {
        QFETCH(QString, label);
        QFETCH(qint64, episode);
        QFETCH(qint64, percent);
        QFETCH(double, progress);
        QFETCH(double, duration);
        QFETCH(QString, expected);
        WatchHistoryItem h;
        h.episodeLabel = label;
        h.episode = episode;
        h.percent = percent;
        h.progress = progress;
        h.duration = duration;
        QCOMPARE(historyProgressText(h), expected);
    }

    void memberAndTabTexts()
    {
        MemberProfile m;
        m.email = "a@b.c";
        // Without a nickname the e-mail stands in as the name; memberLine() keeps the e-mail even
        // once a nickname is set.
        QCOMPARE(memberName(m), QString("a@b.c"));
        QCOMPARE(memberLine(m), QString("a@b.c · 普通会员"));
        m.nickname = "小澜";
        m.isVip = true;
        QCOMPARE(memberName(m), QString("小澜"));
        QCOMPARE(memberLine(m), QString("a@b.c · VIP 会员"));
        QCOMPARE(historyTabLabel(0), QString("观看历史 (0)"));
        QCOMPARE(favoritesTabLabel(12), QString("我的收藏 (12)"));
        QCOMPARE(favoriteDeletedText(""), QString("已取消收藏《》"));
        QCOMPARE(historyDeletedText("长夜行舟"), QString("已删除《长夜行舟》的观看记录"));
    }

    // Every entry the removal names goes, not only the first; the others keep their order.
    void historyRemovalTakesEveryMatch()
    {
        auto entry = [](qint64 serverId, qint64 contentId, const QString &title, const QString &vod = "1") {
            WatchHistoryItem h;
            h.serverId = serverId;
            h.contentId = contentId;
            h.title = title;
            h.sourceKey = "s";
            h.vodId = vod;
            return h;
        };
        // Entry 3 shares source key and vod id with entry 1 yet must survive, since its content id
        // and title differ.
        const QList<WatchHistoryItem> list{entry(1, 10, "Night Boat"), entry(2, 11, "night boat"),
                                           entry(3, 12, "Other"), entry(4, 0, "", "9"), entry(5, 10, "Renamed")};
        QList<WatchHistoryItem> kept = list;
        // The reference entry comes from list, not kept, because removeIf moves kept's elements
        // while it runs.
        kept.removeIf([&](const WatchHistoryItem &e) { return LocalStore::removedWith(e, list.at(0)); });
        // Same title ignoring case (2), same content id (5).
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).serverId, 3);
        QCOMPARE(kept.at(1).serverId, 4);
        // A server id alone matches only that entry.
        QVERIFY(LocalStore::removedWith(entry(3, 99, "x"), entry(3, 12, "Other")));
        // A zero content id and an empty title on both sides do not count as a match.
        QVERIFY(!LocalStore::removedWith(entry(4, 0, "", "9"), entry(0, 0, "", "8")));
    }

    void favoriteRemoval()
    {
        FavoriteItem bare; // nothing to match by: only the very entry goes
        bare.cover = "c.jpg";
        FavoriteItem other;
        other.cover = "d.jpg";
        QVERIFY(LocalStore::removedWith(bare, bare));
        QVERIFY(!LocalStore::removedWith(other, bare));
        FavoriteItem a;
        a.doubanId = "123";
        FavoriteItem b;
        b.doubanId = "123";
        b.title = "B";
        QVERIFY(LocalStore::removedWith(b, a));
        FavoriteItem c;
        c.title = "B";
        c.contentId = 5;
        QVERIFY(LocalStore::removedWith(b, c)); // title
        FavoriteItem d;
        d.contentId = 5;
        QVERIFY(LocalStore::removedWith(c, d));
        // Matching is not transitive: a matches b by doubanId, b matches c by title and c matches
        // d by contentId, yet a and d share no filled field.
        QVERIFY(!LocalStore::removedWith(a, d));
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProfileTexts)
#include "tst_profile_texts.moc"
