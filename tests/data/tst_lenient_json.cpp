// The lenient reading rules, one table per rule, each row one JSON value under the key "v".
#include "ApiModels.h"
#include "LenientJson.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorlin::json;

namespace {

// Parses `{"v": <json>}`; an empty text leaves the key out.
QJsonObject holder(const QByteArray &json)
{
    // Gives the readers an object without the key, a different case from a key holding null, which
    // a row writes as "null".
    if (json.isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson("{\"v\":" + json + "}");
    // Stops on a row that is not valid JSON, which would otherwise pass as a missing key and
    // quietly yield the default. Active in builds with assertions enabled.
    Q_ASSERT(doc.isObject());
    return doc.object();
}

// The same body parsed by the answer reader.
quorlin::json::FastDocument fastHolder(const QByteArray &json)
{
    // Has to wrap the value exactly as holder does, or the two readers would be tested on
    // different input.
    std::optional<quorlin::json::FastDocument> doc =
        quorlin::json::FastDocument::parse(json.isEmpty() ? QByteArray("{}") : "{\"v\":" + json + "}");
    Q_ASSERT(doc);
    return std::move(*doc);
}

constexpr QLatin1StringView V("v");

} // namespace

// Qt Test runs each slot once per row of the _data slot that shares its name. The tests ending in
// Rule read a row twice, with KeyedReader over a QJsonObject and with FastReader over a
// FastDocument, against one expected value, so a change to a rule has to be made in both readers.
class TestLenientJson : public QObject
{
    Q_OBJECT
private slots:
    // Strings come back untouched, numbers become plain decimal text, and other kinds give the
    // default.
    void textRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The default is "DEF" so that rows falling back to it are visible.
        QTest::newRow("string as sent") << QByteArray(R"("  x  ")") << QStringLiteral("  x  ");
        // An empty string is a value that was sent, so it must not turn into the default. The raw
        // literal holds two quote characters, unlike the empty QByteArray that stands for a
        // missing key.
        QTest::newRow("empty string stays empty") << QByteArray(R"("")") << QString();
        QTest::newRow("integer") << QByteArray("500") << QStringLiteral("500");
        QTest::newRow("negative integer") << QByteArray("-7") << QStringLiteral("-7");
        // A real without a fractional part is written like an integer, so 3 and 3.0 give the same
        // text.
        QTest::newRow("whole real 3.0") << QByteArray("3.0") << QStringLiteral("3");
        QTest::newRow("whole real 8e0") << QByteArray("8e0") << QStringLiteral("8");
        QTest::newRow("fraction 2.5") << QByteArray("2.5") << QStringLiteral("2.5");
        QTest::newRow("fraction 7.5") << QByteArray("7.5") << QStringLiteral("7.5");
        QTest::newRow("negative fraction") << QByteArray("-0.25") << QStringLiteral("-0.25");
        // Printing with 17 digits would give 0.10000000000000001; the shortest text that reads
        // back as the same double is wanted.
        QTest::newRow("shortest round trip") << QByteArray("0.1") << QStringLiteral("0.1");
        // Six significant digits, the default of QString::number, would give 1.23457e+08 and lose
        // the rest.
        QTest::newRow("large fraction plain") << QByteArray("123456789.125")
                                              << QStringLiteral("123456789.125");
        QTest::newRow("small fraction plain") << QByteArray("0.0001") << QStringLiteral("0.0001");
        // A double cannot hold this number and would round it to 9223372036854775808, so the text
        // has to be made from the integer.
        QTest::newRow("int64 max") << QByteArray("9223372036854775807")
                                   << QStringLiteral("9223372036854775807");
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808")
                                   << QStringLiteral("-9223372036854775808");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("DEF");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("DEF");
        // Booleans have no text form under this rule: the result is neither "false" nor an empty
        // string.
        QTest::newRow("false") << QByteArray("false") << QStringLiteral("DEF");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("DEF");
        QTest::newRow("array") << QByteArray("[\"a\"]") << QStringLiteral("DEF");
        QTest::newRow("object") << QByteArray("{}") << QStringLiteral("DEF");
    }
    void textRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const QJsonObject o = holder(json);
        // Both readers are handed the same fallback, so a row expecting DEF also proves that the
        // argument is used.
        QCOMPARE(KeyedReader(o).decodeString(V, QStringLiteral("DEF")), expected);
        const FastDocument f = fastHolder(json);
        QCOMPARE(FastReader(f.root()).decodeString(V, QStringLiteral("DEF")), expected);
    }

    // Covers magnitudes where the exact spelling is left open: very small fractions and whole
    // numbers beyond qint64. 9223372036854775808 is the first integer past the upper end.
    void textOfNumbersOutsideWholeRange()
    {
        // Only the digits are fixed for these: check they read back as the same double.
        for (const char *json : {"1e-7", "-0.00001234", "1e20", "9223372036854775808", "1.5e300"}) {
            const QJsonObject o = holder(json);
            const QString text = KeyedReader(o).decodeString(V);
            bool ok = false;
            QCOMPARE(text.toDouble(&ok), o.value(V).toDouble());
            QVERIFY2(ok, json);
        }
    }

    // Numbers must be whole and fit in qint64. Strings may have white space around them and one
    // sign, followed by ASCII digits. Whatever falls outside gives the default; nothing is rounded
    // or clamped.
    void integerRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        // Default 200, as for the envelope's code.
        QTest::newRow("integer") << QByteArray("404") << qint64(404);
        QTest::newRow("whole real") << QByteArray("404.0") << qint64(404);
        QTest::newRow("exponent") << QByteArray("1e3") << qint64(1000);
        // Negative zero is a whole number and must come out as plain 0, not as the default.
        QTest::newRow("negative zero") << QByteArray("-0.0") << qint64(0);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        // Neither cut to 404 nor rounded to 405.
        QTest::newRow("fraction") << QByteArray("404.5") << qint64(200);
        QTest::newRow("small fraction") << QByteArray("0.5") << qint64(200);
        QTest::newRow("int64 max number") << QByteArray("9223372036854775807")
                                          << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min number") << QByteArray("-9223372036854775808")
                                          << std::numeric_limits<qint64>::min();
        // One past the maximum, so it is held as a double. Converting that to qint64 would be
        // undefined behaviour in C++, so the range has to be checked before the cast.
        QTest::newRow("beyond int64 number") << QByteArray("9223372036854775808") << qint64(200);
        QTest::newRow("far beyond number") << QByteArray("1e19") << qint64(200);
        QTest::newRow("string 0") << QByteArray(R"("0")") << qint64(0);
        // In the raw literal \n is a JSON escape, so the decoded string ends in a real line feed,
        // which is trimmed.
        QTest::newRow("string with line feed") << QByteArray(R"("404\n")") << qint64(404);
        QTest::newRow("string plus sign") << QByteArray(R"("+7")") << qint64(7);
        QTest::newRow("string spaced plus") << QByteArray(R"("  +12  ")") << qint64(12);
        QTest::newRow("string minus") << QByteArray(R"("-12")") << qint64(-12);
        // Read as decimal; an octal reading of 012 would give 10.
        QTest::newRow("string leading zeros") << QByteArray(R"("012")") << qint64(12);
        // U+3000 is white space in Unicode, so trimming is not limited to ASCII blanks.
        QTest::newRow("string ideographic space") << QByteArray(R"("\u30005\u3000")") << qint64(5);
        QTest::newRow("string int64 max") << QByteArray(R"("9223372036854775807")")
                                          << std::numeric_limits<qint64>::max();
        QTest::newRow("string int64 min") << QByteArray(R"("-9223372036854775808")")
                                          << std::numeric_limits<qint64>::min();
        // Maximum plus one, and in the next row minimum minus one: the digits are well formed, but
        // the value does not fit and is not clamped to the limit.
        QTest::newRow("string beyond int64") << QByteArray(R"("9223372036854775808")") << qint64(200);
        QTest::newRow("string below int64") << QByteArray(R"("-9223372036854775809")") << qint64(200);
        // Larger than an unsigned 64-bit integer can hold, so overflow must be noticed while the
        // digits are added up, not afterwards.
        QTest::newRow("string 20 digits") << QByteArray(R"("99999999999999999999")") << qint64(200);
        // Strings are held to a stricter form than numbers: the number 404.0 gives 404, the string
        // "404.0" the default. The same goes for 1e3 in the next row.
        QTest::newRow("string real") << QByteArray(R"("404.0")") << qint64(200);
        QTest::newRow("string exponent") << QByteArray(R"("1e3")") << qint64(200);
        QTest::newRow("string hex") << QByteArray(R"("0x10")") << qint64(200);
        QTest::newRow("string inner space") << QByteArray(R"("1 2")") << qint64(200);
        QTest::newRow("string sign alone") << QByteArray(R"("-")") << qint64(200);
        QTest::newRow("string two signs") << QByteArray(R"("+-1")") << qint64(200);
        QTest::newRow("string empty") << QByteArray(R"("")") << qint64(200);
        QTest::newRow("string blank") << QByteArray(R"("  \t ")") << qint64(200);
        // U+FF11 is a digit to Unicode, with the value 1, but the rule takes ASCII digits; a test
        // with QChar::isDigit would let it through.
        QTest::newRow("string full-width digit") << QByteArray(R"("\uff11")") << qint64(200);
        // U+200B is not white space in Unicode, so it is not trimmed and spoils the number.
        QTest::newRow("string zero-width space") << QByteArray(R"("\u200b1")") << qint64(200);
        // A boolean is not read as 1.
        QTest::newRow("true") << QByteArray("true") << qint64(200);
        QTest::newRow("array") << QByteArray("[]") << qint64(200);
        QTest::newRow("object") << QByteArray("{}") << qint64(200);
        QTest::newRow("null") << QByteArray("null") << qint64(200);
        QTest::newRow("missing") << QByteArray() << qint64(200);
    }
    void integerRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        const QJsonObject o = holder(json);
        QCOMPARE(KeyedReader(o).decodeInt(V, 200), expected);
        // Both names must give the full 64-bit result; the rows at the qint64 limits would fail if
        // decodeInt narrowed to 32 bits.
        QCOMPARE(KeyedReader(o).decodeInt64(V, 200), expected);
        const FastDocument f = fastHolder(json);
        QCOMPARE(FastReader(f.root()).decodeInt(V, 200), expected);
    }

    // Numbers are taken as they are. Strings are trimmed and must then be a decimal number from
    // start to end with a finite value; otherwise the default applies.
    void realRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        // Default -1.
        QTest::newRow("integer") << QByteArray("3") << 3.0;
        QTest::newRow("real") << QByteArray("2.25") << 2.25;
        // The nearest double is 9223372036854775808, and the expected literal rounds the same way,
        // so the loss of precision is accepted here.
        QTest::newRow("big integer") << QByteArray("9223372036854775807") << 9223372036854775807.0;
        QTest::newRow("string spaced") << QByteArray(R"(" 2.5 ")") << 2.5;
        QTest::newRow("string exponent") << QByteArray(R"("1.5e3")") << 1500.0;
        // Strings may use forms that JSON numbers may not: no digit before the point here, a
        // leading plus and no digit after the point in the next row.
        QTest::newRow("string sign") << QByteArray(R"("-.5")") << -0.5;
        QTest::newRow("string plus") << QByteArray(R"("+4.")") << 4.0;
        // Too small for a double counts as zero, while too large, in the next row, counts as
        // unreadable. An error flag for range alone would not separate the two.
        QTest::newRow("string underflow") << QByteArray(R"("1e-400")") << 0.0;
        QTest::newRow("string overflow") << QByteArray(R"("1e400")") << -1.0;
        QTest::newRow("string empty") << QByteArray(R"("")") << -1.0;
        QTest::newRow("string blank") << QByteArray(R"("   ")") << -1.0;
        QTest::newRow("string comma") << QByteArray(R"("2,5")") << -1.0;
        QTest::newRow("string letters") << QByteArray(R"("abc")") << -1.0;
        // Number parsers commonly accept inf, infinity and nan, so these spellings have to be
        // refused explicitly or by a check that the result is finite.
        QTest::newRow("string inf") << QByteArray(R"("inf")") << -1.0;
        QTest::newRow("string infinity") << QByteArray(R"("-Infinity")") << -1.0;
        QTest::newRow("string nan") << QByteArray(R"("nan")") << -1.0;
        // A hexadecimal float in C notation, worth 8 to strtod, but not decimal and so refused.
        QTest::newRow("string hex") << QByteArray(R"("0x1p3")") << -1.0;
        QTest::newRow("string dot alone") << QByteArray(R"(".")") << -1.0;
        QTest::newRow("string dangling exponent") << QByteArray(R"("1e")") << -1.0;
        // The number at the front is not enough; leftover text makes the whole string unreadable.
        QTest::newRow("string trailing text") << QByteArray(R"("2.5s")") << -1.0;
        QTest::newRow("string inner space") << QByteArray(R"("2 .5")") << -1.0;
        QTest::newRow("bool") << QByteArray("true") << -1.0;
        QTest::newRow("null") << QByteArray("null") << -1.0;
        QTest::newRow("missing") << QByteArray() << -1.0;
        QTest::newRow("array") << QByteArray("[1]") << -1.0;
    }
    void realRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        const QJsonObject o = holder(json);
        const double got = KeyedReader(o).decodeDouble(V, -1.0);
        // States the guarantee separately from the expected value: whatever the input, the caller
        // gets neither infinity nor NaN.
        QVERIFY(std::isfinite(got));
        // QCOMPARE allows a small relative difference between doubles, so this does not pin their
        // last bits.
        QCOMPARE(got, expected);
        const FastDocument f = fastHolder(json);
        QCOMPARE(FastReader(f.root()).decodeDouble(V, -1.0), expected);
    }

    // JSON booleans count as they are and whole numbers count as true when not zero. Other kinds
    // are false, strings included.
    void booleanRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("minus three") << QByteArray("-3") << true;
        // Whole in value although written as a real, so it follows the integer rule.
        QTest::newRow("two point zero") << QByteArray("2.0") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        // Not zero, yet false: a fraction is not a whole number, so a plain comparison with zero
        // would get this row wrong.
        QTest::newRow("half") << QByteArray("0.5") << false;
        // The word is not interpreted, and neither is "1" in the next row, although the integer
        // rule would read that string as 1.
        QTest::newRow("string true") << QByteArray(R"("true")") << false;
        QTest::newRow("string one") << QByteArray(R"("1")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("object") << QByteArray("{}") << false;
        QTest::newRow("array") << QByteArray("[true]") << false;
    }
    void booleanRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        const QJsonObject o = holder(json);
        QCOMPARE(KeyedReader(o).decodeBool(V), expected);
        const FastDocument f = fastHolder(json);
        QCOMPARE(FastReader(f.root()).decodeBool(V), expected);
    }

    // A list is taken whole or not at all: one element of the wrong kind empties it and marks it
    // Malformed.
    void textListRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("status");
        // The status travels as int, a type that table columns and QCOMPARE can store and print
        // directly.
        const int absent = int(ListStatus::Absent), bad = int(ListStatus::Malformed),
                  ok = int(ListStatus::Complete);
        // Order and the spaces inside elements are kept.
        QTest::newRow("two strings") << QByteArray(R"(["a"," b "])")
                                     << QStringList{"a", " b "} << ok;
        QTest::newRow("empty array") << QByteArray("[]") << QStringList{} << ok;
        // Elements are not converted: under the text rule a lone 1 would become "1", but inside a
        // list it spoils the whole result, and "a" is dropped with it.
        QTest::newRow("string and number") << QByteArray(R"(["a",1])") << QStringList{} << bad;
        QTest::newRow("null element") << QByteArray(R"(["a",null])") << QStringList{} << bad;
        // A single string is not promoted to a list of one.
        QTest::newRow("lone string") << QByteArray(R"("a")") << QStringList{} << bad;
        QTest::newRow("object") << QByteArray(R"({"a":"b"})") << QStringList{} << bad;
        // Null means Absent, just like a missing key, and not Malformed.
        QTest::newRow("null") << QByteArray("null") << QStringList{} << absent;
        QTest::newRow("missing") << QByteArray() << QStringList{} << absent;
    }
    void textListRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QFETCH(int, status);
        const QJsonObject o = holder(json);
        const DecodedList<QString> got = KeyedReader(o).decodeStringList(V);
        QCOMPARE(got.items, expected);
        // The status is needed besides the items, because an empty array, a malformed list and an
        // absent one all give no items.
        QCOMPARE(int(got.status), status);
        const FastDocument f = fastHolder(json);
        const DecodedList<QString> fast = FastReader(f.root()).decodeStringList(V);
        QCOMPARE(fast.items, expected);
        QCOMPARE(int(fast.status), status);
    }

    // The same rule as for text lists, with objects as elements. VodEpisode serves as a sample
    // record.
    void recordListRule_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("status");
        const int absent = int(ListStatus::Absent), bad = int(ListStatus::Malformed),
                  ok = int(ListStatus::Complete);
        // An object without any fields is still a record, so {} counts as the second item.
        QTest::newRow("two objects") << QByteArray(R"([{"name":"a"},{}])") << 2 << ok;
        QTest::newRow("empty array") << QByteArray("[]") << 0 << ok;
        // The good first record is dropped too, hence a count of 0 and not 1.
        QTest::newRow("null element") << QByteArray(R"([{"name":"a"},null])") << 0 << bad;
        QTest::newRow("string element") << QByteArray(R"([{"name":"a"},"x"])") << 0 << bad;
        QTest::newRow("array element") << QByteArray(R"([[]])") << 0 << bad;
        QTest::newRow("object not array") << QByteArray(R"({"name":"a"})") << 0 << bad;
        QTest::newRow("null") << QByteArray("null") << 0 << absent;
        QTest::newRow("missing") << QByteArray() << 0 << absent;
    }
    void recordListRule()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(int, status);
        const QJsonObject o = holder(json);
        const DecodedList<VodEpisode> got = KeyedReader(o).decodeList<VodEpisode>(V);
        // The number of records is compared, not what they contain.
        QCOMPARE(got.items.size(), count);
        QCOMPARE(int(got.status), status);
        const FastDocument f = fastHolder(json);
        const DecodedList<VodEpisode> fast = FastReader(f.root()).decodeList<VodEpisode>(V);
        QCOMPARE(fast.items.size(), count);
        QCOMPARE(int(fast.status), status);
    }

    // The last two columns tell whether data holds a value, first for a payload read as a record
    // and then for EmptyPayload. The two differ when data is neither an object nor null.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("recordPayload");
        QTest::addColumn<bool>("emptyPayload");
        // Without any keys the envelope still decodes, with code 200 and an empty msg.
        QTest::newRow("empty object") << QByteArray("{}") << true << qint64(200) << QString()
                                      << false << false;
        // The envelope reads code by the integer rule and, in the next row, msg by the text rule,
        // so "0" becomes 0 and 500 becomes "500".
        QTest::newRow("code text zero") << QByteArray(R"({"code":"0"})") << true << qint64(0)
                                        << QString() << false << false;
        QTest::newRow("msg number") << QByteArray(R"({"msg":500})") << true << qint64(200)
                                    << QStringLiteral("500") << false << false;
        QTest::newRow("data object") << QByteArray(R"({"data":{}})") << true << qint64(200)
                                     << QString() << true << true;
        QTest::newRow("data null") << QByteArray(R"({"data":null})") << true << qint64(200)
                                   << QString() << false << false;
        // An array is no record, so the record payload stays empty while the envelope itself still
        // decodes. EmptyPayload asks for no more than a value other than null.
        QTest::newRow("data empty array") << QByteArray(R"({"data":[]})") << true << qint64(200)
                                          << QString() << false << true;
        // Data of the wrong kind must not stop the other fields from being read, so code 500 still
        // comes through.
        QTest::newRow("data string") << QByteArray(R"({"data":"x","code":500})") << true
                                     << qint64(500) << QString() << false << true;
        // When decodes is false the remaining columns are fillers, as the test returns before it
        // looks at them.
        QTest::newRow("array body") << QByteArray("[]") << false << qint64(0) << QString() << false
                                    << false;
        QTest::newRow("string body") << QByteArray(R"("x")") << false << qint64(0) << QString()
                                     << false << false;
        QTest::newRow("not json") << QByteArray("<html>") << false << qint64(0) << QString()
                                  << false << false;
        QTest::newRow("empty body") << QByteArray() << false << qint64(0) << QString() << false
                                    << false;
        // The object is complete on its own, but text after it makes the whole body invalid.
        QTest::newRow("trailing garbage") << QByteArray("{} x") << false << qint64(0) << QString()
                                          << false << false;
    }
    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(qint64, code);
        QFETCH(QString, msg);
        QFETCH(bool, recordPayload);
        QFETCH(bool, emptyPayload);
        const auto record = ApiEnvelope<VodParseData>::decode(body);
        const auto empty = ApiEnvelope<EmptyPayload>::decode(body);
        QCOMPARE(record.has_value(), decodes);
        QCOMPARE(empty.has_value(), decodes);
        // Both optionals are empty for such a row, so the dereferences below must not be reached.
        if (!decodes)
            return;
        QCOMPARE(record->code, code);
        QCOMPARE(record->msg, msg);
        QCOMPARE(record->data.has_value(), recordPayload);
        QCOMPARE(empty->data.has_value(), emptyPayload);
    }

    // errorText takes msg, then message, then a fixed text with the code in brackets. The choice
    // depends on a string being empty, not on its key being there.
    void envelopeErrorText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("msg first") << QByteArray(R"({"msg":"a","message":"b"})") << QStringLiteral("a");
        QTest::newRow("message when msg empty") << QByteArray(R"({"msg":"","message":"b"})")
                                                << QStringLiteral("b");
        // Blank is not empty: msg is not trimmed before the choice, so a single space wins over
        // "b".
        QTest::newRow("blank msg counts") << QByteArray(R"({"msg":" ","message":"b"})")
                                          << QStringLiteral(" ");
        // The body has no code, so the number shown is the envelope's default of 200.
        QTest::newRow("fallback default code") << QByteArray("{}") << QStringLiteral("请求失败 (200)");
        QTest::newRow("fallback negative code") << QByteArray(R"({"code":-3})")
                                                << QStringLiteral("请求失败 (-3)");
    }
    void envelopeErrorText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Dereferenced without a check, so rows added to this table must be bodies that decode.
        QCOMPARE(ApiEnvelope<EmptyPayload>::decode(body)->errorText(), expected);
    }

    // JSON has no notation for infinity or NaN, so the writer has to report them as a failure.
    void writerRefusesNonFiniteReals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("written");
        QTest::newRow("finite") << 12.5 << true;
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << false;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void writerRefusesNonFiniteReals()
    {
        QFETCH(double, value);
        QFETCH(bool, written);
        JsonWriter w;
        // A valid field goes in first to show that one refused real voids the whole object:
        // result() is then empty, not an object holding just "a".
        w.put(QLatin1StringView("a"), qint64(1));
        w.putReal(QLatin1StringView("r"), value);
        const std::optional<QJsonObject> o = w.result();
        QCOMPARE(o.has_value(), written);
        // A refused value leaves no object to look into. For the written rows this makes sure the
        // number was stored unchanged, zero included.
        if (o)
            QCOMPARE(o->value(QLatin1StringView("r")).toDouble(), value);
    }
};

QTEST_GUILESS_MAIN(TestLenientJson)
#include "tst_lenient_json.moc"
