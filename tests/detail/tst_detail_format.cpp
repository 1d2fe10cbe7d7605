// The detail screen's value rules: the rail's site list, a resource-site item's match list,
// the backdrop choice and the overview's texts.
#include "DetailFormat.h"

#include <QtTest>

#include <limits>

using namespace quorlin::detail;

namespace {

// Compact fixtures: a site is "key=name", a match "key=name#vodId".
QList<VodSourceInfo> sites(const QStringList &entries)
{
    // The text before the first "=" is the key and the text after it the name, taken as they
    // stand. So "=Nameless" has an empty key, "k=" an empty name and "k= " a name of one space.
    QList<VodSourceInfo> out;
    for (const QString &entry : entries) {
        VodSourceInfo s;
        s.key = entry.section(QLatin1Char('='), 0, 0);
        s.name = entry.section(QLatin1Char('='), 1);
        // This 7 is also the mark that describe() and the mergeSources slot read to tell a listed
        // site from one built out of a match, so the three must change together.
        s.priority = 7; // kept unchanged for the server's sites
        s.type = QStringLiteral("server");
        out.append(s);
    }
    return out;
}

// Splits at the first "=" and then at the first "#": "k1=#5" gives key k1, an empty site name and
// id 5. An id that is missing or not a number becomes 0, as toLongLong returns 0 on failure.
QList<VodMatchResult> matches(const QStringList &entries)
{
    QList<VodMatchResult> out;
    for (const QString &entry : entries) {
        VodMatchResult m;
        m.sourceKey = entry.section(QLatin1Char('='), 0, 0);
        const QString rest = entry.section(QLatin1Char('='), 1);
        m.sourceName = rest.section(QLatin1Char('#'), 0, 0);
        m.vodId = rest.section(QLatin1Char('#'), 1).toLongLong();
        m.vodName = QStringLiteral("v") + QString::number(m.vodId);
        out.append(m);
    }
    return out;
}

// "key=name" of each site, plus "+" for an entry the server listed (priority kept).
QStringList describe(const QList<VodSourceInfo> &list)
{
    // The list order is kept, so comparing two results checks the order of the sites as well as
    // their names.
    QStringList out;
    for (const VodSourceInfo &s : list)
        out << s.key + QLatin1Char('=') + s.name + (s.priority == 7 ? QStringLiteral("+") : QString());
    return out;
}

// Gives texts such as "s1:42/站一". The site name is added because two matches with the same id can
// differ in it, which shows which of the duplicates was kept.
QStringList ids(const QList<VodMatchResult> &list)
{
    QStringList out;
    for (const VodMatchResult &m : list)
        out << m.id() + QLatin1Char('/') + m.sourceName;
    return out;
}

// Takes the fact line's values in the order the line shows them: rating, year, genres, region,
// duration. Four of the five are texts, so swapped arguments still compile.
FilmCard film(QString rate, QString year, QStringList genres, QString region, QString duration)
{
    FilmCard f;
    f.title = QStringLiteral("片");
    f.rate = std::move(rate);
    f.year = std::move(year);
    f.genres = std::move(genres);
    f.region = std::move(region);
    f.duration = std::move(duration);
    return f;
}

// The separator between two facts, a middle dot with one space on each side; the spaces are part
// of the expected text.
const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data". QFETCH finds a
// column by name and type, so a column renamed or retyped in one of the pair must be changed in
// the other too.
class TestDetailFormat : public QObject
{
    Q_OBJECT
private slots:
    // The two searches of a site by title: a site chosen by hand sends the title as it is, the
    // automatic search the trimmed title.
    void searchKeywords_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bySite");
        QTest::addColumn<QString>("automatic");
        QTest::newRow("padded") << QStringLiteral(" 雾港 ") << QStringLiteral(" 雾港 ") << QStringLiteral("雾港");
        // Trimming takes line breaks as well as spaces, while the search by hand must still send
        // the newline.
        QTest::newRow("newline") << QStringLiteral("雾港\n") << QStringLiteral("雾港\n") << QStringLiteral("雾港");
        QTest::newRow("plain") << QStringLiteral("雾港") << QStringLiteral("雾港") << QStringLiteral("雾港");
    }
    void searchKeywords()
    {
        QFETCH(QString, title);
        QFETCH(QString, bySite);
        QFETCH(QString, automatic);
        QCOMPARE(quorlin::detail::siteSearchKeyword(title), bySite);
        QCOMPARE(quorlin::detail::quickPlayKeyword(title), automatic);
    }

    // The first two columns are compact fixtures for sites() and matches(); the third is in the
    // form of describe(), where "+" marks a site that came from the server's list.
    void mergeSources_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("matched");
        QTest::addColumn<QStringList>("rail");

        // The keys are given as b, a, so sorting by key or by name would turn the row round and
        // fail it.
        QTest::newRow("server order kept, no sorting")
            << QStringList{"b=B", "a=A"} << QStringList{} << QStringList{"b=B+", "a=A+"};
        QTest::newRow("repeated key: first entry's place and name")
            << QStringList{"a=First", "b=B", "a=Second"} << QStringList{}
            << QStringList{"a=First+", "b=B+"};
        QTest::newRow("empty keys left out on both sides")
            << QStringList{"=Nameless", "a=A"} << QStringList{"=X#1"} << QStringList{"a=A+"};
        // Key a is already listed, so its match adds nothing and does not rename it to Other. The
        // first z match adds Zed, the second z is dropped, and m follows, without "+" as neither
        // site was listed.
        QTest::newRow("matched-only sites after the listed ones, in match order")
            << QStringList{"a=A"} << QStringList{"z=Zed#1", "a=Other#2", "m=Em#3", "z=Again#4"}
            << QStringList{"a=A+", "z=Zed", "m=Em"};
        // With no listed sites the rail is built from the matches alone. k1 has an empty site
        // name, so its key is stored as the name, unlike a listed site, whose empty name is left
        // empty.
        QTest::newRow("failed site list: the matched sites only, nameless by key")
            << QStringList{} << QStringList{"k1=#5", "k2=站二#6"}
            << QStringList{"k1=k1", "k2=站二"};
        // A listed site with an empty name stays as listed (the rail titles it by key).
        QTest::newRow("listed site without name unchanged")
            << QStringList{"a="} << QStringList{"a=Named#1"} << QStringList{"a=+"};
        // Keys are texts: a blank key is a key; canonically equivalent keys are one.
        QTest::newRow("blank key is a key") << QStringList{" = Blank"} << QStringList{}
                                            << QStringList{" = Blank+"};
        // One key is the single character U+00E9, the other an "e" followed by the combining
        // accent U+0301. QString's == sees them as different, so the merge has to compare them in
        // a normalised form. The result keeps the listed entry's spelling.
        QTest::newRow("composed and decomposed key are one")
            << QStringList{QStringLiteral("\u00E9=E1")} << QStringList{QStringLiteral("e\u0301=E2#1")}
            << QStringList{QStringLiteral("\u00E9=E1+")};
    }
    void mergeSources()
    {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, matched);
        QFETCH(QStringList, rail);
        // The full name is needed: inside this class plain mergeSources finds the slot, which
        // hides the free function. The same holds for the other slots that share a name with the
        // function they test.
        const QList<VodSourceInfo> merged =
            quorlin::detail::mergeSources(sites(enabled), matches(matched));
        QCOMPARE(describe(merged), rail);
        for (const VodSourceInfo &s : merged) {
            // A site made from a match has just a key and a name; its other fields must stay at
            // their defaults and not look like values from the server.
            if (s.priority != 7)
                QVERIFY(s.sortOrder == 0 && s.priority == 0 && s.type.isEmpty());
        }
    }

    // The key replaces a name only when the name is empty. A name of one space counts as a name
    // and is shown as it is.
    void siteNames()
    {
        QCOMPARE(quorlin::detail::railTitle(sites({"k=站"}).first()), QStringLiteral("站"));
        QCOMPARE(quorlin::detail::railTitle(sites({"k="}).first()), QStringLiteral("k"));
        QCOMPARE(quorlin::detail::railTitle(sites({"k= "}).first()), QStringLiteral(" "));

        // The lookup takes the first entry with the key, so b gives 站B and not Later. A listed
        // site without a name and a key that is not in the list both come back as the key.
        const QList<VodSourceInfo> rail = sites({"a=", "b=站B", "b=Later"});
        QCOMPARE(siteName(rail, "a"), QStringLiteral("a"));
        QCOMPARE(siteName(rail, "b"), QStringLiteral("站B"));
        QCOMPARE(siteName(rail, "unlisted"), QStringLiteral("unlisted"));
    }

    // Builds a whole detail record from one item of a resource site: the item's own film card, a
    // single match that points back at the item, and nothing for related titles, favourite or
    // history.
    void itemDetail()
    {
        VodSourceInfo source = sites({"s1="}).first();
        VodDramaItem item;
        item.id = 42;
        item.name = QStringLiteral("剧名");
        item.pic = QStringLiteral("http://img/p.jpg");
        item.score = QStringLiteral("8.0");
        const FilmDetailData d = quorlin::detail::itemDetail(source, item);
        QCOMPARE(d.film, item.toFilmCard());
        QCOMPARE(d.vodMatches.size(), 1);
        const VodMatchResult &m = d.vodMatches.first();
        QCOMPARE(m.sourceKey, QStringLiteral("s1"));
        QCOMPARE(m.sourceName, QStringLiteral("s1")); // nameless site: the key
        QCOMPARE(m.vodId, qint64(42));
        QCOMPARE(m.vodName, QStringLiteral("剧名"));
        QVERIFY(m.matchConfidence.isEmpty());
        QVERIFY(d.related.isEmpty());
        QVERIFY(!d.isFavorited);
        QVERIFY(!d.watchHistory);

        // The match is made from the source as it is at the time of the call, so a site that now
        // has a name gives that name instead of the key.
        source.name = QStringLiteral("站一");
        QCOMPARE(itemMatch(source, item).sourceName, QStringLiteral("站一"));
    }

    // The item's own match leads the result and the catalogue's matches follow in their order,
    // less those whose id has already appeared.
    void mergeItemMatches_data()
    {
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<QStringList>("merged");
        // The item's own match is "s1:42" named 站一.
        QTest::newRow("no catalogue matches") << QStringList{} << QStringList{"s1:42/站一"};
        // "s1=Server#42" has the same id as the own match, s1:42, so it is dropped although it has
        // another site name; 站一 stays and s2:7 moves up behind it.
        QTest::newRow("own match stays first; the catalogue's copy goes")
            << QStringList{"s2=B#7", "s1=Server#42"} << QStringList{"s1:42/站一", "s2:7/B"};
        // The id joins site key and item number, so 43 on s1 is a different match from 42 on s1.
        QTest::newRow("other item of the same site is kept")
            << QStringList{"s1=Server#43"} << QStringList{"s1:42/站一", "s1:43/Server"};
        QTest::newRow("repeats inside the catalogue's list: first wins")
            << QStringList{"s2=First#7", "s3=C#1", "s2=Second#7"}
            << QStringList{"s1:42/站一", "s2:7/First", "s3:1/C"};
    }
    void mergeItemMatches()
    {
        QFETCH(QStringList, catalogue);
        QFETCH(QStringList, merged);
        const VodMatchResult own = matches({"s1=站一#42"}).first();
        QCOMPARE(ids(quorlin::detail::mergeItemMatches(own, matches(catalogue))), merged);
    }

    // With a site selected the first non-empty address wins, in this order: detail slide, detail
    // picture, candidate slide, candidate picture, film backdrop, film poster. Without one, just
    // the last two are looked at.
    void activeBackdropURL_data()
    {
        QTest::addColumn<bool>("siteSelected");
        // Present values; "-" marks an absent record.
        QTest::addColumn<QStringList>("detailPics");   // picSlide, pic of the candidate's detail
        QTest::addColumn<QStringList>("itemPics");     // picSlide, pic of the candidate
        QTest::addColumn<QStringList>("filmPics");     // backdrop, poster of the shown title
        QTest::addColumn<QString>("expected");

        // An absent record differs from one whose addresses are empty: {"-"} leaves the optional
        // unset, {"", ""} sets it with two empty texts. Both must fall through to the next choice.
        const QStringList absent{"-"};
        const QStringList film{"fb", "fp"};
        QTest::newRow("no title: nothing") << false << absent << absent << absent << "";
        QTest::newRow("site selected but no title and nothing on the site")
            << true << absent << absent << absent << "";
        // The overview ignores the site's pictures even when they are there: ds and is are both
        // set, yet fb is expected.
        QTest::newRow("overview: film backdrop") << false << QStringList{"ds", "dp"}
                                                 << QStringList{"is", "ip"} << film << "fb";
        QTest::newRow("overview: poster when no backdrop")
            << false << absent << absent << QStringList{"", "fp"} << "fp";
        QTest::newRow("overview: empty images give empty")
            << false << absent << absent << QStringList{"", ""} << "";
        QTest::newRow("site: detail slide first") << true << QStringList{"ds", "dp"}
                                                  << QStringList{"is", "ip"} << film << "ds";
        QTest::newRow("site: detail picture without slide")
            << true << QStringList{"", "dp"} << QStringList{"is", "ip"} << film << "dp";
        QTest::newRow("site: candidate slide while detail loads")
            << true << absent << QStringList{"is", "ip"} << film << "is";
        // The detail has loaded but has no pictures, so the choice goes on to the candidate; its
        // slide is empty too, which leaves ip.
        QTest::newRow("site: candidate picture") << true << QStringList{"", ""}
                                                 << QStringList{"", "ip"} << film << "ip";
        QTest::newRow("site: nothing on the site side falls back to the film")
            << true << QStringList{"", ""} << QStringList{"", ""} << film << "fb";
        QTest::newRow("site: nothing chosen, film poster")
            << true << absent << absent << QStringList{"", "fp"} << "fp";
        // The test is for an empty text, without trimming, so a slide of one space beats dp and
        // the film's pictures.
        QTest::newRow("site: blank address counts as present")
            << true << QStringList{" ", "dp"} << absent << film << " ";
        QTest::newRow("site: candidate only, no title")
            << true << absent << QStringList{"", "ip"} << absent << "ip";
    }
    void activeBackdropURL()
    {
        QFETCH(bool, siteSelected);
        QFETCH(QStringList, detailPics);
        QFETCH(QStringList, itemPics);
        QFETCH(QStringList, filmPics);
        QFETCH(QString, expected);

        std::optional<VodDetailData> vodDetail;
        if (detailPics != QStringList{"-"}) {
            vodDetail.emplace();
            // Lists other than the absent mark need two entries, slide or backdrop first, because
            // both indexes are read without a check.
            vodDetail->picSlide = detailPics[0];
            vodDetail->pic = detailPics[1];
        }
        std::optional<VodDramaItem> item;
        if (itemPics != QStringList{"-"}) {
            item.emplace();
            item->picSlide = itemPics[0];
            item->pic = itemPics[1];
        }
        std::optional<FilmDetailData> detail;
        if (filmPics != QStringList{"-"}) {
            detail.emplace();
            detail->film.backdrop = filmPics[0];
            detail->film.poster = filmPics[1];
        }
        QCOMPARE(quorlin::detail::activeBackdropURL(siteSelected, vodDetail, item, detail), expected);
    }

    // The poster is preferred and the backdrop stands in when it is empty. A blank poster is not
    // empty, so it wins over "b".
    void posterFrame()
    {
        FilmCard f;
        f.backdrop = QStringLiteral("b");
        QCOMPARE(posterOrBackdrop(f), QStringLiteral("b"));
        f.poster = QStringLiteral(" ");
        QCOMPARE(posterOrBackdrop(f), QStringLiteral(" "));
    }

    void factLine_data()
    {
        QTest::addColumn<FilmCard>("film");
        QTest::addColumn<QString>("expected");
        // The rating is trimmed to 8.5, the fourth genre is cut, and the empty duration adds
        // neither a part nor a separator.
        QTest::newRow("four parts, no duration, no trailing separator")
            << film(" 8.5 ", "2024", {"剧情", "悬疑", "犯罪", "动作"}, "中国大陆", "")
            << (QStringLiteral("★ 8.5") + dot + "2024" + dot + "剧情 / 悬疑 / 犯罪" + dot + "中国大陆");
        // Zero is judged by value and not by spelling: "0.0" here and "0" in the next row both
        // drop the rating.
        QTest::newRow("zero rating and nothing else: no line")
            << film("0.0", "", {}, "", "") << "";
        QTest::newRow("rating 0 gives no part") << film("0", "1999", {}, "", "") << "1999";
        // Whether the genres make a part is decided on the joined text. Two empty genres join to "
        // / ", which is not empty and stays; a single one joins to an empty text and goes.
        QTest::newRow("two empty genres still make a part")
            << film("", "", {"", ""}, "", "") << " / ";
        QTest::newRow("one empty genre makes none") << film("", "", {""}, "美国", "") << "美国";
        QTest::newRow("duration last") << film("9", "", {}, "", "120分钟")
                                       << (QStringLiteral("★ 9") + dot + "120分钟");
        // Unlike the rating, the year is not trimmed, so one space is a part of its own.
        QTest::newRow("blank texts are present") << film("", " ", {}, "", "")
                                                 << " ";
    }
    void factLine()
    {
        // This local takes the name of the film() helper and hides it for the rest of the slot.
        QFETCH(FilmCard, film);
        QFETCH(QString, expected);
        QCOMPARE(quorlin::detail::factLine(film), expected);
    }

    void peopleLines()
    {
        // An empty list gives no line at all, not a label with nothing after it.
        QCOMPARE(directorsLine({}), QString());
        QCOMPARE(actorsLine({}), QString());
        // Nine directors are all shown; the limit of eight names applies to the actors, where 壬
        // and 癸 are cut from the ten given below.
        QCOMPARE(directorsLine({"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}),
                 QStringLiteral("导演：甲、乙、丙、丁、戊、己、庚、辛、壬"));
        QCOMPARE(actorsLine({"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"}),
                 QStringLiteral("主演：甲、乙、丙、丁、戊、己、庚、辛"));
        QCOMPARE(actorsLine({"A"}), QStringLiteral("主演：A"));
        // The list decides, not its text: one empty name still makes a line, which is then the
        // bare label.
        QCOMPARE(directorsLine({""}), QStringLiteral("导演："));
    }

    // Three labels in order of precedence: matching while a search runs, resume when the history
    // is past 5 seconds, otherwise plain play. Resume shows the stored episode label or, if that
    // is empty, the episode index plus one.
    void playButtonLabel_data()
    {
        QTest::addColumn<bool>("quickPlaying");
        QTest::addColumn<bool>("hasHistory");
        QTest::addColumn<double>("progress");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("no history") << false << false << 0.0 << qint64(0) << "" << "立即播放";
        // The limit itself does not count as watched: 5.0 still gives the plain label, while 5.1
        // in the next row resumes.
        QTest::newRow("exactly 5 s") << false << true << 5.0 << qint64(2) << "" << "立即播放";
        QTest::newRow("5.1 s, episode index 2, no label")
            << false << true << 5.1 << qint64(2) << "" << "继续播放 · 第3集";
        // The label is not trimmed, so its leading space follows the separator's own and the
        // expected text has two spaces in a row.
        QTest::newRow("stored label unchanged") << false << true << 60.0 << qint64(2)
                                                << " 第三集 " << "继续播放 ·  第三集 ";
        // Comparisons with NaN are false, so "progress > 5" is not met. The opposite form, "not
        // progress <= 5", would let it through and offer to resume.
        QTest::newRow("progress not a number") << false << true << nan << qint64(0) << ""
                                               << "立即播放";
        QTest::newRow("infinite progress is past 5 s") << false << true << inf << qint64(0) << ""
                                                       << "继续播放 · 第1集";
        // The largest qint64 is 9223372036854775807, and adding one to it overflows the signed
        // type, which is undefined behaviour. The number shown must therefore be worked out in a
        // wider or unsigned type.
        QTest::newRow("largest episode index does not wrap")
            << false << true << 10.0 << std::numeric_limits<qint64>::max() << ""
            << "继续播放 · 第9223372036854775808集";
        // The index is not clamped: -1 plus one gives episode 0.
        QTest::newRow("negative index") << false << true << 10.0 << qint64(-1) << ""
                                        << "继续播放 · 第0集";
        QTest::newRow("matching wins over resume") << true << true << 100.0 << qint64(0) << "x"
                                                   << "正在匹配片源…";
        QTest::newRow("matching without history") << true << false << 0.0 << qint64(0) << ""
                                                  << "正在匹配片源…";
    }
    void playButtonLabel()
    {
        QFETCH(bool, quickPlaying);
        QFETCH(bool, hasHistory);
        QFETCH(double, progress);
        QFETCH(qint64, episode);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // Without history the optional stays unset, so the row's progress, episode and label are
        // never passed on.
        std::optional<WatchHistoryItem> history;
        if (hasHistory) {
            history.emplace();
            history->progress = progress;
            history->episode = episode;
            history->episodeLabel = label;
        }
        QCOMPARE(quorlin::detail::playButtonLabel(quickPlaying, history), expected);
    }
};

// Runs on a QCoreApplication, so these tests need no display; a rule that needs fonts, images or
// windows cannot be tested here.
QTEST_GUILESS_MAIN(TestDetailFormat)
#include "tst_detail_format.moc"
