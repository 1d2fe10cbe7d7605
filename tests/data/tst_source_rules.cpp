/*
 * Checks how a stored item id, an episode index, a start position and a list of matches turn into
 * the values of a playback request. The table-driven tests come in pairs: a slot ending in _data
 * fills the rows, and Qt Test runs the slot of the same name once for each row, where QFETCH reads
 * the columns by name and type. The static helpers build their results from their arguments alone,
 * so a test can call them again to get an equal value to compare with. Several rows sit at the
 * limits of qint64, where adding one or converting text could overflow.
 */
#include "SourceRules.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorlin::source;

// Rules for playing from a resource site: stored item ids, episode labels, the match of a
// watch-history entry and the playback request every player route carries.
class TestSourceRules : public QObject
{
    Q_OBJECT

    static QList<VodEpisode> episodes(int count)
    {
        // Labels count from 1 and addresses from 0: the entry at index 1 is "第2集" with the address
        // ending in 1.m3u8. A count of 0 gives an empty list.
        QList<VodEpisode> list;
        for (int i = 0; i < count; ++i)
            list.append(VodEpisode{QStringLiteral("第%1集").arg(i + 1), QStringLiteral("https://v.example/%1.m3u8").arg(i)});
        return list;
    }
    // Derives the site name from the key, so match("a", 1) has the key "a" and the name "A".
    static VodMatchResult match(const QString &key, qint64 id)
    {
        VodMatchResult m;
        m.sourceKey = key;
        m.sourceName = key.toUpper();
        m.vodId = id;
        m.vodName = QStringLiteral("片名");
        return m;
    }

private slots:
    // Valid text is one optional sign followed by ASCII digits, with a value that fits qint64.
    // Blanks are not skipped and a partly numeric text is not cut short. The 0 in the rejected
    // rows is a filler that the test does not compare.
    void vodIdGrammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "123" << true << qint64(123);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("minus") << "-7" << true << qint64(-7);
        QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // One more than the largest qint64 has to be rejected, neither wrapped to the minimum nor
        // clamped to the maximum.
        QTest::newRow("over max") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("under min") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("far over") << "99999999999999999999999" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        QTest::newRow("trailing blank") << "1 " << false << qint64(0);
        QTest::newRow("leading blank") << " 1" << false << qint64(0);
        QTest::newRow("fraction") << "1.0" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        // U+FF11 is a decimal digit in Unicode, so a check based on Unicode digit classes would
        // let it through; the rule takes 0 to 9 only.
        QTest::newRow("full-width digit") << "１" << false << qint64(0);
    }
    void vodIdGrammar()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto parsed = parseVodId(text);
        QCOMPARE(parsed.has_value(), valid);
        // A failed QCOMPARE returns from the slot, so the optional is dereferenced only when it
        // holds a value.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void episodeLabel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first episode") << "" << qint64(0) << "第1集";
        QTest::newRow("tenth episode") << "" << qint64(9) << "第10集";
        QTest::newRow("stored label wins") << "正片" << qint64(3) << "正片";
        // Only an empty label falls back to the number; a blank is not trimmed first, so it counts
        // as a label.
        QTest::newRow("blank stored label is kept") << " " << qint64(3) << " ";
        // INT_MAX is 2147483647, so the one-based number 2147483648 no longer fits a 32-bit int.
        QTest::newRow("past 32 bits") << "" << qint64(INT_MAX) << "第2147483648集";
        // The one-based number here is 9223372036854775808, which qint64 cannot hold, so index + 1
        // must not be computed in that type.
        QTest::newRow("largest index does not wrap") << "" << std::numeric_limits<qint64>::max()
                                                     << "第9223372036854775808集";
        // A negative index is not clamped: -9223372036854775808 plus one is printed as it is.
        QTest::newRow("smallest index does not wrap") << "" << std::numeric_limits<qint64>::min()
                                                      << "第-9223372036854775807集";
    }
    void episodeLabel()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, episode);
        QFETCH(QString, expected);
        // The full qualification is needed because the test slot has the same name and hides the
        // function inside the class.
        QCOMPARE(quorlin::source::episodeLabel(stored, episode), expected);
    }

    void matchOfHistory_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("vodId");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<qint64>("expectedId");
        QTest::newRow("name and id") << "站A" << "555" << "站A" << qint64(555);
        QTest::newRow("no name: the key") << "" << "555" << "siteA" << qint64(555);
        // History stores the id as text and the match as a number. Text that is no valid id still
        // gives a match, with the id 0.
        QTest::newRow("id not a number: 0") << "站A" << "abc" << "站A" << qint64(0);
        QTest::newRow("id too large: 0") << "站A" << "9223372036854775808" << "站A" << qint64(0);
    }
    void matchOfHistory()
    {
        QFETCH(QString, sourceName);
        QFETCH(QString, vodId);
        QFETCH(QString, expectedName);
        QFETCH(qint64, expectedId);
        WatchHistoryItem item;
        item.sourceKey = QStringLiteral("siteA");
        item.sourceName = sourceName;
        item.vodId = vodId;
        item.title = QStringLiteral("看过的片");
        const VodMatchResult m = quorlin::source::matchOfHistory(item);
        QCOMPARE(m.sourceKey, QStringLiteral("siteA"));
        QCOMPARE(m.sourceName, expectedName);
        QCOMPARE(m.vodId, expectedId);
        QCOMPARE(m.vodName, QStringLiteral("看过的片"));
        QVERIFY(m.matchConfidence.isEmpty());
    }

    // The episode index stays inside the list; the start is a finite, non-negative position.
    void requestBounds_data()
    {
        QTest::addColumn<int>("episodeCount");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("expectedEpisode");
        QTest::addColumn<double>("expectedStart");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("in range") << 3 << qint64(1) << 2.5 << qint64(1) << 2.5;
        QTest::newRow("last") << 3 << qint64(2) << 0.0 << qint64(2) << 0.0;
        // Three episodes have the indexes 0 to 2, so 7 is clamped to 2.
        QTest::newRow("past the end: last") << 3 << qint64(7) << 0.0 << qint64(2) << 0.0;
        QTest::newRow("largest index: last") << 3 << std::numeric_limits<qint64>::max() << 0.0 << qint64(2) << 0.0;
        QTest::newRow("negative: first") << 3 << qint64(-1) << 0.0 << qint64(0) << 0.0;
        // The last index would be -1 for an empty list, so 0 is expected, although no episode
        // stands behind it.
        QTest::newRow("no episodes: 0") << 0 << qint64(4) << 0.0 << qint64(0) << 0.0;
        // There is no upper limit of a day and no rounding to whole seconds.
        QTest::newRow("long position kept") << 1 << qint64(0) << 86400.25 << qint64(0) << 86400.25;
        QTest::newRow("negative start: 0") << 1 << qint64(0) << -3.0 << qint64(0) << 0.0;
        // Every ordering comparison with NaN is false, so a test for "less than 0" alone would not
        // catch it.
        QTest::newRow("NaN start: 0") << 1 << qint64(0) << std::nan("") << qint64(0) << 0.0;
        QTest::newRow("infinite start: 0") << 1 << qint64(0) << inf << qint64(0) << 0.0;
        QTest::newRow("minus infinity: 0") << 1 << qint64(0) << -inf << qint64(0) << 0.0;
    }
    void requestBounds()
    {
        QFETCH(int, episodeCount);
        QFETCH(qint64, episode);
        QFETCH(double, start);
        QFETCH(qint64, expectedEpisode);
        QFETCH(double, expectedStart);
        FilmCard film;
        film.title = QStringLiteral("片名");
        const PlaybackRequest r = playbackRequest(film, {match("a", 1)}, episodes(episodeCount), episode, start);
        QCOMPARE(r.episodeIndex, expectedEpisode);
        // QCOMPARE allows doubles a relative tolerance, but against an expected 0.0 only zero
        // itself passes.
        QCOMPARE(r.startPositionSeconds, expectedStart);
        QCOMPARE(r.episodes, episodes(episodeCount));
        QCOMPARE(r.film, film);
    }

    // The matches go in as given, the chosen one first and active; each build is a new request.
    void requestKeepsTheCallersMatches()
    {
        FilmCard film;
        film.id = 9;
        FilmCard related;
        related.title = QStringLiteral("相关");
        // Neither the keys nor the ids are in ascending order, so sorting by either would be
        // noticed.
        const QList<VodMatchResult> matches{match("b", 2), match("a", 1), match("c", 3)};
        const PlaybackRequest r = playbackRequest(film, matches, episodes(2), 1, 10, {related});
        QCOMPARE(r.matches, matches);
        QCOMPARE(r.activeSourceIndex, qint64(0));
        QCOMPARE(r.related, QList<FilmCard>{related});
        const PlaybackRequest again = playbackRequest(film, matches, episodes(2), 1, 10, {related});
        // Both calls got identical arguments, so comparing requests does not tell whether they
        // play the same thing.
        QVERIFY(!(again == r));
        QVERIFY(r.uuid() != again.uuid());
        // Defaults: first episode, from the beginning, nothing related.
        const PlaybackRequest plain = playbackRequest(film, {match("a", 1)}, episodes(2));
        QCOMPARE(plain.episodeIndex, qint64(0));
        QCOMPARE(plain.startPositionSeconds, 0.0);
        QVERIFY(plain.related.isEmpty());
    }
};

// The tests need only a core application, so this runs without a display. The .moc include has to
// follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSourceRules)
#include "tst_source_rules.moc"
