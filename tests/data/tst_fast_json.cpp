// The one-pass answer reader agrees with QJsonDocument: it accepts and rejects the same bodies,
// and decoding a body either way gives the same records.
#include "ApiModels.h"
#include "FastJson.h"
#include "RecordDump.h"

#include <QJsonDocument>
#include <QtTest>

using quorlin::json::FastDocument;
using quorlin::testing::dump;

namespace {

// FastDocument takes objects at the top level, so valid JSON such as [] or 5 has to count as
// refused here too.
bool qtAccepts(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

// Decodes one body twice, straight from the bytes and through a QJsonObject, and compares the two
// envelopes field by field.
template <typename T>
void comparePaths(const QByteArray &body)
{
    const auto fast = ApiEnvelope<T>::decode(body);
    const std::optional<QJsonObject> object = quorlin::json::parseObject(body);
    // A mismatch ends the function here, so after the next test both optionals are known to hold a
    // value.
    QCOMPARE(fast.has_value(), object.has_value());
    if (!fast)
        return;
    const auto slow = ApiEnvelope<T>::decode(QJsonValue(*object));
    QVERIFY(slow);
    QCOMPARE(fast->code, slow->code);
    QCOMPARE(fast->msg, slow->msg);
    QCOMPARE(fast->message, slow->message);
    // Presence is compared first, because the dump below dereferences both payloads.
    QCOMPARE(fast->data.has_value(), slow->data.has_value());
    if (fast->data)
        QCOMPARE(dump(*fast->data), dump(*slow->data));
}

} // namespace

class TestFastJson : public QObject
{
    Q_OBJECT
private slots:
    void sameAcceptance_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A hex escape swallows the hex digits that follow it, which is why "\xc3" and "a" are two
        // separate literals in one row.
        const char *bodies[] = {
            "{}", " \t\r\n{}\n ", "\xEF\xBB\xBF{}", " \xEF\xBB\xBF{}", "{}x", "{} {}", "{}\0x",
            "", " ", "[]", "\"x\"", "5", "null", "{", "}", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
            "{,}", "{\"a\":1 \"b\":2}", "{\"a\":[1,]}", "{\"a\":[,1]}", "{\"a\":[1 2]}",
            "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}", "{\"a\":-}", "{\"a\":+1}", "{\"a\":1e}",
            "{\"a\":1e+}", "{\"a\":1E2}", "{\"a\":-0}", "{\"a\":-0.0}", "{\"a\":1e400}",
            "{\"a\":1e-400}", "{\"a\":-1e400}", "{\"a\":4.9e-324}", "{\"a\":NaN}",
            "{\"a\":Infinity}", "{\"a\":0x10}", "{\"a\":tru}", "{\"a\":true}", "{\"a\":nul}",
            "{\"a\":falsey}", "{\"a\":\"\\x\"}", "{\"a\":\"\\u12\"}", "{\"a\":\"\\u12G4\"}",
            "{\"a\":\"\\ud800\"}", "{\"a\":\"\\udc00\\ud800\"}", "{\"a\":\"\\uD83D\\uDE00\"}",
            "{\"a\":\"\\u0000\"}", "{\"a\":\"\x01\t\"}", "{\"a\":\"\xff\"}", "{\"a\":\"\xc0\x80\"}",
            "{\"a\":\"\xed\xa0\x80\"}", "{\"a\":\"\xf4\x90\x80\x80\"}", "{\"a\":\"\xef\xbf\xbf\"}",
            "{\"a\":\"\xe2\x82\"}", "{\"a\":\"\\\xc3\xa9\"}", "{\"a\":\"\\\xc3" "a\"}",
            "{\"a\":\"abc", "{\"a\":\"\\", "{\"\\u0061\":1}", "{\"a\" : 1 , \"b\" : [ ] }",
            "{\"a\":9223372036854775807}", "{\"a\":9223372036854775808}",
            "{\"a\":-9223372036854775808}", "{\"a\":-9223372036854775809}",
            "{\"a\":123456789012345678}", "{\"a\":1234567890123456789}", "{\"a\":1.000}",
            "{\"a\":100e-2}", "{\"a\":{\"b\":{\"c\":[[[]]]}}}", "{\"a\":1,\"a\":2}",
            "{\"\xe7\x89\x87\":\"\xe5\x90\x8d\"}", "{\f}", "{\"a\":1}\f",
        };
        // Percent-encoding makes control bytes and broken UTF-8 printable in the row name, while
        // the listed JSON punctuation stays readable.
        for (const char *b : bodies)
            QTest::newRow(QByteArray(b).toPercentEncoding(" {}[]:,\"\\").constData()) << QByteArray(b);
        // The explicit length keeps the NUL in the body; a QByteArray built from a bare const char
        // * stops at the first one.
        QTest::newRow("NUL after object") << QByteArray("{}\0", 3);
        QTest::newRow("NUL inside string") << QByteArray("{\"a\":\"x\0y\"}", 11);
        // The outer object adds a level of its own: 1023 arrays make 1024 levels, 1024 arrays make
        // 1025. QJsonDocument refuses nesting that is too deep, and both parsers have to switch
        // from accepting to refusing at the same depth.
        auto nested = [](int depth) {
            QByteArray b = "{\"a\":";
            b += QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
            return b;
        };
        QTest::newRow("nesting 1023") << nested(1023);
        QTest::newRow("nesting 1024") << nested(1024);
        QTest::newRow("nesting 5000") << nested(5000);
    }
    void sameAcceptance()
    {
        QFETCH(QByteArray, body);
        // The expected result is Qt's own verdict, worked out at run time, so the table carries no
        // expectations to keep up to date.
        QCOMPARE(FastDocument::parse(body).has_value(), qtAccepts(body));
        // The envelope must pass on the parser's verdict unchanged: odd values inside a valid
        // object are no reason to refuse the body.
        QCOMPARE(ApiEnvelope<EmptyPayload>::decode(body).has_value(), qtAccepts(body));
    }

    // Values as each payload reads them: every field kind, odd values under the keys.
    void sameRecords_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("home") << QByteArray(R"({"code":"0","msg":7.5,"data":{"site_name":"站",
            "channels":[{"id":"3","title":"电视剧","path":"tv","sub_categories":[{"kind":null}]}],
            "hero":[{"id":1e3,"title":"caf\u00e9","genres":["a","b"],"rate":0.0}],
            "continue_watching":[{"progress":"12.5","duration":1e2,"timestamp":1.7e12,"id":""}],
            "shelves":[{"id":5,"items":[{"title":"x","actors":["\ud83d\ude00"]}],"layout":""}]}})");
        QTest::newRow("detail") << QByteArray(R"({"data":{"film":[],"vod_matches":[{"vod_id":"012",
            "source_key":"a"}],"related":[{},null],"is_favorited":2.0,"watch_history":{}}})");
        QTest::newRow("escaped keys") << QByteArray(R"({"\u0063ode":404,"data":{"\u0066ilm":{"t\u0069tle":"t"},
            "is_favorited":true,"is_favorited":false}})");
        QTest::newRow("wrong kinds") << QByteArray(R"({"code":[],"msg":{},"data":{"film":"x",
            "related":{},"vod_matches":"y","is_favorited":"1","watch_history":[]}})");
        // 9223372036854775807 is the largest qint64 and 9223372036854775808 is one past it, so the
        // two numbers fall on either side of the integer range.
        QTest::newRow("numbers") << QByteArray(R"({"code":9223372036854775807,"data":{"film":{
            "id":"+12","rate":-0.25,"year":1e-7,"region":123456789.125,"duration":1e21,
            "episode_info":-0,"media_type":9223372036854775808}}})");
        QTest::newRow("search") << QByteArray(R"({"data":{"list":[{"id":"9","subName":"s",
            "picSlide":"p","doubanId":1,"vod_class":"a,b","tags":[],"blurb":"<p>x</p>"}],
            "page":0,"limit":-5}})");
    }
    // Rows must be valid JSON objects, since the last check dereferences the decoded envelope and
    // the parsed object without testing them.
    void sameRecords()
    {
        QFETCH(QByteArray, body);
        // Each body goes through payload types it was not written for as well, which covers
        // missing keys and shared keys of another kind.
        comparePaths<HomeData>(body);
        comparePaths<FilmDetailData>(body);
        comparePaths<VodSearchData>(body);
        comparePaths<AppUpdateInfo>(body);
        comparePaths<FavoriteToggleData>(body);
        // EmptyPayload has no fields to compare.
        QCOMPARE(ApiEnvelope<EmptyPayload>::decode(body)->data.has_value(), quorlin::json::parseObject(body)->contains(QLatin1StringView("data")) && !quorlin::json::parseObject(body)->value(QLatin1StringView("data")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestFastJson)
#include "tst_fast_json.moc"
