// The shared text rules: trimming set, canonical equality, case-insensitive comparison,
// locale-independent lower-casing, and server texts set apart in the lines that join them.
#include "DetailFormat.h"
#include "HomeFormat.h"
#include "PlayerFormat.h"
#include "ProfileFormat.h"
#include "SearchFormat.h"
#include "TextRules.h"

#include <QFont>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTextLayout>
#include <QtTest>

using namespace quorlin::text;

namespace {

// The white space and line breaks that every trimming removes, written out once more here so
// that the test does not read the code's own table.
const QSet<char32_t> &trimSet()
{
    // Built once, on the first call. The list holds 14 code points and the loop adds the 11 from
    // U+2000 to U+200A, which gives the 25 the test counts. U+200B, right after the loop's end, is
    // left out.
    static const QSet<char32_t> set = [] {
        QSet<char32_t> s{0x0020, 0x00A0, 0x1680, 0x202F, 0x205F, 0x3000, 0x0009,
                         0x000A, 0x000B, 0x000C, 0x000D, 0x0085, 0x2028, 0x2029};
        for (char32_t c = 0x2000; c <= 0x200A; ++c)
            s.insert(c);
        return s;
    }();
    return set;
}

// A code point above U+FFFF becomes two QChars, so the result can have size 2.
QString ch(char32_t c) { return QString::fromUcs4(&c, 1); }

// FSI opens a first strong isolate and PDI closes it: the text between them takes its own
// direction and does not reorder what stands around it. RLO forces right-to-left order on
// everything up to its closing control or the end of the paragraph.
const QString FSI = ch(0x2068);
const QString PDI = ch(0x2069);
const QString RLO = ch(0x202E);
const QString hebrew = QString::fromUtf8("\u05D3\u05E8\u05DE\u05D4"); // a genre in Hebrew
const QString arabic = QString::fromUtf8("\u062F\u0631\u0627\u0645\u0627");

// Where each piece of a laid-out line lands, from left to right: the pieces, found in logical
// order, must follow each other on screen in that order (each one's span of cursor positions
// ends before the next one's begins), and a piece without right-to-left letters reads left to
// right inside. The paragraph direction is found from the text, as a Text item does.
QString misplacedPiece(const QString &line, const QStringList &pieces)
{
    QTextLayout layout(line, QFont());
    layout.beginLayout();
    QTextLine row = layout.createLine();
    // Wide enough that the whole text stays on one line; a wrapped rest would have no position in
    // this row.
    row.setLineWidth(100000);
    layout.endLayout();
    qsizetype from = 0;
    qreal previousEnd = -1e9;
    for (const QString &piece : pieces) {
        // The search starts behind the previous piece, so a text that also occurs earlier in the
        // line is not matched there again.
        const qsizetype at = line.indexOf(piece, from);
        if (at < 0)
            return piece + QStringLiteral(" is missing");
        qreal low = 1e9, high = -1e9;
        // One right-to-left letter frees the whole piece from the reading-order check below.
        // Arabic-Indic digits belong to another direction class and do not count here.
        bool rightToLeft = false;
        for (QChar c : piece)
            rightToLeft |= c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        // A piece of n units has n + 1 cursor positions, hence the `<=`. In a right-to-left piece
        // x falls as i grows, so both extremes are gathered instead of taking the first and last
        // position.
        for (qsizetype i = at; i <= at + piece.size(); ++i) {
            const qreal x = row.cursorToX(int(i));
            if (!rightToLeft && i > at && x <= row.cursorToX(int(i - 1)))
                return piece + QStringLiteral(" reads backwards");
            low = std::min(low, x);
            high = std::max(high, x);
        }
        // Half a pixel of overlap is allowed for rounding. The first piece passes because
        // previousEnd starts far to the left.
        if (low < previousEnd - 0.5)
            return piece + QStringLiteral(" is drawn before the piece ahead of it");
        previousEnd = high;
        from = at + piece.size();
    }
    // An empty result means that every piece is in place; otherwise the text names the first piece
    // that is not.
    return QString();
}

} // namespace

// Qt Test runs each slot once per row of the function of the same name ending in _data, and once
// if there is none.
class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    // Every code point: trimmed from both ends exactly when it is in the set, never inside.
    void trimmingSetIsExact()
    {
        QCOMPARE(trimSet().size(), 25);
        int removed = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Surrogates are halves of a UTF-16 pair and no characters of their own, so they are
            // left out.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // The code point stands in front, in the middle and at the end. For U+0020 the input "
            // x y " must become "x y"; for a code point outside the set the string must come back
            // unchanged.
            const QString s = ch(c) + QStringLiteral("x") + ch(c) + QStringLiteral("y") + ch(c);
            const QString got = trimmed(s);
            const bool inSet = trimSet().contains(c);
            const QString expected = inSet ? QStringLiteral("x") + ch(c) + QStringLiteral("y") : s;
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
            removed += inSet;
        }
        // Shows that the loop met every member of the set, so none of them went unchecked.
        QCOMPARE(removed, 25);
    }

    void trimmedCases_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // The result may be a null or an empty string, as QCOMPARE takes the two as equal.
        QTest::newRow("only blanks") << QStringLiteral(" \t\n\u3000\u00A0") << QString();
        QTest::newRow("zero-width space stays") << QStringLiteral("\u200Bx\u200B")
                                                << QStringLiteral("\u200Bx\u200B");
        QTest::newRow("byte-order mark stays") << QStringLiteral("\uFEFFx") << QStringLiteral("\uFEFFx");
        QTest::newRow("mongolian vowel separator stays") << QStringLiteral("\u180Ex")
                                                         << QStringLiteral("\u180Ex");
        QTest::newRow("information separator stays") << QStringLiteral("\u001Fx")
                                                     << QStringLiteral("\u001Fx");
        QTest::newRow("inner kept") << QStringLiteral("  a  b \r\n") << QStringLiteral("a  b");
    }
    void trimmedCases()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(trimmed(input), expected);
    }

    // Spaces-only trimming keeps the line breaks.
    void trimmedSpacesKeepsLineBreaks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and tab") << QStringLiteral("\t 张三\u3000 ") << QStringLiteral("张三");
        // The leading space goes, but trimming from the end stops at the line feed.
        QTest::newRow("line feed stays") << QStringLiteral(" 李四\n") << QStringLiteral("李四\n");
        QTest::newRow("carriage return stays") << QStringLiteral("\r王五 ") << QStringLiteral("\r王五");
        QTest::newRow("next line stays") << QStringLiteral("a\u0085") << QStringLiteral("a\u0085");
        QTest::newRow("line separator stays") << QStringLiteral("\u2028a") << QStringLiteral("\u2028a");
        // The vertical tab counts as a line break here and stays, while the ordinary tab in the
        // first row is removed.
        QTest::newRow("vertical tab stays") << QStringLiteral("a\u000B") << QStringLiteral("a\u000B");
    }
    void trimmedSpacesKeepsLineBreaks()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(trimmedSpaces(input), expected);
    }

    void equality_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("equalIgnoringCase");
        QTest::newRow("same") << QStringLiteral("片名") << QStringLiteral("片名") << true << true;
        // One code point against two: the strings differ in length and are still equal, so a
        // comparison of sizes cannot rule equality out.
        QTest::newRow("composed vs decomposed") << QStringLiteral("caf\u00E9")
                                                << QStringLiteral("cafe\u0301") << true << true;
        QTest::newRow("hangul syllable vs jamo") << QStringLiteral("\uAC00")
                                                 << QStringLiteral("\u1100\u1161") << true << true;
        QTest::newRow("letter case counts") << QStringLiteral("Film") << QStringLiteral("film")
                                            << false << true;
        QTest::newRow("case and composition") << QStringLiteral("\u00C9T\u00C9")
                                              << QStringLiteral("e\u0301te\u0301") << false << true;
        QTest::newRow("nothing trimmed") << QStringLiteral("a ") << QStringLiteral("a") << false
                                         << false;
        // The ligature U+FB01 has only a compatibility mapping to "fi". Compatibility
        // normalization or full case folding would make the two equal and break this row.
        QTest::newRow("compatibility is not canonical") << QStringLiteral("\uFB01")
                                                        << QStringLiteral("fi") << false << false;
        QTest::newRow("different") << QStringLiteral("a") << QStringLiteral("b") << false << false;
        QTest::newRow("empty") << QString() << QStringLiteral("") << true << true;
    }
    void equality()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QFETCH(bool, equalIgnoringCase);
        QCOMPARE(textEquals(a, b), equal);
        QCOMPARE(textEquals(b, a), equal);
        QCOMPARE(textEqualsIgnoringCase(a, b), equalIgnoringCase);
        // Texts that compare equal must hash alike under the same seed, or a hash lookup would
        // miss them. The composed and decomposed "café" depend on this. Different texts are free
        // to collide, so nothing is asked of them.
        if (equal)
            QCOMPARE(textHash(a, 7), textHash(b, 7));
    }

    void lowercasingIgnoresLocale_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QStringLiteral("The FILM") << QStringLiteral("the film");
        QTest::newRow("dotted capital I stays i") << QStringLiteral("IRIS") << QStringLiteral("iris");
        QTest::newRow("greek") << QStringLiteral("\u0391\u0392") << QStringLiteral("\u03B1\u03B2");
        QTest::newRow("cjk untouched") << QStringLiteral("片名") << QStringLiteral("片名");
        // One code point becomes two, so the result can be longer than the input.
        QTest::newRow("capital I with dot, full mapping") << QStringLiteral("\u0130")
                                                          << QStringLiteral("i\u0307");
        // A capital sigma becomes U+03C2 when a letter stands before it and none follows in the
        // word, and U+03C3 otherwise. The replace() writes the last letter by its number, since
        // the two forms look much alike.
        QTest::newRow("final sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος").replace(3, 1, QChar(0x03C2));
        QTest::newRow("sigma inside a word") << QStringLiteral("ΣΑΣΑ") << QStringLiteral("σασα");
        QTest::newRow("sigma alone") << QStringLiteral("Σ") << QStringLiteral("σ");
        // The apostrophe is skipped when looking for a following letter; the space after it then
        // ends the word, so the sigma is final.
        QTest::newRow("sigma before apostrophe and space") << QStringLiteral("ΑΣ' Β")
                                                           << QStringLiteral("ας' β");
        // The letter before the sigma is a surrogate pair, so looking back by a single QChar would
        // not find a letter.
        QTest::newRow("sigma after astral letter") << QStringLiteral("\U0001D400Σ")
                                                   << QStringLiteral("\U0001D400ς");
    }
    void lowercasingIgnoresLocale()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const QString got = lowercased(input);
        // The default locale is shared by the whole process. It is put back before the comparison
        // because a failing QCOMPARE returns at once and would leave Turkish set for the tests
        // that follow.
        QLocale::setDefault(before);
        QCOMPARE(got, expected);
    }

    void isolated_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese unchanged") << QString::fromUtf8("剧情") << QString::fromUtf8("剧情");
        QTest::newRow("latin and digits unchanged") << "Drama 2024" << "Drama 2024";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("override stripped") << QString::fromUtf8("剧情") + RLO << QString::fromUtf8("剧情");
        // Direction controls are removed even when they are properly paired.
        QTest::newRow("embedding pair stripped") << ch(0x202B) + "Action" + ch(0x202C) << "Action";
        QTest::newRow("left-to-right override stripped") << ch(0x202D) + "x" << "x";
        QTest::newRow("isolates stripped") << ch(0x2067) + "x" + PDI + PDI << "x";
        QTest::newRow("only controls") << RLO + ch(0x202D) + FSI << "";
        QTest::newRow("hebrew isolated") << hebrew << FSI + hebrew + PDI;
        QTest::newRow("arabic isolated") << arabic << FSI + arabic + PDI;
        // These digits are not right-to-left letters, yet they can reorder their surroundings, so
        // they are isolated as well.
        QTest::newRow("arabic-indic digits isolated") << QString::fromUtf8("\u0662\u0660\u0662\u0664")
                                                      << FSI + QString::fromUtf8("\u0662\u0660\u0662\u0664") + PDI;
        // Unlike the embedding, override and isolate controls, the mark U+200F is kept, and its
        // presence alone is enough to isolate the piece.
        QTest::newRow("right-to-left mark isolated") << ch(0x200F) + "1" << FSI + ch(0x200F) + "1" + PDI;
        // The controls inside are dropped before the outer pair is added. If the inner PDI stayed,
        // it would close the isolate after the Hebrew and leave the 9 outside.
        QTest::newRow("a stray PDI cannot end the isolate early")
            << hebrew + PDI + RLO + "9" << FSI + hebrew + "9" + PDI;
        // The old pair is stripped and a new one added, so the pairs do not pile up.
        QTest::newRow("already isolated stays as it is") << FSI + hebrew + PDI << FSI + hebrew + PDI;
        QTest::newRow("right-to-left letter beyond the BMP") << ch(0x1E900) << FSI + ch(0x1E900) + PDI;
        QTest::newRow("emoji unchanged") << ch(0x1F3AC) + "x" << ch(0x1F3AC) + "x";
        // Half a surrogate pair passes through as it is, neither dropped nor replaced.
        QTest::newRow("lone surrogate unchanged") << QString(QChar(0xD83C)) + "x" << QString(QChar(0xD83C)) + "x";
        QTest::newRow("marks left to right unchanged") << ch(0x200E) + "x" << ch(0x200E) + "x";
    }
    void isolated()
    {
        QFETCH(QString, piece);
        QFETCH(QString, expected);
        // The full name is needed because this slot is also called isolated and hides the function
        // of the namespace.
        QCOMPARE(quorlin::text::isolated(piece), expected);
        // Isolating a second time must change nothing, so a piece that was already treated can be
        // passed in again.
        QCOMPARE(quorlin::text::isolated(expected), expected);
    }

    // The lines that join server texts: a direction control or a right-to-left text in one
    // server piece leaves every other piece in its place and reading left to right.
    void joinedLinesKeepTheirNeighbours_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("pieces"); // in logical order
        FilmCard film;
        film.rate = "8.5";
        film.year = "2024";
        // Left in the line, the override would run on past its genre and turn around the pieces
        // behind it.
        film.genres = {QString::fromUtf8("剧情") + RLO, QString::fromUtf8("动作")};
        film.region = QString::fromUtf8("美国");
        film.duration = QString::fromUtf8("45分钟");
        QTest::newRow("facts, override in a genre")
            << quorlin::detail::factLine(film)
            << QStringList{"8.5", "2024", QString::fromUtf8("剧情"), QString::fromUtf8("动作"), QString::fromUtf8("美国"),
                           QString::fromUtf8("45分钟")};
        // The line of the row above was already built from the old genres, so the film can be
        // changed and used again.
        film.genres = {hebrew};
        QTest::newRow("facts, hebrew genre")
            << quorlin::detail::factLine(film)
            << QStringList{"8.5", "2024", hebrew, QString::fromUtf8("美国"), QString::fromUtf8("45分钟")};
        QTest::newRow("home meta line, hebrew genre before the year")
            << quorlin::home::metaLine("9.1", {hebrew}, "2024", QString::fromUtf8("日本"), QString::fromUtf8("更新至12集"))
            << QStringList{"9.1", hebrew, "2024", QString::fromUtf8("日本"), QString::fromUtf8("更新至12集")};
        QTest::newRow("home meta line, override in the rating")
            << quorlin::home::metaLine(RLO + "7.0", {QString::fromUtf8("喜剧")}, "1999", "", "")
            << QStringList{"7.0", QString::fromUtf8("喜剧"), "1999"};
        quorlin::detail::CandidateValues values;
        values.year = "2023" + RLO;
        values.kind = arabic;
        values.area = QString::fromUtf8("香港");
        QTest::newRow("candidate meta line")
            << quorlin::detail::candidateMetaLine(values) << QStringList{"2023", arabic, QString::fromUtf8("香港")};
        VodSourceInfo site;
        site.key = "he";
        site.name = hebrew;
        // Without isolation the Hebrew name would be the first strong text and make the whole
        // paragraph right-to-left, with "(12)" landing to its left.
        QTest::newRow("site name with a count")
            << quorlin::search::groupTitle(site, 12) << QStringList{hebrew, "(12)"};
        QTest::newRow("site name with an override and a count")
            << quorlin::detail::candidatesHeader(QString::fromUtf8("甲站") + RLO, 12)
            << QStringList{QString::fromUtf8("甲站"), QString::fromUtf8("共 12 项匹配结果")};
        WatchHistoryItem entry;
        entry.episodeLabel = RLO + QString::fromUtf8("第3集");
        // 30 of 60 gives the "50%" expected below.
        entry.progress = 30;
        entry.duration = 60;
        QTest::newRow("episode label with progress")
            << quorlin::profile::historyProgressText(entry)
            << QStringList{QString::fromUtf8("第3集"), QString::fromUtf8("已看 50%")};
        QTest::newRow("player title and episode")
            << quorlin::player::titleLine(arabic, QString::fromUtf8("第2集")) << QStringList{arabic, QString::fromUtf8("第2集")};
        QTest::newRow("people")
            << quorlin::detail::actorsLine({"Ann" + RLO, hebrew, "Bo"}) << QStringList{"Ann", hebrew, "Bo"};
    }
    void joinedLinesKeepTheirNeighbours()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, pieces);
        const QString misplaced = misplacedPiece(line, pieces);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced + QStringLiteral(" in ") + line));
        // The range covers the embeddings, the overrides and the control that closes them; none
        // may reach the joined line.
        for (char32_t c = 0x202A; c <= 0x202E; ++c)
            QVERIFY2(!line.contains(ch(c)), qPrintable(line));
        // Each isolate opened must be closed, or it would take in the pieces after it.
        QCOMPARE(line.count(FSI), line.count(PDI));
    }
};

// The layout in misplacedPiece() needs fonts, and so a GUI application object, which a main
// without GUI would not create.
QTEST_MAIN(TestTextRules)
#include "tst_text_rules.moc"
