// Decoding, derived values, equality and writing of the service records.
#include "ApiModels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Turns fixture text into a record. A fixture that does not parse, or that decode() refuses, ends
// the run through qFatal, since that is an error in the test and not a result to compare. Callers
// therefore get a plain T and need no check of their own.
template <typename T>
T decodeJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", json.constData());
    // QJsonDocument holds an object or an array at its top level, so these two cases cover what a
    // parsed document can be.
    const QJsonValue v = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    std::optional<T> out = T::decode(v);
    if (!out)
        qFatal("fixture did not decode: %s", json.constData());
    return *out;
}

// Builds an item through the decoder rather than by setting members, so the keys are JSON keys
// such as vod_class. Field values are written as JSON strings, numbers included: an id is passed
// as "77".
VodDramaItem item(std::initializer_list<std::pair<const char *, QString>> fields,
                  QStringList tags = {})
{
    QJsonObject o;
    for (const auto &[k, v] : fields)
        o.insert(QLatin1StringView(k), v);
    o.insert(QLatin1StringView("tags"), QJsonArray::fromStringList(tags));
    // Dereferenced without a check because an item decodes from any JSON object, which
    // recordsFailOnlyOnNonObjects() verifies.
    return *VodDramaItem::decode(o);
}

// JSON has no notation for NaN or infinity, so these values reach a record by assignment in the
// tests, not through decodeJson().
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Most slots come in pairs: Qt Test calls the slot ending in _data first to fill a table, then the
// slot of the same name once per row. QFETCH finds a column by name and type, so both must match
// the addColumn call exactly.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // Every record decodes from an object and fails only on other JSON values.
    void recordsFailOnlyOnNonObjects_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("object") << QJsonValue(QJsonObject()) << true;
        QTest::newRow("array") << QJsonValue(QJsonArray()) << false;
        // The text looks like an object but is a JSON string; decoding must go by the value's type
        // and not parse the text again.
        QTest::newRow("string") << QJsonValue(QStringLiteral("{}")) << false;
        QTest::newRow("number") << QJsonValue(1) << false;
        QTest::newRow("bool") << QJsonValue(true) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        // Undefined is what QJsonObject::value() gives for a missing key, so a nested record that
        // is absent takes this path.
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void recordsFailOnlyOnNonObjects()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QCOMPARE(FilmCard::decode(value).has_value(), decodes);
        QCOMPARE(TvSubCategory::decode(value).has_value(), decodes);
        QCOMPARE(TvChannel::decode(value).has_value(), decodes);
        QCOMPARE(TvShelf::decode(value).has_value(), decodes);
        QCOMPARE(SortOption::decode(value).has_value(), decodes);
        QCOMPARE(FilterPresets::decode(value).has_value(), decodes);
        QCOMPARE(ChannelsData::decode(value).has_value(), decodes);
        QCOMPARE(FilmPageData::decode(value).has_value(), decodes);
        QCOMPARE(VodSourceInfo::decode(value).has_value(), decodes);
        QCOMPARE(VodSourcesData::decode(value).has_value(), decodes);
        QCOMPARE(VodDramaItem::decode(value).has_value(), decodes);
        QCOMPARE(VodSearchData::decode(value).has_value(), decodes);
        QCOMPARE(VodMatchResult::decode(value).has_value(), decodes);
        QCOMPARE(VodMatchData::decode(value).has_value(), decodes);
        QCOMPARE(VodEpisode::decode(value).has_value(), decodes);
        QCOMPARE(VodDetailData::decode(value).has_value(), decodes);
        QCOMPARE(VodParseData::decode(value).has_value(), decodes);
        QCOMPARE(MemberProfile::decode(value).has_value(), decodes);
        QCOMPARE(PasswordLoginData::decode(value).has_value(), decodes);
        QCOMPARE(WatchHistoryItem::decode(value).has_value(), decodes);
        QCOMPARE(HistoryListData::decode(value).has_value(), decodes);
        QCOMPARE(FavoriteItem::decode(value).has_value(), decodes);
        QCOMPARE(FavoriteListData::decode(value).has_value(), decodes);
        QCOMPARE(FavoriteToggleData::decode(value).has_value(), decodes);
        QCOMPARE(AppUpdateInfo::decode(value).has_value(), decodes);
        QCOMPARE(HomeData::decode(value).has_value(), decodes);
        QCOMPARE(FilmDetailData::decode(value).has_value(), decodes);
        // EmptyPayload is the exception: it stands outside the decodes column and must accept all
        // seven values, undefined included.
        QVERIFY(EmptyPayload::decode(value).has_value());
    }

    // Each field's key and rule: a full object decodes into every field.
    void filmCardKeys()
    {
        // The types are mixed on purpose: id is text and must become the number 42, while
        // douban_id and rate are numbers and must become the texts 123 and 7. The trailing
        // camel-case doubanId must not replace the value read from douban_id.
        const FilmCard c = decodeJson<FilmCard>(R"({"id":"42","douban_id":123,"title":"T",
            "rate":7,"year":"2024","region":"R","duration":"90","episode_info":"E",
            "media_type":"movie","genres":["g"],"directors":["d"],"actors":["a","b"],
            "poster":"p","backdrop":"b","synopsis":"s","doubanId":"ignored"})");
        QCOMPARE(c.id, 42);
        QCOMPARE(c.doubanId, QStringLiteral("123"));
        QCOMPARE(c.title, QStringLiteral("T"));
        QCOMPARE(c.rate, QStringLiteral("7"));
        QCOMPARE(c.year, QStringLiteral("2024"));
        QCOMPARE(c.region, QStringLiteral("R"));
        QCOMPARE(c.duration, QStringLiteral("90"));
        QCOMPARE(c.episodeInfo, QStringLiteral("E"));
        QCOMPARE(c.mediaType, QStringLiteral("movie"));
        QCOMPARE(c.genres, QStringList{"g"});
        QCOMPARE(c.directors, QStringList{"d"});
        QCOMPARE(c.actors, (QStringList{"a", "b"}));
        QCOMPARE(c.poster, QStringLiteral("p"));
        QCOMPARE(c.backdrop, QStringLiteral("b"));
        QCOMPARE(c.synopsis, QStringLiteral("s"));
        // With no keys present the decoder must give the same record as the default constructor,
        // so missing fields need no special care by callers.
        QVERIFY(decodeJson<FilmCard>("{}") == FilmCard{});
        // A number with a fraction is not cut down to 42; it counts as no integer and leaves the
        // default 0.
        QCOMPARE(decodeJson<FilmCard>(R"({"id":42.5})").id, 0);
        // One element of the wrong type empties the whole list. Keeping the good part, here a,
        // would hide that the answer was damaged.
        QCOMPARE(decodeJson<FilmCard>(R"({"genres":["a",1]})").genres, QStringList{});
        QCOMPARE(decodeJson<FilmCard>(R"({"genres":"a"})").genres, QStringList{});
    }

    void filmCardStableId_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("doubanId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // With no positive id the result is doubanId, a colon and the title. Both are empty here,
        // so the colon stands alone, and all blank cards share this key.
        QTest::newRow("empty card") << qint64(0) << QString() << QString() << QStringLiteral(":");
        QTest::newRow("zero id") << qint64(0) << QStringLiteral("123") << QStringLiteral("X")
                                 << QStringLiteral("123:X");
        // A negative id is treated like zero: the fallback 123:X is used, not id:-5.
        QTest::newRow("negative id") << qint64(-5) << QStringLiteral("123") << QStringLiteral("X")
                                     << QStringLiteral("123:X");
        QTest::newRow("positive id") << qint64(7) << QStringLiteral("123") << QStringLiteral("X")
                                     << QStringLiteral("id:7");
        // One is the smallest id that counts, which pins the limit between the two forms at
        // greater than zero.
        QTest::newRow("id one") << qint64(1) << QString() << QString() << QStringLiteral("id:1");
    }
    void filmCardStableId()
    {
        QFETCH(qint64, id);
        QFETCH(QString, doubanId);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        FilmCard c;
        c.id = id;
        c.doubanId = doubanId;
        c.title = title;
        QCOMPARE(c.stableId(), expected);
    }

    void filmCardCleanRate_data()
    {
        QTest::addColumn<QByteArray>("rateJson");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaced") << QByteArray(R"(" 8.5 ")") << QStringLiteral("8.5");
        // Zero ratings mean there is no rating to show, so 0 and 0.0 become empty text. The rows
        // below show that this compares the trimmed text and does not convert it to a number.
        QTest::newRow("zero") << QByteArray(R"("0")") << QString();
        QTest::newRow("zero point zero") << QByteArray(R"("0.0")") << QString();
        QTest::newRow("spaced zero") << QByteArray(R"(" 0 ")") << QString();
        // In the raw string the backslash and n reach the JSON parser, which turns them into a
        // real line feed. Trimming must remove it before the comparison with 0.0.
        QTest::newRow("line feed zero") << QByteArray(R"("0.0\n")") << QString();
        // As a number this is zero too, but its text is neither 0 nor 0.0, so it passes through
        // unchanged.
        QTest::newRow("two decimals stay") << QByteArray(R"("0.00")") << QStringLiteral("0.00");
        QTest::newRow("double zero stays") << QByteArray(R"("00")") << QStringLiteral("00");
        QTest::newRow("number seven") << QByteArray("7") << QStringLiteral("7");
        QTest::newRow("number zero") << QByteArray("0") << QString();
        QTest::newRow("number zero real") << QByteArray("0.0") << QString();
        QTest::newRow("missing") << QByteArray("null") << QString();
    }
    void filmCardCleanRate()
    {
        QFETCH(QByteArray, rateJson);
        QFETCH(QString, expected);
        // The rate is spliced in as raw JSON, so a row chooses its type as well: 7 gives
        // {"rate":7}, while a quoted value brings its own quotes.
        QCOMPARE(decodeJson<FilmCard>("{\"rate\":" + rateJson + "}").cleanRate(), expected);
    }

    void catalogueRecords()
    {
        // Sub-category kind: default "genre" for missing/null, but an empty string stays empty.
        QCOMPARE(decodeJson<TvSubCategory>("{}").kind, QStringLiteral("genre"));
        QCOMPARE(decodeJson<TvSubCategory>(R"({"kind":null})").kind, QStringLiteral("genre"));
        // The default is for a missing or null key. Text that was sent, even empty, is kept, so an
        // empty kind must be expected from a decoded record.
        QCOMPARE(decodeJson<TvSubCategory>(R"({"kind":""})").kind, QString());
        // Shelf layout default and items.
        const TvShelf shelf = decodeJson<TvShelf>(R"({"id":5,"items":[{"id":1},{}]})");
        QCOMPARE(shelf.layout, QStringLiteral("poster"));
        QCOMPARE(shelf.id, QStringLiteral("5"));
        // An empty object is still a valid element and becomes a default film, so the list has two
        // entries and not one.
        QCOMPARE(shelf.items.size(), 2);
        // One bad sub-category empties the list.
        QCOMPARE(decodeJson<TvChannel>(R"({"sub_categories":[{"title":"a"},1]})")
                     .subCategories.size(), 0);
        // value(0) returns a default record when the list is empty, so a decoding error shows up
        // as a failed comparison instead of an out-of-range access.
        QCOMPARE(decodeJson<TvChannel>(R"({"sub_categories":[{"title":"a"}]})")
                     .subCategories.value(0).title, QStringLiteral("a"));
    }

    void sortOptionId_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("value") << QStringLiteral("最新") << QStringLiteral("new")
                               << QStringLiteral("new");
        // An option without a value is identified by its label instead, so it still has an id to
        // select it by.
        QTest::newRow("empty value") << QStringLiteral("X") << QString() << QStringLiteral("X");
        // A single blank is not empty. The value is used as it was sent, without trimming, and the
        // label X is not taken.
        QTest::newRow("space value") << QStringLiteral("X") << QStringLiteral(" ")
                                     << QStringLiteral(" ");
    }
    void sortOptionId()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // The inner parentheses are needed: the preprocessor does not group by braces, so the
        // comma in SortOption{label, value} would otherwise split the macro's arguments.
        QCOMPARE((SortOption{label, value}.id()), expected);
    }

    void channelsDataFilters_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("years");
        QTest::newRow("missing") << QByteArray("{}") << QStringList{};
        QTest::newRow("null") << QByteArray(R"({"filters":null})") << QStringList{};
        // Filters of a wrong type must not make the surrounding record fail; they give the same
        // empty presets as a missing key.
        QTest::newRow("array") << QByteArray(R"({"filters":[]})") << QStringList{};
        QTest::newRow("string") << QByteArray(R"({"filters":"x"})") << QStringList{};
        // A partial object fills what it has. The test body expects genres, regions and sorts to
        // be empty in this row as in the others.
        QTest::newRow("years only") << QByteArray(R"({"filters":{"years":["2024","2023"]}})")
                                    << QStringList{"2024", "2023"};
    }
    void channelsDataFilters()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, years);
        const ChannelsData d = decodeJson<ChannelsData>(json);
        QCOMPARE(d.filters.years, years);
        QVERIFY(d.filters.genres.isEmpty());
        QVERIFY(d.filters.regions.isEmpty());
        QVERIFY(d.filters.sorts.isEmpty());
    }

    void filmPageBounds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("pageSize");
        QTest::addColumn<qint64>("totalPages");
        QTest::addColumn<int>("items");
        QTest::newRow("defaults") << QByteArray("{}") << qint64(0) << qint64(1) << qint64(20)
                                  << qint64(1) << 0;
        // A page size of 0 is raised to the lower limit 1, not replaced by the default 20. The
        // default is for a missing key, the limit for a value that is too small.
        QTest::newRow("page size zero") << QByteArray(R"({"page_size":0})") << qint64(0)
                                        << qint64(1) << qint64(1) << qint64(1) << 0;
        QTest::newRow("negative page") << QByteArray(R"({"page":-3})") << qint64(0) << qint64(1)
                                       << qint64(20) << qint64(1) << 0;
        // The total has no lower limit, unlike page and pageSize: -1 arrives as -1, so code that
        // uses it has to expect a negative number.
        QTest::newRow("negative total stays") << QByteArray(R"({"total":-1})") << qint64(-1)
                                              << qint64(1) << qint64(20) << qint64(1) << 0;
        QTest::newRow("total pages text") << QByteArray(R"({"total_pages":"12"})") << qint64(0)
                                          << qint64(1) << qint64(20) << qint64(12) << 0;
        // The 3 is no film, so items becomes empty although {} was good. The page numbers still
        // take their defaults and the record itself decodes.
        QTest::newRow("bad item") << QByteArray(R"({"items":[{},3]})") << qint64(0) << qint64(1)
                                  << qint64(20) << qint64(1) << 0;
        QTest::newRow("items") << QByteArray(R"({"items":[{},{}],"page":2})") << qint64(0)
                               << qint64(2) << qint64(20) << qint64(1) << 2;
    }
    void filmPageBounds()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, total);
        QFETCH(qint64, page);
        QFETCH(qint64, pageSize);
        QFETCH(qint64, totalPages);
        QFETCH(int, items);
        const FilmPageData d = decodeJson<FilmPageData>(json);
        QCOMPARE(d.total, total);
        QCOMPARE(d.page, page);
        QCOMPARE(d.pageSize, pageSize);
        QCOMPARE(d.totalPages, totalPages);
        QCOMPARE(d.items.size(), items);
    }

    void vodDramaItemKeys()
    {
        // These are the spellings the item must not accept: sub_name, pic_slide and douban_id in
        // snake case, and vodClass in camel case. A wrong key is ignored without an error, leaving
        // the field empty.
        const VodDramaItem snake = decodeJson<VodDramaItem>(
            R"({"sub_name":"a","pic_slide":"b","douban_id":"c","vodClass":"d"})");
        QVERIFY(snake.subName.isEmpty() && snake.picSlide.isEmpty() && snake.doubanId.isEmpty()
                && snake.vodClass.isEmpty());
        // The accepted keys mix two styles: subName, picSlide and doubanId, but vod_class. Making
        // them uniform in the decoder would lose fields.
        const VodDramaItem camel = decodeJson<VodDramaItem>(
            R"({"id":"9","subName":"a","picSlide":"b","doubanId":"c","vod_class":"d","total":"3",
                "time":"t","tags":["x"]})");
        QCOMPARE(camel.id, 9);
        QCOMPARE(camel.subName, QStringLiteral("a"));
        QCOMPARE(camel.picSlide, QStringLiteral("b"));
        QCOMPARE(camel.doubanId, QStringLiteral("c"));
        QCOMPARE(camel.vodClass, QStringLiteral("d"));
        QCOMPARE(camel.total, 3);
        QCOMPARE(camel.time, QStringLiteral("t"));
        // Both spellings are present with different values, so the result shows which key was
        // read: a comes from subName, x would have come from sub_name.
        const VodDetailData detail = decodeJson<VodDetailData>(
            R"({"subName":"a","picSlide":"b","vod_class":"d","sub_name":"x",
                "episodes":[{"name":"第1集","url":"u1"}]})");
        QCOMPARE(detail.subName, QStringLiteral("a"));
        QCOMPARE(detail.picSlide, QStringLiteral("b"));
        QCOMPARE(detail.vodClass, QStringLiteral("d"));
        // An episode's id is its name and url joined by two colons: 第1集 and u1 give 第1集::u1. Two
        // episodes with the same name but different urls thus stay apart.
        QCOMPARE(detail.episodes.value(0).id(), QStringLiteral("第1集::u1"));
        QCOMPARE(decodeJson<VodDetailData>(R"({"episodes":[{"name":"a"},"b"]})").episodes.size(), 0);
    }

    void resourceSiteRecords()
    {
        const VodSourceInfo s = decodeJson<VodSourceInfo>(R"({"key":12,"sort_order":"3"})");
        QCOMPARE(s.key, QStringLiteral("12"));
        QCOMPARE(s.sortOrder, 3);
        // Here the snake-case sort_order is the key. The camel-case spelling is ignored and the
        // field stays 0, the opposite of subName on the item record.
        QCOMPARE(decodeJson<VodSourceInfo>(R"({"sortOrder":3})").sortOrder, 0);

        const VodSearchData empty = decodeJson<VodSearchData>("{}");
        QCOMPARE(empty.list.size(), 0);
        QCOMPARE(empty.page, 1);
        QCOMPARE(empty.pagecount, 1);
        QCOMPARE(empty.limit, 24);
        QCOMPARE(empty.total, 0);
        // Search pages are taken as sent: 0 and -5 are not raised to 1, unlike the page numbers of
        // FilmPageData. The defaults 1 and 24 apply to missing keys.
        const VodSearchData raw = decodeJson<VodSearchData>(R"({"page":0,"limit":-5})");
        QCOMPARE(raw.page, 0);
        QCOMPARE(raw.limit, -5);
        // An empty array is not an object, so it spoils the list just as a number or text would,
        // and the good entry with id 1 goes too.
        QCOMPARE(decodeJson<VodSearchData>(R"({"list":[{"id":1},[]]})").list.size(), 0);

        QCOMPARE(decodeJson<VodMatchData>("{}").cached, false);
        QCOMPARE(decodeJson<VodMatchData>(R"({"cached":1})").cached, true);
        // A flag may be a JSON boolean or a number, but text does not count, so "true" in quotes
        // reads as false.
        QCOMPARE(decodeJson<VodMatchData>(R"({"cached":"true"})").cached, false);

        // The id is built from the decoded number, not from the text sent: 012 becomes 12 and the
        // result is a:12. Sources that write the same id with and without a leading zero therefore
        // agree.
        QCOMPARE(decodeJson<VodMatchResult>(R"({"source_key":"a","vod_id":"012"})").id(),
                 QStringLiteral("a:12"));
        QCOMPARE(decodeJson<VodMatchResult>("{}").id(), QStringLiteral(":0"));
        // A negative vod id is kept in the identifier, unlike in FilmCard::stableId(), where an id
        // below 1 leads to the fallback.
        QCOMPARE(decodeJson<VodMatchResult>(R"({"vod_id":-4})").id(), QStringLiteral(":-4"));

        const VodParseData p = decodeJson<VodParseData>(R"({"play_url":"a","proxy_url":"b"})");
        QCOMPARE(p.playUrl, QStringLiteral("a"));
        QCOMPARE(p.proxyUrl, QStringLiteral("b"));
        QCOMPARE(decodeJson<VodSourcesData>(R"({"sources":[{"key":"k"}],"selected_key":"k"})")
                     .sources.value(0).key, QStringLiteral("k"));
    }

    void toFilmCardGenres_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("vodClass");
        QTest::addColumn<QStringList>("expected");
        // Comma, blank, slash and ideographic comma all cut. The blanks around the slash produce
        // empty pieces between 喜剧 and 犯罪, and these must be dropped to leave four genres.
        QTest::newRow("class split on four separators")
            << QStringList{} << QStringLiteral("动作,喜剧 / 犯罪、剧情")
            << QStringList{"动作", "喜剧", "犯罪", "剧情"};
        QTest::newRow("class of separators only") << QStringList{} << QStringLiteral(", ,  ,")
                                                  << QStringList{};
        // Line feed and tab do not act as separators here but are trimmed from the ends of the
        // pieces: the text is cut at the comma and then cleaned.
        QTest::newRow("class pieces trimmed of line breaks") << QStringList{}
                                                             << QStringLiteral("\n动作\t,喜剧")
                                                             << QStringList{"动作", "喜剧"};
        QTest::newRow("duplicates stay") << QStringList{} << QStringLiteral("a,a")
                                         << QStringList{"a", "a"};
        QTest::newRow("full-width comma does not cut") << QStringList{} << QStringLiteral("a，b")
                                                       << QStringList{"a，b"};
        // When the item has tags they are taken over as they are and vod_class is not looked at.
        // Trimming belongs to the split of the class text, so the blanks around 剧情 remain.
        QTest::newRow("tags win untrimmed") << QStringList{" 剧情 "} << QStringLiteral("动作")
                                            << QStringList{" 剧情 "};
        // The choice depends on whether the list is empty, not on its contents. One empty tag
        // makes a list of size 1, so 动作 is not used.
        QTest::newRow("empty tag kept") << QStringList{""} << QStringLiteral("动作")
                                        << QStringList{""};
    }
    void toFilmCardGenres()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, vodClass);
        QFETCH(QStringList, expected);
        QCOMPARE(item({{"vod_class", vodClass}}, tags).toFilmCard().genres, expected);
    }

    void toFilmCardTagsMalformed()
    {
        const VodDramaItem i = decodeJson<VodDramaItem>(R"({"tags":["a",1],"vod_class":"动作"})");
        QVERIFY(i.tags.isEmpty());
        // The malformed tags were decoded to an empty list, which makes the conversion fall back
        // to the class text, just as if no tags had been sent.
        QCOMPARE(i.toFilmCard().genres, QStringList{"动作"});
    }

    void toFilmCardNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // People are cut at the ASCII comma alone. The blank after 张三 is trimmed, the empty piece
        // between the two commas is dropped, and the full-width comma stays inside 王五，赵六, which
        // makes three entries.
        QTest::newRow("commas only cut") << QStringLiteral("张三 ,李四,,王五，赵六")
                                         << QStringList{"张三", "李四", "王五，赵六"};
        QTest::newRow("slash does not cut") << QStringLiteral("甲/乙") << QStringList{"甲/乙"};
        // Unlike genres, names keep a line feed at their end: the trimming here covers blanks such
        // as space, tab and U+3000, but not line breaks. One shared trim for both would change
        // this result.
        QTest::newRow("line feed kept") << QStringLiteral("张三\n,李四") << QStringList{"张三\n", "李四"};
        QTest::newRow("tab and ideographic space trimmed") << QStringLiteral("\t甲\u3000,")
                                                           << QStringList{"甲"};
        QTest::newRow("ends and blanks dropped") << QStringLiteral(", , ,") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("ideographic comma does not cut") << QStringLiteral("a、b")
                                                        << QStringList{"a、b"};
    }
    void toFilmCardNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The same text goes into director and actor, so a row proves that both fields follow the
        // same splitting rule.
        const FilmCard c = item({{"director", text}, {"actor", text}}).toFilmCard();
        QCOMPARE(c.directors, expected);
        QCOMPARE(c.actors, expected);
    }

    void toFilmCardFields_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QString>("pic");
        QTest::addColumn<QString>("picSlide");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("episodeInfo");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("backdrop");
        // A zero score gives an empty rate, by the same rule as cleanRate(). With no remarks the
        // episode info falls back to the year, which the test body sets to 2024, so that value
        // appears in the rows without remarks.
        QTest::newRow("zero score") << "0" << "" << "" << "" << "" << "2024" << "" << "";
        QTest::newRow("zero point zero score") << "0.0" << "" << "" << "" << "" << "2024" << ""
                                               << "";
        QTest::newRow("spaced zero score") << " 0.0 " << "" << "" << "" << "" << "2024" << ""
                                           << "";
        QTest::newRow("two decimals score") << "0.00" << "" << "" << "" << "0.00" << "2024" << ""
                                            << "";
        // The score is trimmed on its way into the card, line feed included, and 8.5 remains.
        // Remarks that are present replace the year as episode info.
        QTest::newRow("score line feed") << "8.5\n" << "更新至10集" << "" << "" << "8.5"
                                         << "更新至10集" << "" << "";
        // The remarks are tested for being empty without trimming, so a single blank is passed on
        // and the year is not used.
        QTest::newRow("remarks of a space") << "" << " " << "" << "" << "" << " " << "" << "";
        // Each image stands in for the other when one is missing. With both present the poster
        // takes pic and the backdrop takes picSlide, as the last row shows.
        QTest::newRow("slide only") << "" << "" << "" << "s" << "" << "2024" << "s" << "s";
        QTest::newRow("pic only") << "" << "" << "p" << "" << "" << "2024" << "p" << "p";
        QTest::newRow("both images") << "" << "" << "p" << "s" << "" << "2024" << "p" << "s";
    }
    void toFilmCardFields()
    {
        QFETCH(QString, score);
        QFETCH(QString, remarks);
        QFETCH(QString, pic);
        QFETCH(QString, picSlide);
        QFETCH(QString, rate);
        QFETCH(QString, episodeInfo);
        QFETCH(QString, poster);
        QFETCH(QString, backdrop);
        // The fixed fields have short, distinct values, so a mix-up between title, region or
        // doubanId shows at once. The blurb holds markup to prove that the synopsis goes through
        // the HTML cleaning.
        const FilmCard c = item({{"id", "77"}, {"name", "N"}, {"doubanId", "D"}, {"year", "2024"},
                                 {"area", "A"}, {"score", score}, {"remarks", remarks},
                                 {"pic", pic}, {"picSlide", picSlide}, {"blurb", "<p>x</p>"}})
                               .toFilmCard();
        // The item's own id 77 must not end up in the card. With the id at 0, stableId() of such a
        // card is formed from doubanId and title, here D:N.
        QCOMPARE(c.id, 0);
        QCOMPARE(c.title, QStringLiteral("N"));
        QCOMPARE(c.doubanId, QStringLiteral("D"));
        QCOMPARE(c.region, QStringLiteral("A"));
        QCOMPARE(c.year, QStringLiteral("2024"));
        QCOMPARE(c.duration, QString());
        QCOMPARE(c.mediaType, QString());
        QCOMPARE(c.synopsis, QStringLiteral("x"));
        QCOMPARE(c.rate, rate);
        QCOMPARE(c.episodeInfo, episodeInfo);
        QCOMPARE(c.poster, poster);
        QCOMPARE(c.backdrop, backdrop);
        // An item without data must give a card without data: the fallbacks for episode info and
        // images find nothing and add no text of their own.
        QVERIFY(VodDramaItem{}.toFilmCard() == FilmCard{});
    }

    void cleanHtmlBlurb_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        // A closing paragraph tag becomes a line feed and the opening one vanishes. The line feed
        // after 二 is removed by the final trim.
        QTest::newRow("paragraphs") << QStringLiteral("<p>一</p><p>二</p>") << QStringLiteral("一\n二");
        QTest::newRow("upper-case break with slash") << QStringLiteral("a<BR/>b")
                                                     << QStringLiteral("a\nb");
        QTest::newRow("break with space and slash") << QStringLiteral("a<br />b")
                                                    << QStringLiteral("a\nb");
        // Line feeds that follow each other directly are merged into one.
        QTest::newRow("two breaks") << QStringLiteral("a<br><br>b") << QStringLiteral("a\nb");
        // The blank between the breaks separates the two line feeds, so they are not merged and
        // the blank line stays with its space.
        QTest::newRow("break space break") << QStringLiteral("a<br> <br>b")
                                           << QStringLiteral("a\n \nb");
        // A break with an attribute is not recognised as a break. It is removed like any other
        // tag, so the letters on both sides join up.
        QTest::newRow("break with attribute") << QStringLiteral("a<br class=\"x\">b")
                                              << QStringLiteral("ab");
        QTest::newRow("closing paragraph any case") << QStringLiteral("a</P>b")
                                                    << QStringLiteral("a\nb");
        // The tag pattern must match across a line feed. If it stopped at the end of a line, this
        // span would be left in the text.
        QTest::newRow("tag across lines") << QStringLiteral("a<span\nclass=x>b</span>")
                                          << QStringLiteral("ab");
        // Shows the order of the entity replacements: the ampersand goes first, turning &amp;lt;
        // into &lt;, which the later step then turns into an angle bracket. In the other order
        // &lt; would remain.
        QTest::newRow("ampersand then lt") << QStringLiteral("x &amp;lt; y") << QStringLiteral("x < y");
        // Tags are removed before entities are decoded. The other way round, the decoded <b> would
        // be taken for a tag and lost from the text.
        QTest::newRow("escaped tag stays") << QStringLiteral("&lt;b&gt;") << QStringLiteral("<b>");
        QTest::newRow("capital entity stays") << QStringLiteral("&NBSP;") << QStringLiteral("&NBSP;");
        QTest::newRow("entities") << QStringLiteral("&quot;a&quot;&nbsp;&#39;b&#39;")
                                  << QStringLiteral("\"a\" 'b'");
        // The carriage return is treated as horizontal white space and becomes a blank, so a blank
        // is left before the line feed.
        QTest::newRow("carriage return line feed") << QStringLiteral("a\r\nb")
                                                   << QStringLiteral("a \nb");
        QTest::newRow("tab run") << QStringLiteral("a \t\t b") << QStringLiteral("a b");
        QTest::newRow("spaces only") << QStringLiteral("    ") << QString();
        QTest::newRow("outer ideographic space trimmed") << QStringLiteral("\u3000a\u3000")
                                                         << QStringLiteral("a");
        // An angle bracket with no closing one after it is not a tag and must survive as text.
        QTest::newRow("lone angle") << QStringLiteral("a < b") << QStringLiteral("a < b");
    }
    void cleanHtmlBlurb()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(cleanHTMLBlurb(html), expected);
    }

    void playbackRequestIdentity()
    {
        FilmCard film;
        film.title = QStringLiteral("片名");
        const QList<VodEpisode> episodes{{QStringLiteral("第1集"), QStringLiteral("u1")}};
        // Two requests built from the same arguments are meant to differ: construction draws a new
        // uuid, and equality takes it into account. Starting the same episode twice thus gives two
        // distinct requests.
        const PlaybackRequest a(film, {}, 0, episodes, 0, 12.5, {});
        const PlaybackRequest b(film, {}, 0, episodes, 0, 12.5, {});
        QVERIFY(!(a == b));
        QVERIFY(a.uuid() != b.uuid());
        QVERIFY(!a.uuid().isNull());
        // Copying, in contrast, keeps the uuid, so the copy is equal to its source and must have
        // the same hash.
        const PlaybackRequest copy = a;
        QVERIFY(copy == a);
        QCOMPARE(qHash(copy, 3), qHash(a, 3));
        PlaybackRequest assigned;
        assigned = a;
        QVERIFY(assigned == a);
        QCOMPARE(a.startPositionSeconds, 12.5);
        QCOMPARE(a.episodes, episodes);
        // The set needs equality and hash to agree: copy falls together with a, while b stays
        // separate because of its uuid, which leaves two members.
        QSet<PlaybackRequest> set{a, b, copy};
        QCOMPARE(set.size(), 2);
    }

    void detailTargetEquality_data()
    {
        QTest::addColumn<DetailTarget>("a");
        QTest::addColumn<DetailTarget>("b");
        QTest::addColumn<bool>("equal");
        VodSourceInfo site{QStringLiteral("s1"), QStringLiteral("站"), 0, 0, QString()};
        VodDramaItem it;
        it.id = 5;
        // The same visible word in two encodings: here é is one code point, below it is e followed
        // by a combining accent. A plain QString comparison would call them different.
        it.name = QStringLiteral("caf\u00E9");
        VodDramaItem decomposed = it;
        decomposed.name = QStringLiteral("cafe\u0301");
        VodDramaItem other = it;
        other.id = 6;
        VodSourceInfo otherSite = site;
        // One changed field of the site is enough to make two vod targets differ, even when their
        // items are the same.
        otherSite.priority = 1;
        QTest::newRow("same film") << DetailTarget::film(1, "d", "t") << DetailTarget::film(1, "d", "t")
                                   << true;
        QTest::newRow("film composed title")
            << DetailTarget::film(0, "d", QStringLiteral("caf\u00E9"))
            << DetailTarget::film(0, "d", QStringLiteral("cafe\u0301")) << true;
        QTest::newRow("film case counts") << DetailTarget::film(1, "d", "T")
                                          << DetailTarget::film(1, "d", "t") << false;
        QTest::newRow("film other id") << DetailTarget::film(1, "d", "t")
                                       << DetailTarget::film(2, "d", "t") << false;
        QTest::newRow("same vod") << DetailTarget::vod(site, it) << DetailTarget::vod(site, decomposed)
                                  << true;
        QTest::newRow("vod other item") << DetailTarget::vod(site, it)
                                        << DetailTarget::vod(site, other) << false;
        QTest::newRow("vod other site priority") << DetailTarget::vod(site, it)
                                                 << DetailTarget::vod(otherSite, it) << false;
        // Both payloads are empty, so the kind of target is all that is left to tell them apart;
        // equality must compare it as well.
        QTest::newRow("film vs vod") << DetailTarget::film(0, "", "") << DetailTarget::vod({}, {})
                                     << false;
    }
    void detailTargetEquality()
    {
        QFETCH(DetailTarget, a);
        QFETCH(DetailTarget, b);
        QFETCH(bool, equal);
        // Compared in both directions, as equality must be symmetric; a comparison that looked at
        // the kind of one side alone could fail in one of them.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        // Equal targets must hash alike. For unequal ones nothing is checked, because two
        // different values may share a hash.
        if (equal)
            QCOMPARE(qHash(a, 11), qHash(b, 11));
        QVERIFY(DetailTarget::film(FilmCard{}).isFilm());
    }

    // Texts compare by canonical equivalence in every record, and hashes agree.
    void recordEqualityIsCanonical()
    {
        const QString composed = QStringLiteral("\u00E9");
        const QString decomposed = QStringLiteral("e\u0301");
        FilmCard a, b;
        a.genres = {composed};
        b.genres = {decomposed};
        QVERIFY(a == b);
        // If the hash were taken from the raw code units, the two spellings would be equal but
        // land in different buckets of a QSet or QHash, and lookups would miss.
        QCOMPARE(qHash(a, 1), qHash(b, 1));
        // Canonical equivalence covers the encoding of a letter, not its case: a capital E with
        // the accent is a different text.
        b.genres = {QStringLiteral("E\u0301")};
        QVERIFY(!(a == b));

        VodSourceInfo s1{composed, {}, 1, 2, {}}, s2{decomposed, {}, 1, 2, {}};
        QVERIFY(s1 == s2);
        QCOMPARE(qHash(s1), qHash(s2));
        s2.sortOrder = 3;
        QVERIFY(!(s1 == s2));

        VodEpisode e1{composed, QStringLiteral("u")}, e2{decomposed, QStringLiteral("u")};
        QVERIFY(e1 == e2);
        QCOMPARE(qHash(e1), qHash(e2));

        WatchHistoryItem h1, h2;
        h1.title = composed;
        h2.title = decomposed;
        QVERIFY(h1 == h2);
        QCOMPARE(qHash(h1), qHash(h2));
        // Changing a single number after the equal comparison shows that the records were not
        // equal merely because their other fields are ignored.
        h2.progress = 1;
        QVERIFY(!(h1 == h2));

        FavoriteItem f1, f2;
        f1.title = composed;
        f2.title = decomposed;
        QVERIFY(f1 == f2);
        QCOMPARE(qHash(f1), qHash(f2));

        MemberProfile m1, m2;
        m1.nickname = composed;
        m2.nickname = decomposed;
        QVERIFY(m1 == m2);
        QCOMPARE(qHash(m1), qHash(m2));
        m2.isVip = true;
        QVERIFY(!(m1 == m2));
    }

    void historyDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("dedupeKey");
        // An empty id is rebuilt as content id, source key, vod id and title joined by hyphens.
        // With defaults that is 0 and three hyphens before empty parts. The dedupe key has its own
        // rule and ends at the source form v::.
        QTest::newRow("empty object") << QByteArray("{}") << QStringLiteral("0---")
                                      << QStringLiteral("v::");
        QTest::newRow("id replaced from fields")
            << QByteArray(R"({"content_id":42,"source_key":"s1","vod_id":7,"title":"片名"})")
            << QStringLiteral("42-s1-7-片名") << QStringLiteral("cid:42");
        // The two keys treat -3 differently. The rebuilt id writes the number as it is, while the
        // dedupe key wants a positive content id, finds the title empty too and falls to v:s1:7.
        QTest::newRow("negative content id in id")
            << QByteArray(R"({"content_id":-3,"source_key":"s1","vod_id":"7","title":""})")
            << QStringLiteral("-3-s1-7-") << QStringLiteral("v:s1:7");
        // A blank counts as an id that was sent, so it is not replaced. The test for replacement
        // is emptiness without trimming.
        QTest::newRow("space id kept") << QByteArray(R"({"id":" "})") << QStringLiteral(" ")
                                       << QStringLiteral("v::");
        QTest::newRow("number id") << QByteArray(R"({"id":5})") << QStringLiteral("5")
                                   << QStringLiteral("v::");
        // The rebuilt id keeps the title's outer blanks and capitals; the dedupe key trims and
        // lower-cases it. The two texts must therefore not be used in place of each other.
        QTest::newRow("null id replaced") << QByteArray(R"({"id":null,"title":" The Film "})")
                                          << QStringLiteral("0--- The Film ")
                                          << QStringLiteral("t:the film");
    }
    void historyDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, dedupeKey);
        const WatchHistoryItem h = decodeJson<WatchHistoryItem>(json);
        QCOMPARE(h.id, id);
        QCOMPARE(h.dedupeKey(), dedupeKey);
    }

    void historyNumbers()
    {
        // Numbers may come as text, with blanks around them, or in real notation such as 12.0 and
        // 1.7e12. The integer fields accept a real number when it has no fraction.
        const WatchHistoryItem h = decodeJson<WatchHistoryItem>(
            R"({"progress":"12.5","duration":" 100 ","content_id":"42","timestamp":1.7e12,
                "episode":"3","percent":12.0,"remaining_minutes":"-1","server_id":9})");
        QCOMPARE(h.progress, 12.5);
        QCOMPARE(h.duration, 100.0);
        QCOMPARE(h.contentId, 42);
        // This value is far beyond 32 bits, so the field and the decoding path must be 64-bit
        // throughout.
        QCOMPARE(h.timestamp, qint64(1700000000000));
        QCOMPARE(h.episode, 3);
        QCOMPARE(h.percent, 12);
        QCOMPARE(h.remainingMinutes, -1);
        QCOMPARE(h.serverId, 9);
        QVERIFY(WatchHistoryItem{}.id.isEmpty()); // made in code: no replacement
    }

    void dedupeKey_data()
    {
        QTest::addColumn<qint64>("contentId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("vodId");
        QTest::addColumn<QString>("expected");
        // A positive content id wins over everything else. The next choice is the title, and
        // source key with vod id come last.
        QTest::newRow("content id") << qint64(5) << "Any" << "s" << "1" << "cid:5";
        QTest::newRow("trimmed lower title") << qint64(0) << " The Film\n" << "s" << "1"
                                             << "t:the film";
        // A content id of -3 is not used, and with no title either the key is made from the
        // source: v:s1:7.
        QTest::newRow("negative id, empty title") << qint64(-3) << "" << "s1" << "7" << "v:s1:7";
        // The title holds blanks, one of them ideographic, and is empty after trimming. The source
        // key and vod id are then used raw: S1 keeps its capital and the 7 its blanks.
        QTest::newRow("blank title falls through") << qint64(0) << " \u3000 " << "S1" << " 7 "
                                                   << "v:S1: 7 ";
        QTest::newRow("capital I lower-cased plainly") << qint64(0) << "IRIS" << "" << ""
                                                       << "t:iris";
    }
    void dedupeKey()
    {
        QFETCH(qint64, contentId);
        QFETCH(QString, title);
        QFETCH(QString, sourceKey);
        QFETCH(QString, vodId);
        QFETCH(QString, expected);
        WatchHistoryItem h;
        h.contentId = contentId;
        h.title = title;
        h.sourceKey = sourceKey;
        h.vodId = vodId;
        QCOMPARE(h.dedupeKey(), expected);
    }

    void computedPercent_data()
    {
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("duration");
        QTest::addColumn<qint64>("expected");
        // A positive percent that was sent is used, but not beyond 100.
        QTest::newRow("percent capped") << qint64(150) << 0.0 << 0.0 << qint64(100);
        // Progress 10 of 20 would be 50, so the expected 40 shows that the sent value goes before
        // the computed one.
        QTest::newRow("percent as sent") << qint64(40) << 10.0 << 20.0 << qint64(40);
        QTest::newRow("quarter") << qint64(0) << 30.0 << 120.0 << qint64(25);
        // 119.9 / 120 is about 99.92 percent and is cut to 99, not rounded. A film is thus not
        // shown as finished before its end.
        QTest::newRow("truncated") << qint64(0) << 119.9 << 120.0 << qint64(99);
        QTest::newRow("beyond duration") << qint64(0) << 200.0 << 100.0 << qint64(100);
        // A percent of -5 counts as not sent, so 60 / 120 gives 50.
        QTest::newRow("negative percent") << qint64(-5) << 60.0 << 120.0 << qint64(50);
        // The quotient is negative and is raised to 0, the lower end of the range.
        QTest::newRow("negative progress") << qint64(0) << -10.0 << 120.0 << qint64(0);
        QTest::newRow("zero duration") << qint64(0) << 50.0 << 0.0 << qint64(0);
        QTest::newRow("negative duration") << qint64(0) << 50.0 << -5.0 << qint64(0);
        // A comparison with NaN is false and converting NaN to an integer is undefined in C++, so
        // the method has to settle on 0 before any conversion.
        QTest::newRow("nan progress") << qint64(0) << kNaN << 100.0 << qint64(0);
        QTest::newRow("nan duration") << qint64(0) << 50.0 << kNaN << qint64(0);
        // The quotient is infinite and must be limited to 100 while it is still a double, since an
        // infinity has no integer value.
        QTest::newRow("infinite progress") << qint64(0) << kInf << 100.0 << qint64(100);
        // Infinity divided by infinity is NaN, so this gives 0 and not the 100 of the row above.
        QTest::newRow("infinite both") << qint64(0) << kInf << kInf << qint64(0);
        QTest::newRow("infinite duration") << qint64(0) << 50.0 << kInf << qint64(0);
    }
    void computedPercent()
    {
        QFETCH(qint64, percent);
        QFETCH(double, progress);
        QFETCH(double, duration);
        QFETCH(qint64, expected);
        WatchHistoryItem h;
        h.percent = percent;
        h.progress = progress;
        h.duration = duration;
        QCOMPARE(h.computedPercent(), expected);
    }

    void favorites()
    {
        FavoriteItem f;
        // The favourite's own id 77 is set to prove that it is not used: stableId() gives cid:9
        // from the content id, and the card made below has id 0.
        f.id = 77;
        f.contentId = 9;
        f.doubanId = QStringLiteral("123");
        f.title = QStringLiteral("片名");
        QCOMPARE(f.stableId(), QStringLiteral("cid:9"));
        // Without a content id the key falls back to doubanId and title with a colon between them,
        // the same form as FilmCard::stableId().
        f.contentId = 0;
        QCOMPARE(f.stableId(), QStringLiteral("123:片名"));
        QCOMPARE(FavoriteItem{}.stableId(), QStringLiteral(":"));
        f.cover = QStringLiteral("c");
        // The rate goes into the card with its blanks and its zero. Cleaning is left to the card's
        // cleanRate(), which would return empty text for this one.
        f.rate = QStringLiteral(" 0 ");
        f.year = QStringLiteral("2020");
        f.mediaType = QStringLiteral("tv");
        const FilmCard c = f.toFilmCard();
        QCOMPARE(c.id, 0);
        QCOMPARE(c.poster, QStringLiteral("c"));
        // A favourite has a single picture, so cover fills both the poster and the backdrop.
        QCOMPARE(c.backdrop, QStringLiteral("c"));
        QCOMPARE(c.rate, QStringLiteral(" 0 "));
        QCOMPARE(c.doubanId, QStringLiteral("123"));
        QCOMPARE(c.title, QStringLiteral("片名"));
        QCOMPARE(c.year, QStringLiteral("2020"));
        QCOMPARE(c.mediaType, QStringLiteral("tv"));
        QVERIFY(c.region.isEmpty() && c.duration.isEmpty() && c.episodeInfo.isEmpty()
                && c.genres.isEmpty() && c.directors.isEmpty() && c.actors.isEmpty()
                && c.synopsis.isEmpty());

        const FavoriteToggleData none = decodeJson<FavoriteToggleData>("{}");
        QVERIFY(!none.favorited);
        QVERIFY(!none.item);
        const FavoriteToggleData some =
            decodeJson<FavoriteToggleData>(R"({"favorited":true,"item":{"id":"3"}})");
        QVERIFY(some.favorited);
        QCOMPARE(some.item->id, 3);
        // An item of the wrong type leaves the optional empty but does not make the whole answer
        // fail; test the optional before reading it.
        QVERIFY(!decodeJson<FavoriteToggleData>(R"({"item":"x"})").item);
    }

    void memberAndLogin()
    {
        QCOMPARE(decodeJson<MemberProfile>(R"({"is_vip":1})").isVip, true);
        // The number 1 sets the flag, but the text 1 does not. Integer fields are more lenient:
        // vip_level accepts the text 3 in the next line.
        QCOMPARE(decodeJson<MemberProfile>(R"({"is_vip":"1"})").isVip, false);
        QCOMPARE(decodeJson<MemberProfile>(R"({"vip_level":"3"})").vipLevel, 3);
        const PasswordLoginData empty = decodeJson<PasswordLoginData>(R"({"member":{}})");
        // An empty object is a member with default values, which is not the same as no member.
        // Null and text, checked below, leave the optional empty.
        QVERIFY(empty.member);
        QVERIFY(*empty.member == MemberProfile{});
        QVERIFY(!decodeJson<PasswordLoginData>(R"({"member":"x"})").member);
        QVERIFY(!decodeJson<PasswordLoginData>(R"({"member":null})").member);
        QCOMPARE(decodeJson<PasswordLoginData>(R"({"token":123})").token, QStringLiteral("123"));
    }

    void appUpdateInfo()
    {
        const AppUpdateInfo a = decodeJson<AppUpdateInfo>(
            R"({"version_code":"12","file_size":1.5e6,"enabled":1,"force_update":"true",
                "platform":"mac","apk_url":"/a","download_url":"","sha256":"ab",
                "min_supported_code":2,"version_name":"1.2","changelog":"c","updated_at":"u",
                "apk_file":"f"})");
        QCOMPARE(a.versionCode, 12);
        // 1.5e6 is written as a real but is a whole number, so it is accepted as 1500000. The 1.5
        // at the end of this test has a fraction and gives 0.
        QCOMPARE(a.fileSize, 1500000);
        QVERIFY(a.enabled);
        // force_update was sent as quoted text, so it must not switch the forced update on, while
        // the number 1 does set enabled.
        QVERIFY(!a.forceUpdate);
        QCOMPARE(a.platform, QStringLiteral("mac"));
        QCOMPARE(a.apkUrl, QStringLiteral("/a"));
        QCOMPARE(a.sha256, QStringLiteral("ab"));
        QCOMPARE(a.minSupportedCode, 2);
        QCOMPARE(a.apkFile, QStringLiteral("f"));
        QCOMPARE(decodeJson<AppUpdateInfo>(R"({"file_size":1.5})").fileSize, 0);
    }

    // The list answers say whether their list arrived whole.
    void memberListStatus_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("status");
        using quorlin::json::ListStatus;
        // The count is 0 in five of the six rows, so the count alone cannot tell an empty list
        // from a damaged one; the status does. Missing and null are Absent, [] is Complete.
        QTest::newRow("missing") << QByteArray("{}") << 0 << int(ListStatus::Absent);
        QTest::newRow("null") << QByteArray(R"({"items":null})") << 0 << int(ListStatus::Absent);
        QTest::newRow("empty") << QByteArray(R"({"items":[]})") << 0 << int(ListStatus::Complete);
        QTest::newRow("two") << QByteArray(R"({"items":[{},{}]})") << 2 << int(ListStatus::Complete);
        // One bad element drops the good one as well and marks the list Malformed, so that a
        // caller does not mistake the 0 for a list that is really empty.
        QTest::newRow("bad element") << QByteArray(R"({"items":[{},1]})") << 0
                                     << int(ListStatus::Malformed);
        QTest::newRow("not a list") << QByteArray(R"({"items":{}})") << 0
                                    << int(ListStatus::Malformed);
    }
    void memberListStatus()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(int, status);
        // Both answers keep their list under the key items, so one fixture serves for history and
        // favourites and holds them to the same rule.
        const HistoryListData h = decodeJson<HistoryListData>(json);
        QCOMPARE(h.items.size(), count);
        QCOMPARE(int(h.itemsStatus), status);
        const FavoriteListData f = decodeJson<FavoriteListData>(json);
        QCOMPARE(f.items.size(), count);
        QCOMPARE(int(f.itemsStatus), status);
    }

    void writtenRecordsRoundTrip()
    {
        // Filled by position, so this breaks or shifts when a member is added or moved in
        // MemberProfile; the same holds for the history and favourite records below.
        MemberProfile m{7, "a@b.c", "昵称", "", 0, true, ""};
        const QJsonObject mo = *m.encode();
        // The exact count catches a key that was added, and the loop one that was lost. Empty
        // texts and zeros must be written too, as the avatar and level here show.
        QCOMPARE(mo.keys().size(), 7);
        for (const char *k : {"id", "email", "nickname", "avatar_url", "vip_level", "is_vip",
                              "vip_expires_at"})
            QVERIFY2(mo.contains(QLatin1StringView(k)), k);
        // The flag must go out as a JSON boolean and not as the number 1, even though reading
        // would accept both.
        QVERIFY(mo.value(QLatin1StringView("is_vip")).isBool());
        QVERIFY(*MemberProfile::decode(mo) == m);

        // The id is left empty to exercise its replacement on reading, and the timestamp is the
        // largest 64-bit integer, the hardest value to carry through JSON unchanged.
        WatchHistoryItem h{"", 0, 42, "7", "s1", "片名", "", 0, "", "", "", 12.25, 0, 0, 0,
                           std::numeric_limits<qint64>::max()};
        // The second record has an id and no progress, so the list also covers a record that must
        // come back exactly as it was written.
        WatchHistoryItem h2 = h;
        h2.id = QStringLiteral("x");
        h2.progress = 0;
        const QJsonArray ha = *quorlin::json::encodeList(QList<WatchHistoryItem>{h, h2});
        const QJsonObject ho = ha.at(0).toObject();
        QCOMPARE(ho.keys().size(), 16);
        for (const char *k : {"id", "server_id", "content_id", "vod_id", "source_key", "title",
                              "cover", "episode", "episode_label", "source_name", "url",
                              "progress", "duration", "percent", "remaining_minutes", "timestamp"})
            QVERIFY2(ho.contains(QLatin1StringView(k)), k);
        // Through text, as the store keeps it.
        const QJsonArray back = QJsonDocument::fromJson(QJsonDocument(ha).toJson()).array();
        const auto list = quorlin::json::decodeListValue<WatchHistoryItem>(back);
        QVERIFY(list.complete());
        QCOMPARE(list.items.size(), 2);
        WatchHistoryItem expected = h;
        expected.id = QStringLiteral("42-s1-7-片名"); // the empty id is replaced on reading
        QVERIFY(list.items.at(0) == expected);
        QVERIFY(list.items.at(1) == h2);
        // A double holds 53 bits of precision, so this 63-bit value would be rounded if it were
        // converted on the way. It must be written and read as an integer.
        QCOMPARE(list.items.at(0).timestamp, std::numeric_limits<qint64>::max());

        FavoriteItem f{77, 0, "123", "", "", "", "", "", 1700000000};
        const QJsonObject fo = *f.encode();
        QCOMPARE(fo.keys().size(), 9);
        for (const char *k : {"id", "content_id", "douban_id", "title", "cover", "rate", "year",
                              "media_type", "created_at"})
            QVERIFY2(fo.contains(QLatin1StringView(k)), k);
        const QJsonArray fa = *quorlin::json::encodeList(QList<FavoriteItem>{f});
        // value(0) gives a default favourite if decoding failed, which differs from f in its id
        // 77, so the comparison fails cleanly.
        QVERIFY(quorlin::json::decodeListValue<FavoriteItem>(fa).items.value(0) == f);
    }

    void nonFiniteRealsAreNotWritten_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("duration");
        QTest::newRow("nan progress") << kNaN << 1.0;
        QTest::newRow("infinite progress") << kInf << 1.0;
        // The sign does not matter: negative infinity has to be refused like the positive one.
        QTest::newRow("infinite duration") << 1.0 << -kInf;
        QTest::newRow("nan duration") << 1.0 << kNaN;
    }
    void nonFiniteRealsAreNotWritten()
    {
        QFETCH(double, progress);
        QFETCH(double, duration);
        WatchHistoryItem bad;
        bad.progress = progress;
        bad.duration = duration;
        // encode() returns an empty optional for such a record. Writing it anyway would lose the
        // number, as QJsonValue turns NaN and infinity into null when it is written as text.
        QVERIFY(!bad.encode());
        WatchHistoryItem good;
        good.title = QStringLiteral("ok");
        QVERIFY(good.encode());
        // A single record that cannot be written makes the whole list fail, although the first one
        // is good. A shortened list would otherwise be stored as if it were complete.
        QVERIFY(!quorlin::json::encodeList(QList<WatchHistoryItem>{good, bad}));
        QVERIFY(quorlin::json::encodeList(QList<WatchHistoryItem>{good, good}));
    }

    void homeData_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("hero");
        QTest::addColumn<int>("continueWatching");
        QTest::addColumn<int>("shelves");
        // A missing site_name gives the built-in name, the same one a HomeData made in code starts
        // with.
        QTest::newRow("empty") << QByteArray("{}") << QStringLiteral("澜映") << 0 << 0 << 0 << 0;
        // An empty name that was sent is kept and does not bring back the default, so the display
        // has to cope with an empty text.
        QTest::newRow("empty site name") << QByteArray(R"({"site_name":""})") << QString() << 0
                                         << 0 << 0 << 0;
        QTest::newRow("number site name") << QByteArray(R"({"site_name":2024})")
                                          << QStringLiteral("2024") << 0 << 0 << 0 << 0;
        // The lists are judged one by one: the text in hero empties that list, while channels,
        // continue_watching and shelves keep their 1, 2 and 1 entries.
        QTest::newRow("bad hero alone") << QByteArray(R"({"hero":[{},"x"],"channels":[{}],
            "continue_watching":[{},{}],"shelves":[{"items":[{}]}]})")
                                        << QStringLiteral("澜映") << 1 << 0 << 2 << 1;
    }
    void homeData()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, siteName);
        QFETCH(int, channels);
        QFETCH(int, hero);
        QFETCH(int, continueWatching);
        QFETCH(int, shelves);
        const HomeData h = decodeJson<HomeData>(json);
        QCOMPARE(h.siteName, siteName);
        QCOMPARE(h.channels.size(), channels);
        QCOMPARE(h.hero.size(), hero);
        QCOMPARE(h.continueWatching.size(), continueWatching);
        QCOMPARE(h.shelves.size(), shelves);
        QCOMPARE(HomeData{}.siteName, QStringLiteral("澜映"));
    }

    void filmDetail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("filmId");
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("related");
        QTest::addColumn<bool>("favorited");
        QTest::addColumn<bool>("history");
        QTest::newRow("empty") << QByteArray("{}") << qint64(0) << 0 << 0 << false << false;
        // Film is a plain member and not an optional, so null or a wrong type leaves a default
        // card with id 0. Callers recognise a missing film by its fields.
        QTest::newRow("film null") << QByteArray(R"({"film":null})") << qint64(0) << 0 << 0 << false
                                   << false;
        QTest::newRow("film array") << QByteArray(R"({"film":[]})") << qint64(0) << 0 << 0 << false
                                    << false;
        QTest::newRow("film string") << QByteArray(R"({"film":"x"})") << qint64(0) << 0 << 0
                                     << false << false;
        QTest::newRow("film") << QByteArray(R"({"film":{"id":3}})") << qint64(3) << 0 << 0 << false
                              << false;
        QTest::newRow("favourite one") << QByteArray(R"({"is_favorited":1})") << qint64(0) << 0 << 0
                                       << true << false;
        // Any whole number other than zero sets the flag, so -1 counts as true just as 1 does.
        QTest::newRow("favourite minus one") << QByteArray(R"({"is_favorited":-1})") << qint64(0)
                                             << 0 << 0 << true << false;
        QTest::newRow("favourite text") << QByteArray(R"({"is_favorited":"1"})") << qint64(0) << 0
                                        << 0 << false << false;
        // A half is not zero but has a fraction, so it is not accepted as a flag and reads as
        // false.
        QTest::newRow("favourite half") << QByteArray(R"({"is_favorited":0.5})") << qint64(0) << 0
                                        << 0 << false << false;
        QTest::newRow("history null") << QByteArray(R"({"watch_history":null})") << qint64(0) << 0
                                      << 0 << false << false;
        QTest::newRow("history array") << QByteArray(R"({"watch_history":[]})") << qint64(0) << 0
                                       << 0 << false << false;
        // Here an empty object makes the difference: the history is present, with default values,
        // while null and an array leave it empty.
        QTest::newRow("history empty object") << QByteArray(R"({"watch_history":{}})") << qint64(0)
                                              << 0 << 0 << false << true;
        // The 1 empties vod_matches alone; related keeps both of its default films.
        QTest::newRow("bad match alone") << QByteArray(R"({"vod_matches":[{},1],"related":[{},{}]})")
                                         << qint64(0) << 0 << 2 << false << false;
    }
    void filmDetail()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, filmId);
        QFETCH(int, matches);
        QFETCH(int, related);
        QFETCH(bool, favorited);
        QFETCH(bool, history);
        const FilmDetailData d = decodeJson<FilmDetailData>(json);
        QCOMPARE(d.film.id, filmId);
        QCOMPARE(d.vodMatches.size(), matches);
        QCOMPARE(d.related.size(), related);
        QCOMPARE(d.isFavorited, favorited);
        QCOMPARE(d.watchHistory.has_value(), history);
        // Applies to the row with an empty history object. Its id 0--- shows that a nested history
        // record goes through the same id replacement as one decoded on its own.
        if (d.watchHistory)
            QCOMPARE(d.watchHistory->id, QStringLiteral("0---"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
