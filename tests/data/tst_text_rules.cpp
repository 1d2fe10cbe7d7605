// The shared text rules: trimming set, canonical equality, case-insensitive comparison and
// locale-independent lower-casing.
#include "TextRules.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QtTest>

using namespace quorlin::text;

namespace {

// The white space and line breaks that every trimming removes, written out once more here so
// that the test does not read the code's own table.
const QSet<char32_t> &trimSet()
{
    // Built on the first call and then shared, since the sweep below looks it up for more than a
    // million code points.
    static const QSet<char32_t> set = [] {
        QSet<char32_t> s{0x0020, 0x00A0, 0x1680, 0x202F, 0x205F, 0x3000, 0x0009,
                         0x000A, 0x000B, 0x000C, 0x000D, 0x0085, 0x2028, 0x2029};
        // Adds 11 code points to the 14 listed, 25 in all. The range ends just before U+200B, the
        // zero-width space, which trimming must keep.
        for (char32_t c = 0x2000; c <= 0x200A; ++c)
            s.insert(c);
        return s;
    }();
    return set;
}

// Code points above U+FFFF become a surrogate pair, so the result can be two QChars long.
QString ch(char32_t c) { return QString::fromUcs4(&c, 1); }

} // namespace

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    // Every code point: trimmed from both ends exactly when it is in the set, never inside.
    void trimmingSetIsExact()
    {
        // Guards the test's own table: a missing or repeated entry would change the size.
        QCOMPARE(trimSet().size(), 25);
        int removed = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Surrogates are halves of UTF-16 pairs and not characters of their own, so they form
            // no valid text to test with.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // The character stands in front, in the middle and at the end. With U+0020, " x y "
            // has to become "x y"; with a letter the text has to come back whole.
            const QString s = ch(c) + QStringLiteral("x") + ch(c) + QStringLiteral("y") + ch(c);
            const QString got = trimmed(s);
            const bool inSet = trimSet().contains(c);
            const QString expected = inSet ? QStringLiteral("x") + ch(c) + QStringLiteral("y") : s;
            // The message names the code point in hexadecimal, because many of these characters
            // are invisible or look alike when printed.
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
            removed += inSet;
        }
        // Confirms that the loop really met every member of the set and that the surrogate skip
        // left none out.
        QCOMPARE(removed, 25);
    }

    void trimmedCases_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // Nothing remains. A null and an empty QString compare equal, so the row does not tell
        // which of the two comes back.
        QTest::newRow("only blanks") << QStringLiteral(" \t\n\u3000\u00A0") << QString();
        QTest::newRow("zero-width space stays") << QStringLiteral("\u200Bx\u200B")
                                                << QStringLiteral("\u200Bx\u200B");
        QTest::newRow("byte-order mark stays") << QStringLiteral("\uFEFFx") << QStringLiteral("\uFEFFx");
        // U+180E was classed as a space separator in older Unicode versions and is a format
        // character today, so the result must not follow an older table.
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
        QTest::newRow("line feed stays") << QStringLiteral(" 李四\n") << QStringLiteral("李四\n");
        // A line break that is kept also stops the trimming on its side; only the blank at the
        // other end goes.
        QTest::newRow("carriage return stays") << QStringLiteral("\r王五 ") << QStringLiteral("\r王五");
        QTest::newRow("next line stays") << QStringLiteral("a\u0085") << QStringLiteral("a\u0085");
        QTest::newRow("line separator stays") << QStringLiteral("\u2028a") << QStringLiteral("\u2028a");
        // The vertical tab counts as a line break here, unlike the horizontal tab, which the first
        // row removes.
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
        // The same letter as one code point and as "e" plus a combining accent: the strings have 4
        // and 5 units, yet they are canonically equivalent. The next row does the same for Hangul.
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
        // The ligature turns into "fi" only under compatibility normalization or full case
        // folding, so both false values rule out either method.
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
        // Equal texts need equal hashes under the same seed, or a hash container would miss them.
        // Unequal texts may collide, so nothing is required of them.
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
        // One code unit becomes two, so the result can be longer than the input.
        QTest::newRow("capital I with dot, full mapping") << QStringLiteral("\u0130")
                                                          << QStringLiteral("i\u0307");
        // Sets the last letter to U+03C2, the final form a sigma takes when a letter precedes it
        // and none follows.
        QTest::newRow("final sigma") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος").replace(3, 1, QChar(0x03C2));
        QTest::newRow("sigma inside a word") << QStringLiteral("ΣΑΣΑ") << QStringLiteral("σασα");
        // With no letter before it, the sigma does not end a word and takes the ordinary form.
        QTest::newRow("sigma alone") << QStringLiteral("Σ") << QStringLiteral("σ");
        // The apostrophe is skipped when looking for a following letter, and the space then ends
        // the word, so the final form is right.
        QTest::newRow("sigma before apostrophe and space") << QStringLiteral("ΑΣ' Β")
                                                           << QStringLiteral("ας' β");
        // The letter before the sigma is a surrogate pair, so the look back has to read a whole
        // code point and not a single QChar.
        QTest::newRow("sigma after astral letter") << QStringLiteral("\U0001D400Σ")
                                                   << QStringLiteral("\U0001D400ς");
    }
    void lowercasingIgnoresLocale()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // A default-constructed QLocale is a copy of the current default, kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const QString got = lowercased(input);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the Turkish default to the rows that follow.
        QLocale::setDefault(before);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_text_rules.moc"
