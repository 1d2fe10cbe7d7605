/*
 * Checks the pure functions behind the search screen with plain values, without a window, server
 * or stored settings. The first part covers decisions: which content and view to show, whether a
 * tab chip starts a search, and when the clear button and progress appear. The label texts follow,
 * and the last part fills a list of per-site groups the way a cross-site search does, with one
 * loading group per site and then answers applied by site key. Most decision tests are tables
 * whose rows pin the priority between conditions that hold together.
 */
#include "MacVodSourceGroup.h"
#include "SearchFormat.h"

#include <QtTest>

using namespace quorlin::search;

// The test tables store these types in their columns, which works through Qt's meta-type system.
Q_DECLARE_METATYPE(MacSearchTab::Tab)
Q_DECLARE_METATYPE(quorlin::search::Content)
Q_DECLARE_METATYPE(quorlin::search::SiteView)
Q_DECLARE_METATYPE(quorlin::search::AllView)

namespace {

VodSourceInfo site(const QString &key, const QString &name = {})
{
    VodSourceInfo s;
    s.key = key;
    s.name = name;
    return s;
}

// Ids run upwards from firstId, so items(2, 30) holds 30 and 31. Giving each answer its own range
// lets a test tell which answer filled a group.
QList<VodDramaItem> items(int n, qint64 firstId)
{
    QList<VodDramaItem> out;
    for (int i = 0; i < n; ++i) {
        VodDramaItem item;
        item.id = firstId + i;
        item.name = QStringLiteral("剧%1").arg(firstId + i);
        out << item;
    }
    return out;
}

// "é" composed and decomposed: canonically equivalent, different code units.
const QString composed = QStringLiteral("caf\u00E9");
const QString decomposed = QStringLiteral("cafe\u0301");

} // namespace

// The search screen's decisions and texts over plain values, and the per-site groups of a
// cross-site search.
class TestSearchRules : public QObject
{
    Q_OBJECT
private slots:
    void content_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<MacSearchTab::Tab>("tab");
        QTest::addColumn<Content>("expected");
        QTest::newRow("empty, site tab") << "" << MacSearchTab::Site << Content::EmptyQuery;
        QTest::newRow("empty, all tab") << "" << MacSearchTab::AllResources << Content::EmptyQuery;
        QTest::newRow("spaces only") << "   " << MacSearchTab::Site << Content::EmptyQuery;
        QTest::newRow("tabs and line breaks") << "\t\n\r\n" << MacSearchTab::AllResources << Content::EmptyQuery;
        // The ideographic space and the no-break space both count as blanks, so a query of just
        // these two is empty.
        QTest::newRow("ideographic space") << "\u3000\u00A0" << MacSearchTab::Site << Content::EmptyQuery;
        // U+200B is a format character and not white space in Unicode, so trimming leaves it and
        // the query counts as a word.
        QTest::newRow("zero-width space is text") << "\u200B" << MacSearchTab::Site << Content::SiteResults;
        QTest::newRow("word with blanks, site") << " 长夜 " << MacSearchTab::Site << Content::SiteResults;
        QTest::newRow("word, all") << "长夜" << MacSearchTab::AllResources << Content::AllResources;
    }
    void content()
    {
        QFETCH(QString, query);
        QFETCH(MacSearchTab::Tab, tab);
        QFETCH(Content, expected);
        QCOMPARE(contentFor(query, tab), expected);
    }

    void trimmedQueryKeepsInnerBlanks()
    {
        // Blanks are cut at both ends only: the ideographic space, the space and the line break
        // go, while the one between the two characters stays.
        QCOMPARE(trimmedQuery(QStringLiteral("\u3000 长 夜\n")), QStringLiteral("长 夜"));
        QCOMPARE(trimmedQuery(QStringLiteral("\u200Bx")), QStringLiteral("\u200Bx"));
    }

    // Which view of a tab shows: the first case that holds wins.
    void siteViewOrder_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("results");
        QTest::addColumn<SiteView>("expected");
        // With all three flags set, loading wins, so a repeated search covers the results and the
        // error of the one before.
        QTest::newRow("loading hides old results and error") << true << true << true << SiteView::Loading;
        QTest::newRow("error hides old results") << false << true << true << SiteView::Error;
        QTest::newRow("results") << false << false << true << SiteView::Results;
        // The flags cannot tell a search without hits from no search at all, so a typed word that
        // was never submitted gives this view too.
        QTest::newRow("nothing yet: not found") << false << false << false << SiteView::NotFound;
    }
    void siteViewOrder()
    {
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(bool, results);
        QFETCH(SiteView, expected);
        QCOMPARE(siteView(loading, error, results), expected);
    }

    void allViewOrder_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("anyItems");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<AllView>("expected");
        // The order differs from the site tab: with all three flags set the error wins here, where
        // the site tab would show loading.
        QTest::newRow("error hides earlier groups") << true << true << true << AllView::Error;
        // Rows also rank above loading, which lets the fast sites' results show while slower ones
        // are still being asked.
        QTest::newRow("first rows show while others load") << false << true << true << AllView::Groups;
        QTest::newRow("finished with rows") << false << true << false << AllView::Groups;
        QTest::newRow("loading, nothing yet") << false << false << true << AllView::Loading;
        QTest::newRow("finished without items") << false << false << false << AllView::NoMatch;
    }
    void allViewOrder()
    {
        QFETCH(bool, error);
        QFETCH(bool, anyItems);
        QFETCH(bool, loading);
        QFETCH(AllView, expected);
        QCOMPARE(allView(error, anyItems, loading), expected);
    }

    void chipSearches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("searches");
        QTest::newRow("blank query never") << "" << "" << false;
        QTest::newRow("first time") << "长夜" << "" << true;
        QTest::newRow("same keyword") << "长夜" << "长夜" << false;
        QTest::newRow("other keyword") << "长夜" << "白昼" << true;
        // Case is significant here, so typing Dune after a search for dune searches again.
        QTest::newRow("case counts") << "Dune" << "dune" << true;
        // The two strings have four and five code units, and a plain QString comparison would call
        // them different and repeat the search.
        QTest::newRow("canonically equal") << composed << decomposed << false;
    }
    void chipSearches()
    {
        QFETCH(QString, query);
        QFETCH(QString, last);
        QFETCH(bool, searches);
        // The full name is needed because the test function of the same name hides the namespace's
        // function inside this class.
        QCOMPARE(quorlin::search::chipSearches(query, last), searches);
    }

    // The button looks at the raw text: a single space shows it, although the same query counts as
    // empty for the content.
    void clearButtonFollowsUntrimmedField()
    {
        QVERIFY(!showsClearButton(QString()));
        QVERIFY(showsClearButton(QStringLiteral(" ")));
        QVERIFY(showsClearButton(QStringLiteral("长夜")));
    }

    // The label functions already run while the table is built, so the test function only compares
    // two finished strings.
    void labels_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("site chip, no total") << siteChipLabel(0) << "站内搜索";
        // Zero and negative totals both drop the brackets instead of showing a number.
        QTest::newRow("site chip, negative total") << siteChipLabel(-3) << "站内搜索";
        QTest::newRow("site chip, one") << siteChipLabel(1) << "站内搜索 (1)";
        // This is 2 to the power of 33. Cut to 32 bits it would become 0 and the label would lose
        // its number, so the row fails if the total is narrowed on the way.
        QTest::newRow("site chip, 64-bit total") << siteChipLabel(8589934592LL) << "站内搜索 (8589934592)";
        QTest::newRow("all chip, none") << allChipLabel(0) << "全部资源";
        QTest::newRow("all chip, five") << allChipLabel(5) << "全部资源 (5)";
        QTest::newRow("progress start") << progressText(0, 3) << "正在检索资源站 0/3…";
        // The numbers are printed as given, without limiting the first to the second.
        QTest::newRow("progress past total") << progressText(4, 3) << "正在检索资源站 4/3…";
        // The message quotes the untrimmed field, blanks included, although the search itself uses
        // the trimmed word.
        QTest::newRow("not found quotes field as typed") << siteNotFoundText(QStringLiteral(" 长夜 "))
                                                         << "站内未找到「 长夜 」相关影片";
        QTest::newRow("no match quotes field as typed") << allNoMatchText(QStringLiteral("长夜 "))
                                                        << "全部资源站均未匹配到「长夜 」";
        QTest::newRow("group named") << groupTitle(site("ff", QStringLiteral("非凡资源")), 12) << "非凡资源 (12)";
        QTest::newRow("group without name") << groupTitle(site("ff"), 3) << "ff (3)";
        // Only an empty name falls back to the key. A name of one space is kept, which gives two
        // spaces before the bracket.
        QTest::newRow("group name of a space is a name") << groupTitle(site("ff", " "), 1) << "  (1)";
        QTest::newRow("no sites") << noSitesText() << "当前站点暂未配置可用资源站";
    }
    void labels()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void progressShowsOnlyOnAllTabWhileSitesAreAsked_data()
    {
        QTest::addColumn<MacSearchTab::Tab>("tab");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("shows");
        QTest::newRow("all tab, asking 3") << MacSearchTab::AllResources << true << 3 << true;
        // A total of 0 means the site list has not arrived yet, so there is nothing to count and
        // the progress stays hidden even though the search is loading.
        QTest::newRow("all tab, listing first time") << MacSearchTab::AllResources << true << 0 << false;
        QTest::newRow("all tab, done") << MacSearchTab::AllResources << false << 3 << false;
        QTest::newRow("site tab") << MacSearchTab::Site << true << 3 << false;
    }
    void progressShowsOnlyOnAllTabWhileSitesAreAsked()
    {
        QFETCH(MacSearchTab::Tab, tab);
        QFETCH(bool, loading);
        QFETCH(int, total);
        QFETCH(bool, shows);
        QCOMPARE(showsProgress(tab, loading, total), shows);
    }

    // ---- groups -------------------------------------------------------------------------

    void groupsKeepTheServersOrderOfSites()
    {
        // A repeated key and an empty key each get a group of their own: four sites give four
        // groups, neither sorted nor merged.
        const auto groups = loadingGroups({site("b"), site("a"), site("b"), site("")});
        QCOMPARE(groups.size(), 4);
        const QStringList keys{groups[0].id(), groups[1].id(), groups[2].id(), groups[3].id()};
        QCOMPARE(keys, (QStringList{"b", "a", "b", ""}));
        for (const auto &g : groups) {
            QVERIFY(g.loading);
            QVERIFY(g.items.isEmpty());
            QVERIFY(!g.error);
        }
        QCOMPARE(allItemsCount(groups), 0);
        // Groups without items are left out of the shown rows, so a search that has just started
        // shows none.
        QVERIFY(shownGroupIndexes(groups).isEmpty());
        QCOMPARE(allItemsCount({}), 0);
    }

    void answersFillGroupsInAnyOrder()
    {
        auto groups = loadingGroups({site("a"), site("b"), site("c")});
        QVERIFY(applySiteAnswer(groups, "c", items(2, 30)));
        // The result holds positions in the full list, not a count of visible rows: the third site
        // alone gives 2.
        QCOMPARE(shownGroupIndexes(groups), (QList<int>{2}));
        // An empty answer is still applied and ends the group's loading, but the group stays out
        // of the shown rows.
        QVERIFY(applySiteAnswer(groups, "b", {}));
        QVERIFY(!groups[1].loading);
        QVERIFY(applySiteAnswer(groups, "a", items(3, 10)));
        // The shown rows follow the sites' order, 0 then 2, although c answered before a.
        QCOMPARE(shownGroupIndexes(groups), (QList<int>{0, 2}));
        QCOMPARE(allItemsCount(groups), 5);
        QCOMPARE(groups[0].items.first().id, 10);
    }

    void twoSitesWithOneKeyFillTheFirstGroup()
    {
        auto groups = loadingGroups({site("dup", "一"), site("x"), site("dup", "二")});
        // An answer carries only a key, and the first group with that key takes it. Two answers of
        // 3 and 1 items therefore leave 1 item in total, not 4.
        QVERIFY(applySiteAnswer(groups, "dup", items(3, 1)));
        QVERIFY(applySiteAnswer(groups, "dup", items(1, 50)));
        QCOMPARE(groups[0].items, items(1, 50)); // the later answer replaces the earlier
        QVERIFY(!groups[0].loading);
        // The second group with the key never receives an answer, so its loading flag stays set
        // after both sites have replied. The flags alone cannot tell when a search is over.
        QVERIFY(groups[2].loading);
        QVERIFY(groups[2].items.isEmpty());
        QCOMPARE(shownGroupIndexes(groups), (QList<int>{0}));
        QCOMPARE(allItemsCount(groups), 1);
    }

    void keysMatchByTextEquality()
    {
        auto groups = loadingGroups({site("Ab"), site(composed)});
        // Site keys are case-sensitive, but composed and decomposed forms of one text match, as
        // the lookup two lines below shows.
        QCOMPARE(firstGroupWithKey(groups, "ab"), -1);
        QCOMPARE(firstGroupWithKey(groups, "Ab"), 0);
        QCOMPARE(firstGroupWithKey(groups, decomposed), 1);
        // An answer for an unknown key returns false and leaves the groups untouched, so callers
        // can tell that it was not used.
        QVERIFY(!applySiteAnswer(groups, "zz", items(1, 1)));
        QCOMPARE(allItemsCount(groups), 0);
        QVERIFY(groups[0].loading && groups[1].loading);
    }
};

QTEST_GUILESS_MAIN(TestSearchRules)
#include "tst_search_rules.moc"
