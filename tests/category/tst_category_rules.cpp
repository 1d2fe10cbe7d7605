/*
 * Checks the rules behind the channel screen as plain function calls, with no window or server:
 * cleaning filter texts, building menus and their titles, appending pages of cards and deciding
 * when to ask for another page. Most checks come as a pair, a _data slot that adds named rows and
 * a slot of the same name that runs once for each row. Small helpers turn short strings into cards
 * and sort options, and cards back into strings, so a row can state input and result as plain
 * text. Every test builds its own input, so no state passes from one row or test to the next.
 */
#include "CategoryRules.h"

#include <QtTest>

using namespace quorlin::category;

namespace {

// A card named by its list identity: "id:N" gives a catalogue id, "douban:title" a card
// without one.
FilmCard card(const QString &identity, const QString &title = {})
{
    FilmCard c;
    // The three characters of the prefix are cut off, so "id:42" gives the id 42. The rest has to
    // be a number, as toLongLong returns 0 for other text.
    if (identity.startsWith(QLatin1String("id:"))) {
        c.id = identity.mid(3).toLongLong();
        // Without a title the identity stands in, so cards made from different ids also have
        // different titles.
        c.title = title.isEmpty() ? identity : title;
    } else {
        // Only the first colon splits, so a title may itself hold colons, and ":甲" gives an empty
        // douban id with the title "甲". The title argument plays no part here, because the
        // identity already carries one.
        const qsizetype colon = identity.indexOf(QLatin1Char(':'));
        c.doubanId = identity.left(colon);
        c.title = identity.mid(colon + 1);
    }
    return c;
}

QList<FilmCard> cards(const QStringList &identities)
{
    QList<FilmCard> list;
    for (const QString &i : identities)
        list << card(i);
    return list;
}

// Reads the cards back through stableId(), which has to give the same text that card() parsed;
// that is what lets a grid be compared with the strings of a row.
QStringList ids(const QList<FilmCard> &films)
{
    QStringList list;
    for (const FilmCard &f : films)
        list << f.stableId();
    return list;
}

// Labels and values go in exactly as written, blanks included, because the sort tests check that
// kept entries come back untrimmed.
QList<SortOption> sorts(const QList<QPair<QString, QString>> &labelValue)
{
    QList<SortOption> list;
    for (const auto &[label, value] : labelValue)
        list << SortOption{label, value};
    return list;
}

using Pairs = QList<QPair<QString, QString>>;

} // namespace

// Qt Test finds the tests through the meta-object, so they have to be private slots, and the
// generated .moc is included at the end because the class lives in a source file. A slot ending in
// _data only fills the table of its partner.
class TestCategoryRules : public QObject
{
    Q_OBJECT
private slots:
    void cleanFilterOptions_data()
    {
        // QFETCH looks a column up by this name and type at run time, so a rename here has to be
        // made in the test slot too.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("excluding");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << QStringList{} << genreExclusions() << QStringList{};
        // The first text trims to "爱情" and is kept, "全部" is excluded, the second "爱情" is a repeat
        // and the empty text is dropped, which leaves one entry.
        QTest::newRow("padded, excluded, repeated and empty fold to one")
            << QStringList{"  爱情 ", "全部", "爱情", ""} << genreExclusions() << QStringList{"爱情"};
        QTest::newRow("order of first sight kept")
            << QStringList{"b", "a", "b ", "c", "a"} << QStringList{} << QStringList{"b", "a", "c"};
        QTest::newRow("exclusion compared after trimming")
            << QStringList{"\t全部类型\n", " 全部分类", "喜剧"} << genreExclusions()
            << QStringList{"喜剧"};
        // U+3000 counts as white space when trimming, and a text of line breaks alone trims to
        // nothing and is dropped.
        QTest::newRow("ideographic space and line breaks trimmed")
            << QStringList{"\u3000美国\u3000", "\r\n"} << regionExclusions() << QStringList{"美国"};
        QTest::newRow("inner blanks are kept")
            << QStringList{"中国 大陆", "中国大陆"} << regionExclusions()
            << QStringList{"中国 大陆", "中国大陆"};
        // "全部2020" merely starts like an excluded text, so matching by prefix would lose it.
        QTest::newRow("exclusions are whole texts")
            << QStringList{"全部年份", "全部2020", "2020"} << yearExclusions()
            << QStringList{"全部2020", "2020"};
        QTest::newRow("letter case counts") << QStringList{"Drama", "drama"} << QStringList{}
                                            << QStringList{"Drama", "drama"};
        // Canonically equal texts are one text (composed é and e + combining acute).
        QTest::newRow("canonical forms are one text")
            << QStringList{"caf\u00e9", "cafe\u0301"} << QStringList{} << QStringList{"caf\u00e9"};
        QTest::newRow("one list's exclusions do not apply to another")
            << QStringList{"全部地区", "全部年份"} << yearExclusions() << QStringList{"全部地区"};
    }
    void cleanFilterOptions()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, excluding);
        QFETCH(QStringList, expected);
        // The full name is needed: inside this class the bare name finds the slot called
        // cleanFilterOptions and the lookup stops there.
        QCOMPARE(quorlin::category::cleanFilterOptions(texts, excluding), expected);
    }

    // The sidebar is built from the channel's sub-category titles, tested for emptiness before
    // they are cleaned; the presets' genres only stand in when no title is left.
    void genreList_data()
    {
        QTest::addColumn<QStringList>("subTitles");
        QTest::addColumn<QStringList>("presetGenres");
        QTest::addColumn<QStringList>("expected");
        // "全部" is among the presets so that the rows falling back on them also show that presets
        // are cleaned: three go in, two come out.
        const QStringList presets{"动作", "全部", "喜剧"};
        QTest::newRow("sub-categories win over presets")
            << QStringList{"全部类型", "悬疑", "科幻"} << presets << QStringList{"悬疑", "科幻"};
        QTest::newRow("no sub-categories: presets")
            << QStringList{} << presets << QStringList{"动作", "喜剧"};
        QTest::newRow("titles all empty: presets")
            << QStringList{"", ""} << presets << QStringList{"动作", "喜剧"};
        // A blank is not empty, so these titles count as present and rule the presets out;
        // cleaning then removes both. With "" instead, as in the row before, the presets are used.
        QTest::newRow("titles all blank: nothing, presets unused")
            << QStringList{" ", "\n"} << presets << QStringList{};
        QTest::newRow("empty titles among real ones are skipped")
            << QStringList{"", "剧情", ""} << presets << QStringList{"剧情"};
        QTest::newRow("padded preset, all, same unpadded, empty")
            << QStringList{} << QStringList{"  爱情  ", "全部", "爱情", ""} << QStringList{"爱情"};
        QTest::newRow("every exclusion") << QStringList{"全部", "全部类型", "全部分类"} << presets
                                         << QStringList{};
        QTest::newRow("nothing anywhere") << QStringList{} << QStringList{} << QStringList{};
    }
    void genreList()
    {
        QFETCH(QStringList, subTitles);
        QFETCH(QStringList, presetGenres);
        QFETCH(QStringList, expected);
        QList<TvSubCategory> subs;
        for (const QString &t : subTitles) {
            TvSubCategory s;
            s.title = t;
            // The key differs from the title, so a list built from keys by mistake would not
            // match.
            s.key = QStringLiteral("k-") + t;
            subs << s;
        }
        FilterPresets filters;
        filters.genres = presetGenres;
        QCOMPARE(quorlin::category::genreList(subs, filters), expected);
    }

    // The same texts serve as years and as regions, so each row shows where the two lists differ:
    // the year list starts with an empty text for its all entry, the region list has no such
    // entry.
    void yearAndRegionOptions_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("years");
        QTest::addColumn<QStringList>("regions");
        QTest::newRow("none: years keep the all entry")
            << QStringList{} << QStringList{""} << QStringList{};
        // Each list drops only its own all texts, so "全部地区" survives among the years and "全部年份"
        // among the regions.
        QTest::newRow("server's all entries dropped")
            << QStringList{"全部", "全部年份", "全部地区", "2024"} << QStringList{"", "全部地区", "2024"}
            << QStringList{"全部年份", "2024"};
        QTest::newRow("trimmed and folded")
            << QStringList{" 2023", "2023 ", "2022"} << QStringList{"", "2023", "2022"}
            << QStringList{"2023", "2022"};
        QTest::newRow("an empty text is never a second all entry")
            << QStringList{"", " "} << QStringList{""} << QStringList{};
    }
    void yearAndRegionOptions()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, years);
        QFETCH(QStringList, regions);
        FilterPresets filters;
        filters.years = given;
        filters.regions = given;
        QCOMPARE(yearOptions(filters), years);
        QCOMPARE(regionOptions(filters), regions);
    }

    void sortOptions_data()
    {
        QTest::addColumn<Pairs>("given");
        QTest::addColumn<Pairs>("expected");
        QTest::newRow("none") << Pairs{} << Pairs{};
        // The label is trimmed before it is compared with the default names, so the padded one
        // goes too, whatever its value.
        QTest::newRow("defaults never offered")
            << Pairs{{"默认", "time"}, {" 默认排序 ", "hot"}, {"评分", "score"}}
            << Pairs{{"评分", "score"}};
        // Values are compared trimmed but handed on as sent: " time" and "time " are both "time",
        // so the second entry goes and the first keeps its blanks.
        QTest::newRow("first of each trimmed value, untouched")
            << Pairs{{" 最新 ", " time"}, {"更新", "time "}, {"最热", "hot"}}
            << Pairs{{" 最新 ", " time"}, {"最热", "hot"}};
        QTest::newRow("blank values dropped")
            << Pairs{{"无值", ""}, {"空白", " \t"}, {"评分", "score"}} << Pairs{{"评分", "score"}};
        // A default entry does not claim its value: a later entry with it is still offered.
        QTest::newRow("default label does not reserve its value")
            << Pairs{{"默认", "hot"}, {"最热", "hot"}} << Pairs{{"最热", "hot"}};
        // An entry needs a value but not a label, so the one with the empty label stays.
        QTest::newRow("labels only compared whole")
            << Pairs{{"默认顺序", "seq"}, {"", "blank-label"}}
            << Pairs{{"默认顺序", "seq"}, {"", "blank-label"}};
    }
    void sortOptions()
    {
        QFETCH(Pairs, given);
        QFETCH(Pairs, expected);
        QCOMPARE(quorlin::category::sortOptions(sorts(given)), sorts(expected));
    }

    // A menu's title: its name while nothing is chosen, else the label of the first entry with
    // the chosen value.
    void menuTitle_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default order") << "sort" << "" << "排序";
        QTest::newRow("chosen value") << "sort" << "score" << "评分";
        QTest::newRow("first entry of a value") << "sort" << " time" << " 最新 ";
        QTest::newRow("value not offered") << "sort" << "gone" << "排序";
        // Values are matched as sent, not trimmed.
        QTest::newRow("trimmed form of an untrimmed value") << "sort" << "time" << "排序";
        // Only the "默认" entry has the value "hot", and that entry is not offered, so the title
        // falls back to the menu's name.
        QTest::newRow("value of a default entry") << "sort" << "hot" << "排序";
        QTest::newRow("no year") << "year" << "" << "年份";
        QTest::newRow("a year") << "year" << "2024" << "2024";
    }
    void menuTitle()
    {
        QFETCH(QString, menu);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        FilterPresets presets;
        // The year menu holds " 2024 " trimmed, which is why the choice "2024" finds it; sort
        // values keep their blanks.
        presets.years = {"2025", " 2024 "};
        presets.sorts = sorts({{"默认", "hot"}, {" 最新 ", " time"}, {"评分", "score"}, {"最新二", " time"}});
        ChannelFilter filter;
        filter.name = menu == "sort" ? QStringLiteral("排序") : QStringLiteral("年份");
        filter.options = menu == "sort" ? sortMenu(presets) : yearMenu(presets);
        filter.selected = selected;
        QCOMPARE(filter.title(), expected);
        // A filter is active as soon as something is chosen, even a value the menu does not have:
        // "gone" leaves the title "排序" but still counts as active.
        QCOMPARE(filter.active(), !selected.isEmpty());
    }

    // Each menu starts with the entry that filters nothing; the others carry the value sent.
    void menuEntries()
    {
        FilterPresets presets;
        presets.years = {"全部年份", "2025"};
        presets.regions = {"全部", " 日本 "};
        // The given default entry is replaced by one with an empty value, so "hot" does not reach
        // the menu, while " score" keeps its blank.
        presets.sorts = sorts({{"默认排序", "hot"}, {"评分", " score"}});
        QCOMPARE(yearMenu(presets), (QList<FilterOption>{{"全部", ""}, {"2025", "2025"}}));
        QCOMPARE(regionMenu(presets), (QList<FilterOption>{{"全部", ""}, {"日本", "日本"}}));
        QCOMPARE(sortMenu(presets), (QList<FilterOption>{{"默认排序", ""}, {"评分", " score"}}));
        ChannelFilter filter;
        filter.options = sortMenu(presets);
        QCOMPARE(filter.entries(), (QStringList{"默认排序", "评分"}));
    }

    void headerTexts()
    {
        QCOMPARE(countText(0), QString());
        // A count below zero gives no text, just like zero.
        QCOMPARE(countText(-3), QString());
        QCOMPARE(countText(1), QStringLiteral("1 部"));
        QCOMPARE(countText(120), QStringLiteral("120 部"));
        // This is 2^53 + 1, which a double cannot hold; a count passed through one would end in 2.
        QCOMPARE(countText(9007199254740993LL), QStringLiteral("9007199254740993 部"));
        QCOMPARE(entryTitle({}), QStringLiteral("全部"));
        QCOMPARE(entryTitle(QStringLiteral("美国")), QStringLiteral("美国"));
    }

    void appendPage_data()
    {
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new page appended in order")
            << QStringList{"id:1", "id:2"} << QStringList{"id:4", "id:3"}
            << QStringList{"id:1", "id:2", "id:4", "id:3"};
        // Cards 2 and 3 are already in the grid, so only 4 and 5 are added, in page order, and the
        // returned count is 5 - 3 = 2.
        QTest::newRow("two cards already shown are skipped")
            << QStringList{"id:1", "id:2", "id:3"} << QStringList{"id:2", "id:4", "id:3", "id:5"}
            << QStringList{"id:1", "id:2", "id:3", "id:4", "id:5"};
        QTest::newRow("a new card twice in the page appended once")
            << QStringList{"id:1"} << QStringList{"id:6", "id:7", "id:6"}
            << QStringList{"id:1", "id:6", "id:7"};
        // The douban id and the title count together: "d1:乙" is new beside "d1:甲". An empty douban
        // id still makes an identity, so the second ":甲" is a repeat.
        QTest::newRow("cards without an id by douban id and title")
            << QStringList{"d1:甲"} << QStringList{"d1:甲", "d1:乙", ":甲", ":甲"}
            << QStringList{"d1:甲", "d1:乙", ":甲"};
        QTest::newRow("page of repeats only") << QStringList{"id:1"} << QStringList{"id:1", "id:1"}
                                              << QStringList{"id:1"};
        QTest::newRow("into an empty grid") << QStringList{} << QStringList{"id:9", "id:9"}
                                            << QStringList{"id:9"};
    }
    void appendPage()
    {
        QFETCH(QStringList, grid);
        QFETCH(QStringList, page);
        QFETCH(QStringList, expected);
        QList<FilmCard> films = cards(grid);
        // The grid is changed in place, and the return value is the number of cards really added,
        // 0 for a page of repeats.
        const qsizetype added = quorlin::category::appendPage(films, cards(page));
        QCOMPARE(ids(films), expected);
        QCOMPARE(added, expected.size() - grid.size());
    }

    // The first of two cards with one identity is the one kept, with all its fields.
    void appendPageKeepsTheFirstCopy()
    {
        // The copies share an id but not a title, since comparing identities alone could not tell
        // which copy was kept.
        QList<FilmCard> films{card("id:1", "一")};
        quorlin::category::appendPage(films, {card("id:1", "重复"), card("id:2", "二"),
                                              card("id:2", "二号")});
        QCOMPARE(films.size(), 2);
        QCOMPARE(films[0].title, QStringLiteral("一"));
        QCOMPARE(films[1].title, QStringLiteral("二"));
    }

    void shouldLoadMore_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("totalPages");
        QTest::addColumn<bool>("loadingMore");
        QTest::addColumn<bool>("resetInFlight");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("expected");
        // The one row that expects true; each row after it breaks one of its conditions.
        QTest::newRow("last card, pages left") << "id:3" << qint64(1) << qint64(3) << false << false
                                               << false << true;
        QTest::newRow("a card before the last") << "id:2" << qint64(1) << qint64(3) << false
                                                << false << false << false;
        QTest::newRow("last page received") << "id:3" << qint64(3) << qint64(3) << false << false
                                            << false << false;
        // Page 5 of 4 has to be compared by size: a test for the two being unequal would go on
        // loading.
        QTest::newRow("server's page past its count") << "id:3" << qint64(5) << qint64(4) << false
                                                      << false << false << false;
        QTest::newRow("next page already loading") << "id:3" << qint64(1) << qint64(3) << true
                                                   << false << false << false;
        QTest::newRow("grid being reloaded") << "id:3" << qint64(1) << qint64(3) << false << true
                                             << false << false;
        QTest::newRow("paging stopped") << "id:3" << qint64(1) << qint64(3) << false << false
                                        << true << false;
        QTest::newRow("unknown card") << "id:99" << qint64(1) << qint64(3) << false << false
                                      << false << false;
    }
    void shouldLoadMore()
    {
        QFETCH(QString, shown);
        QFETCH(qint64, page);
        QFETCH(qint64, totalPages);
        QFETCH(bool, loadingMore);
        QFETCH(bool, resetInFlight);
        QFETCH(bool, stopped);
        QFETCH(bool, expected);
        const QList<FilmCard> films = cards({"id:1", "id:2", "id:3"});
        // Paging is filled by position, so the values have to follow the order of its fields.
        QCOMPARE(quorlin::category::shouldLoadMore(
                     shown, films, Paging{page, totalPages, loadingMore, resetInFlight, stopped}),
                 expected);
    }

    void emptyGridNeverLoadsMore()
    {
        // Page 1 of 9 leaves pages to load, but an empty grid has no last card that could have
        // been shown.
        QVERIFY(!quorlin::category::shouldLoadMore(QStringLiteral(":"), {}, Paging{1, 9}));
    }
};

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestCategoryRules)
#include "tst_category_rules.moc"
