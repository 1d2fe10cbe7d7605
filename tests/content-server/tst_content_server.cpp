/*
 * Runs a content server as a separate program and checks over real sockets what it answers: record
 * shapes, lists, media, errors and the effects of its command-line options. One shared server is
 * started before the first test and serves the tests that only read; tests that edit lists or need
 * options start a server of their own through ownServer(). Most checks go through an HttpProbe,
 * whose answer holds an envelope of code, msg and data. The key tables at the top describe the
 * data part, and mismatch() walks an answer against them. Tests that fetch clips first wait until
 * the shared server has its media ready.
 */
#include "E2eSupport.h"
#include "HttpProbe.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QProcess>
#include <QJsonArray>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

using namespace quorlin::e2e;

// ---- the records' key tables, written out by hand -----------------------------------------

namespace {

// Says which JSON type a key must hold. Real takes any number while Int wants a whole one, Texts
// is an array of strings, List an array of records, and OptionalRecord a record or null. Any asks
// only that the key is there.
enum class Kind { Int, Real, Text, Bool, Texts, List, Record, OptionalRecord, Any };
// Field points to a Schema and Schema is a vector of Field, so one of them has to be named before
// it is complete. The alias alone does not instantiate the vector; that happens once Field is
// defined below.
struct Field;
using Schema = std::vector<Field>;
// One key of a record. `element` must be set for List, Record and OptionalRecord, since mismatch()
// dereferences it for these without a check; the other kinds leave it null. It points at another
// table and copies nothing, so the table it names must live as long as this one.
struct Field
{
    const char *key;
    Kind kind;
    const Schema *element = nullptr;
};

// Used for the hero row, shelves, film pages, film details and related films alike, so a key added
// here is at once demanded from all those answers. Rate and year are strings, which is why the
// rating test converts before it compares.
const Schema filmCard{{"id", Kind::Int},           {"douban_id", Kind::Text}, {"title", Kind::Text},
                      {"rate", Kind::Text},        {"year", Kind::Text},      {"region", Kind::Text},
                      {"duration", Kind::Text},    {"episode_info", Kind::Text}, {"media_type", Kind::Text},
                      {"genres", Kind::Texts},     {"directors", Kind::Texts}, {"actors", Kind::Texts},
                      {"poster", Kind::Text},      {"backdrop", Kind::Text},  {"synopsis", Kind::Text}};
const Schema subCategory{{"id", Kind::Int}, {"title", Kind::Text}, {"key", Kind::Text}, {"kind", Kind::Text}};
const Schema channel{{"id", Kind::Int}, {"title", Kind::Text}, {"path", Kind::Text},
                     {"sub_categories", Kind::List, &subCategory}};
const Schema shelf{{"id", Kind::Text}, {"title", Kind::Text}, {"layout", Kind::Text}, {"channel", Kind::Text},
                   {"items", Kind::List, &filmCard}};
// The record has two ids: a textual `id` and the whole number `server_id`, and it is the latter
// that history deletes send. Progress and duration may have fractions, while percent must be
// whole, as with 12.0 of 24.0 giving 50.
const Schema historyItem{{"id", Kind::Text},           {"server_id", Kind::Int},   {"content_id", Kind::Int},
                         {"vod_id", Kind::Text},       {"source_key", Kind::Text}, {"title", Kind::Text},
                         {"cover", Kind::Text},        {"episode", Kind::Int},     {"episode_label", Kind::Text},
                         {"source_name", Kind::Text},  {"url", Kind::Text},        {"progress", Kind::Real},
                         {"duration", Kind::Real},     {"percent", Kind::Int},     {"remaining_minutes", Kind::Int},
                         {"timestamp", Kind::Int}};
const Schema homeData{{"site_name", Kind::Text}, {"channels", Kind::List, &channel}, {"hero", Kind::List, &filmCard},
                      {"continue_watching", Kind::List, &historyItem}, {"shelves", Kind::List, &shelf}};
const Schema sortOption{{"label", Kind::Text}, {"value", Kind::Text}};
const Schema filterPresets{{"genres", Kind::Texts}, {"years", Kind::Texts}, {"regions", Kind::Texts},
                           {"sorts", Kind::List, &sortOption}};
const Schema channelsData{{"channels", Kind::List, &channel}, {"filters", Kind::Record, &filterPresets}};
const Schema filmPage{{"items", Kind::List, &filmCard}, {"total", Kind::Int}, {"page", Kind::Int},
                      {"page_size", Kind::Int}, {"total_pages", Kind::Int}};
// Here vod_id is a number, whereas historyItem holds it as a string. The two tables keep that
// difference on purpose of the wire format, so a change of type in one does not carry over to the
// other.
const Schema matchResult{{"source_key", Kind::Text}, {"source_name", Kind::Text}, {"vod_id", Kind::Int},
                         {"vod_name", Kind::Text}, {"match_confidence", Kind::Text}};
// watch_history may be null, but the key itself must still be sent: mismatch() reports an absent
// key before it looks at the kind.
const Schema filmDetail{{"film", Kind::Record, &filmCard}, {"vod_matches", Kind::List, &matchResult},
                        {"related", Kind::List, &filmCard}, {"is_favorited", Kind::Bool},
                        {"watch_history", Kind::OptionalRecord, &historyItem}};
const Schema sourceInfo{{"key", Kind::Text}, {"name", Kind::Text}, {"priority", Kind::Int}, {"sort_order", Kind::Int},
                        {"type", Kind::Text}};
const Schema sourcesData{{"sources", Kind::List, &sourceInfo}, {"selected_key", Kind::Text}};
// Key names mix camel case (subName, picSlide, doubanId) with vod_class, and the comparison is
// case-sensitive, so the spelling here has to equal the one in the answer letter for letter.
const Schema dramaItem{{"id", Kind::Int},       {"name", Kind::Text},     {"subName", Kind::Text},
                       {"pic", Kind::Text},     {"picSlide", Kind::Text}, {"doubanId", Kind::Text},
                       {"remarks", Kind::Text}, {"type", Kind::Text},     {"time", Kind::Text},
                       {"actor", Kind::Text},   {"director", Kind::Text}, {"area", Kind::Text},
                       {"year", Kind::Text},    {"score", Kind::Text},    {"total", Kind::Int},
                       {"blurb", Kind::Text},   {"tags", Kind::Texts},    {"vod_class", Kind::Text}};
const Schema searchData{{"list", Kind::List, &dramaItem}, {"page", Kind::Int}, {"pagecount", Kind::Int},
                        {"limit", Kind::Int}, {"total", Kind::Int}};
const Schema matchData{{"cached", Kind::Bool}, {"matches", Kind::List, &matchResult}};
const Schema episode{{"name", Kind::Text}, {"url", Kind::Text}};
// Close to dramaItem but not the same: doubanId, time and total are absent and episodes is added.
// Because surplus keys are refused as well, the two answers cannot share one table.
const Schema detailData{{"id", Kind::Int},        {"name", Kind::Text},     {"subName", Kind::Text},
                        {"pic", Kind::Text},      {"picSlide", Kind::Text}, {"remarks", Kind::Text},
                        {"type", Kind::Text},     {"actor", Kind::Text},    {"director", Kind::Text},
                        {"area", Kind::Text},     {"year", Kind::Text},     {"score", Kind::Text},
                        {"blurb", Kind::Text},    {"tags", Kind::Texts},    {"vod_class", Kind::Text},
                        {"episodes", Kind::List, &episode}};
const Schema parseData{{"play_url", Kind::Text}, {"proxy_url", Kind::Text}};
const Schema updateInfo{{"platform", Kind::Text},      {"enabled", Kind::Bool},      {"version_code", Kind::Int},
                        {"version_name", Kind::Text},  {"min_supported_code", Kind::Int}, {"force_update", Kind::Bool},
                        {"apk_file", Kind::Text},      {"apk_url", Kind::Text},      {"download_url", Kind::Text},
                        {"sha256", Kind::Text},        {"file_size", Kind::Int},     {"changelog", Kind::Text},
                        {"updated_at", Kind::Text}};
const Schema memberProfile{{"id", Kind::Int},         {"email", Kind::Text},     {"nickname", Kind::Text},
                           {"avatar_url", Kind::Text}, {"vip_level", Kind::Int}, {"is_vip", Kind::Bool},
                           {"vip_expires_at", Kind::Text}};
const Schema loginData{{"token", Kind::Text}, {"member", Kind::Record, &memberProfile}};
const Schema historyList{{"items", Kind::List, &historyItem}};
const Schema favoriteItem{{"id", Kind::Int},    {"content_id", Kind::Int}, {"douban_id", Kind::Text},
                          {"title", Kind::Text}, {"cover", Kind::Text},    {"rate", Kind::Text},
                          {"year", Kind::Text},  {"media_type", Kind::Text}, {"created_at", Kind::Int}};
const Schema favoriteList{{"items", Kind::List, &favoriteItem}, {"total", Kind::Int}};
// After a toggle that removes a favourite there is no item to show, so `item` is null then and a
// full favoriteItem after one that adds.
const Schema favoriteToggle{{"favorited", Kind::Bool}, {"item", Kind::OptionalRecord, &favoriteItem}};

bool isWhole(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
}

// Gives "" when `value` is a record of `schema` with exactly its keys, else what is wrong.
QString mismatch(const QJsonValue &value, const Schema &schema, const QString &where)
{
    // Also catches a key that was absent in the caller's object, since an undefined value is no
    // object either. A request that got no answer therefore ends here and not in a list of missing
    // keys.
    if (!value.isObject())
        return where + QStringLiteral(": not an object");
    const QJsonObject o = value.toObject();
    // First pass: no key beyond the table. The second pass below finds the keys that are missing,
    // and only the two together make the key sets equal. A new key in the server's answer fails
    // here until it is entered in the table.
    for (const QString &key : o.keys()) {
        bool known = false;
        for (const Field &f : schema)
            known = known || key == QLatin1String(f.key);
        if (!known)
            return where + QStringLiteral(": key \"%1\" is not in the record").arg(key);
    }
    for (const Field &f : schema) {
        // The path grows with each nested call, so a failure deep down names its place, for
        // example "data.shelves[0].items[2].rate: not a string".
        const QString at = where + QLatin1Char('.') + QLatin1String(f.key);
        // Asked before the value is read, because value() gives undefined for an absent key and
        // the message would then blame the type.
        if (!o.contains(QLatin1String(f.key)))
            return at + QStringLiteral(": missing");
        const QJsonValue v = o.value(QLatin1String(f.key));
        switch (f.kind) {
        case Kind::Int:
            if (!isWhole(v))
                return at + QStringLiteral(": not an integer");
            break;
        case Kind::Real:
            if (!v.isDouble())
                return at + QStringLiteral(": not a number");
            break;
        case Kind::Text:
            if (!v.isString())
                return at + QStringLiteral(": not a string");
            break;
        case Kind::Bool:
            if (!v.isBool())
                return at + QStringLiteral(": not true or false");
            break;
        case Kind::Texts:
            if (!v.isArray())
                return at + QStringLiteral(": not an array");
            for (const QJsonValue &e : v.toArray())
                if (!e.isString())
                    return at + QStringLiteral(": holds a non-string");
            break;
        case Kind::List: {
            if (!v.isArray())
                return at + QStringLiteral(": not an array");
            const QJsonArray a = v.toArray();
            // The index goes into the path, and the first faulty element ends the walk. An empty
            // array passes without any element being looked at, which is why the table-driven test
            // names the lists that must hold something.
            for (qsizetype i = 0; i < a.size(); ++i) {
                const QString e = mismatch(a[i], *f.element, at + QStringLiteral("[%1]").arg(i));
                if (!e.isEmpty())
                    return e;
            }
            break;
        }
        case Kind::OptionalRecord:
            // Null is the agreed form of "no record". Anything else drops into the Record case and
            // is checked in full, so a string or an empty object is still refused.
            if (v.isNull())
                break;
            [[fallthrough]];
        case Kind::Record: {
            const QString e = mismatch(v, *f.element, at);
            if (!e.isEmpty())
                return e;
            break;
        }
        case Kind::Any:
            break;
        }
    }
    return QString();
}

// Lets a test row carry a table. It holds only the address, which is fine because the tables are
// constants at namespace scope and outlive every row, and it is default-constructible, as a type
// stored in a QVariant has to be.
struct SchemaRef
{
    const Schema *schema = nullptr;
};

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, and
// before the first addColumn<SchemaRef>.
Q_DECLARE_METATYPE(SchemaRef)

class TestContentServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    // Set once in initTestCase(). The shared server's folder and those made by ownServer() lie
    // below it, each under its own name.
    QString m_dir;

    // Logs the probe in, so that its later requests carry the token, and returns that token. If
    // the login fails the token comes out empty; it is still set, which makes the probe anonymous
    // again, so callers check the result before they go on.
    QString login(HttpProbe &probe)
    {
        const ProbeAnswer a = probe.post(QStringLiteral("/api/tv/auth/login"),
                                         {{QStringLiteral("email"), ContentServer::accountEmail()},
                                          {QStringLiteral("password"), ContentServer::accountPassword()}});
        const QString token = a.data().toObject().value(QLatin1String("token")).toString();
        probe.setToken(token);
        return token;
    }

    // A server of its own, for tests that change its state or start it with options.
    std::unique_ptr<ContentServer> ownServer(const QString &name, QStringList args)
    {
        auto server = std::make_unique<ContentServer>(m_dir + QLatin1Char('/') + name);
        // The tests that use such a server ask it for records and not for clips, so it runs
        // without media unless the caller names a media folder. Tests that need clips use the
        // shared server and wait for it.
        if (!args.contains(QStringLiteral("--media-dir")))
            args << QStringLiteral("--no-media");
        // A QVERIFY would leave only this helper, and it returns a value, so a failed start is
        // just logged. Each caller must check isRunning() before it uses the server.
        if (!server->start(args))
            qWarning("%s", qPrintable(server->errorString()));
        return server;
    }

private slots:
    // Qt Test calls this before the first test and its data function, so the data functions may
    // already ask the shared server for its address. If the start fails here, no test function is
    // run.
    void initTestCase()
    {
        m_dir = testDir(QStringLiteral("content-server"));
        m_server = std::make_unique<ContentServer>(m_dir + QStringLiteral("/shared"));
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }

    void cleanupTestCase()
    {
        // Destroys the shared server as soon as the last test is done and does not leave it to the
        // end of the test object.
        m_server.reset();
    }

    void answersCarryTheDocumentedKeys_data()
    {
        // The order of the columns is the order in which row() streams its values, and their names
        // and types must equal those in the QFETCH lines of the test.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("member");
        QTest::addColumn<SchemaRef>("schema");
        // Names of arrays in `data` that must hold at least one entry. Without it an empty list
        // would satisfy its table and the element records would go unchecked.
        QTest::addColumn<QStringList>("nonEmpty");

        // Gives each row the same typed order of values. The schema comes in by reference and only
        // its address is kept, so pass one of the tables above and never a temporary.
        auto row = [](const char *name, QByteArray method, QString target, QJsonObject body, bool member,
                      const Schema &schema, QStringList nonEmpty) {
            QTest::newRow(name) << method << target << body << member << SchemaRef{&schema} << nonEmpty;
        };
        // The server's address is known only at run time, and the parse row needs it: an address
        // elsewhere is refused with 400.
        const QString base = m_server->baseUrl();
        row("home", "GET", "/api/tv/home", {}, false, homeData, {"channels", "hero", "shelves"});
        // The anonymous feed has an empty continue_watching, so only this row puts history items
        // in the home feed to the test.
        row("home as member", "GET", "/api/tv/home", {}, true, homeData, {"continue_watching"});
        row("channels", "GET", "/api/tv/channels", {}, false, channelsData, {"channels"});
        row("films", "GET", "/api/tv/films?channel=tv&page=1&limit=5", {}, false, filmPage, {"items"});
        row("site search", "GET", "/api/tv/search?q=%E9%95%BF%E5%A4%9C&page=1&limit=36", {}, false, filmPage, {"items"});
        row("film by id", "GET", "/api/tv/film/16", {}, false, filmDetail, {"vod_matches", "related"});
        row("film by id as member", "GET", "/api/tv/film/16", {}, true, filmDetail, {"vod_matches"});
        row("film by douban id", "GET", "/api/tv/film?douban_id=35000034", {}, false, filmDetail, {"related"});
        row("resource sites", "GET", "/api/tv/vod/sources", {}, false, sourcesData, {"sources"});
        row("resource search", "POST", "/api/tv/vod/search",
            {{"source_key", "xinghe"}, {"keyword", "长夜"}, {"page", 1}, {"limit", 12}}, false, searchData, {"list"});
        row("match", "POST", "/api/tv/vod/match",
            {{"content_id", 16}, {"douban_id", ""}, {"title", "长夜行舟"}, {"year", ""}, {"force", false}}, false,
            matchData, {"matches"});
        // The item id goes out as a string here, though search results carry it as a number. The
        // test with the extra sites sends the number back unchanged, so both forms are covered.
        row("resource detail", "POST", "/api/tv/vod/detail",
            {{"source_key", "qingning"}, {"vod_id", "2016"}, {"vod_name", "长夜行舟"}}, false, detailData, {"episodes"});
        // Only the shape of the answer is checked and the clip is not fetched, so this row does
        // not wait for the media.
        row("parse", "POST", "/api/tv/vod/parse",
            {{"source_key", "xinghe"}, {"url", base + "/media/ep03/index.m3u8"}}, false, parseData, {});
        row("version", "GET", "/api/tv/app/version?platform=mac", {}, false, updateInfo, {});
        // Posts the credentials itself and leaves `member` false, because here the login answer is
        // the thing under test.
        row("login", "POST", "/api/tv/auth/login",
            {{"email", ContentServer::accountEmail()}, {"password", ContentServer::accountPassword()}}, false,
            loginData, {});
        row("member", "GET", "/api/tv/auth/me", {}, true, memberProfile, {});
        row("favourites", "GET", "/api/tv/favorites?page=1&limit=50", {}, true, favoriteList, {"items"});
        row("history", "GET", "/api/member/history", {}, true, historyList, {"items"});
    }

    void answersCarryTheDocumentedKeys()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QJsonObject, body);
        QFETCH(bool, member);
        QFETCH(SchemaRef, schema);
        QFETCH(QStringList, nonEmpty);

        // A new probe for each row, so a token from a member row cannot reach an anonymous one.
        HttpProbe probe(m_server->baseUrl());
        if (member)
            QVERIFY(!login(probe).isEmpty());
        const ProbeAnswer a = method == "POST" ? probe.post(target, body) : probe.get(target);
        QCOMPARE(a.status, 200);
        // Compared by prefix, so a charset after the type is allowed.
        QVERIFY(a.headers.value("content-type").startsWith("application/json"));
        const QJsonObject env = a.envelope();
        // This has to come before the toInt() below: toInt() gives 0 for a missing or textual
        // code, and 0 counts as success there. The start of the body is printed if it fails.
        QVERIFY2(isWhole(env.value(QLatin1String("code"))), a.body.left(200).constData());
        // Success may be written as 0 or as 200 in the envelope; the HTTP status has already been
        // checked to be 200.
        QVERIFY(env.value(QLatin1String("code")).toInt() == 0 || env.value(QLatin1String("code")).toInt() == 200);
        QVERIFY(env.value(QLatin1String("msg")).isString());
        const QString wrong = mismatch(env.value(QLatin1String("data")), *schema.schema, QStringLiteral("data"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // A misspelt key fails too, since an absent value turns into an empty array.
        for (const QString &key : nonEmpty)
            QVERIFY2(!env.value(QLatin1String("data")).toObject().value(key).toArray().isEmpty(), qPrintable(key));
    }

    void writingAnswersCarryTheDocumentedKeys()
    {
        // The member's toggles and syncs, on a server of their own so the shared one keeps its lists.
        auto server = ownServer(QStringLiteral("write-keys"), {});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        QVERIFY(!login(probe).isEmpty());
        // Has no id and no created_at, yet favoriteItem requires both in the answer, so the server
        // has to supply them.
        const QJsonObject film{{"content_id", 7}, {"douban_id", "35000119"}, {"title", "午夜列车"}, {"cover", ""},
                               {"rate", "8.0"}, {"year", "2020"}, {"media_type", "movie"}};
        ProbeAnswer a = probe.post(QStringLiteral("/api/tv/favorites/toggle"), film);
        QString wrong = mismatch(a.data(), favoriteToggle, QStringLiteral("toggle"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        a = probe.post(QStringLiteral("/api/tv/favorites/sync"), {{"items", QJsonArray{film}}});
        wrong = mismatch(a.data(), favoriteList, QStringLiteral("favourites sync"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // Leaves out id, server_id, percent and remaining_minutes, which historyList demands, so
        // the answer shows that the server fills them in. Episodes count from zero: 2 goes with
        // the label 第3集.
        const QJsonObject entry{{"content_id", 16}, {"vod_id", "1016"}, {"source_key", "xinghe"}, {"episode", 2},
                                {"title", "长夜行舟"}, {"cover", ""}, {"episode_label", "第3集"}, {"source_name", "星河资源"},
                                {"url", "u"}, {"progress", 12.5}, {"duration", 24.0}, {"timestamp", 1797000000000LL}};
        a = probe.post(QStringLiteral("/api/member/history/sync"), {{"items", QJsonArray{entry}}});
        wrong = mismatch(a.data(), historyList, QStringLiteral("history sync"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void homeFeedHasHeroShelvesAndMemberHistory()
    {
        HttpProbe probe(m_server->baseUrl());
        QJsonObject home = probe.get(QStringLiteral("/api/tv/home")).data().toObject();
        // These counts belong to the catalogue the shared server starts with. They stay true only
        // while no test on that server changes it.
        QCOMPARE(home.value(QLatin1String("hero")).toArray().size(), 5);
        const QJsonArray shelves = home.value(QLatin1String("shelves")).toArray();
        QCOMPARE(shelves.size(), 4);
        // Each shelf names its channel by path, so the paths are collected first and every shelf
        // is then looked up among them. A shelf that points to an unknown channel fails.
        QStringList paths;
        for (const QJsonValue &c : home.value(QLatin1String("channels")).toArray())
            paths << c.toObject().value(QLatin1String("path")).toString();
        QCOMPARE(paths.size(), 4);
        for (const QJsonValue &s : shelves) {
            QVERIFY(paths.contains(s.toObject().value(QLatin1String("channel")).toString()));
            QVERIFY(!s.toObject().value(QLatin1String("items")).toArray().isEmpty());
        }
        // Without a member the client shows its own history: the feed sends none.
        QVERIFY(home.value(QLatin1String("continue_watching")).toArray().isEmpty());

        // The same probe asks for the same address again; the token is the one difference, so the
        // history that now appears is due to the login.
        QVERIFY(!login(probe).isEmpty());
        home = probe.get(QStringLiteral("/api/tv/home")).data().toObject();
        const QJsonArray history = home.value(QLatin1String("continue_watching")).toArray();
        // The three entries are the member's initial ones. A test that synced or deleted history
        // on the shared server would break this count, depending on the order of the tests.
        QCOMPARE(history.size(), 3);
        // Newest first.
        for (qsizetype i = 1; i < history.size(); ++i)
            QVERIFY(history[i - 1].toObject().value(QLatin1String("timestamp")).toInteger() >=
                    history[i].toObject().value(QLatin1String("timestamp")).toInteger());
        // Images point at the server itself and are served.
        const QString poster = home.value(QLatin1String("hero")).toArray().first().toObject().value(QLatin1String("poster")).toString();
        // The address includes the port of this run, so it cannot have been stored in advance; the
        // image test then fetches such paths.
        QVERIFY2(poster.startsWith(m_server->baseUrl() + QStringLiteral("/images/")), qPrintable(poster));
    }

    void imagesAreServedAsPngAndJpeg_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        // The first bytes of the body, which tell PNG and JPEG apart whatever the header claims.
        // In "\x89PNG" the escape ends at the P because that is no hexadecimal digit; a letter
        // from A to F there would be swallowed by it.
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<QSize>("size");
        QTest::newRow("poster png") << "/images/poster/1.png" << QByteArray("image/png") << QByteArray("\x89PNG") << QSize(400, 600);
        QTest::newRow("poster jpeg") << "/images/poster/2.jpg" << QByteArray("image/jpeg") << QByteArray("\xff\xd8\xff") << QSize(400, 600);
        QTest::newRow("backdrop") << "/images/backdrop/16.jpg" << QByteArray("image/jpeg") << QByteArray("\xff\xd8\xff") << QSize(1280, 720);
        // An id that is not a plain number, to show that the image path takes these as well and
        // gives a poster of the usual size.
        QTest::newRow("site-only item") << "/images/poster/s1901.jpg" << QByteArray("image/jpeg") << QByteArray("\xff\xd8\xff") << QSize(400, 600);
        QTest::newRow("avatar") << "/images/avatar/1.png" << QByteArray("image/png") << QByteArray("\x89PNG") << QSize(160, 160);
    }

    void imagesAreServedAsPngAndJpeg()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, magic);
        QFETCH(QSize, size);
        HttpProbe probe(m_server->baseUrl());
        const ProbeAnswer a = probe.get(path);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.headers.value("content-type"), type);
        QVERIFY(a.body.startsWith(magic));
        // Decodes the whole picture. Data that cannot be decoded gives a null image of size 0 by
        // 0, so a broken file fails here even when its first bytes were right.
        QCOMPARE(QImage::fromData(a.body).size(), size);
        QCOMPARE(probe.get(QStringLiteral("/images/poster/999.jpg")).status, 404);
    }

    void filmsFollowFiltersSortAndPages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");    // the card field every result must match
        QTest::addColumn<QString>("value");
        // The query has to be percent-encoded, while the expected value is compared with decoded
        // JSON and stands as plain text. Genres is an array, so there the value needs only to be
        // among the entries.
        QTest::newRow("genre") << "channel=movie&genre=%E5%8A%A8%E4%BD%9C" << "genres" << "动作";
        QTest::newRow("region") << "channel=tv&region=%E6%97%A5%E6%9C%AC" << "region" << "日本";
        // Names no channel, so the year filter is tried over the catalogue as a whole.
        QTest::newRow("year") << "year=2026" << "year" << "2026";
        QTest::newRow("channel only") << "channel=anime" << "media_type" << "anime";
    }

    void filmsFollowFiltersSortAndPages()
    {
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(QString, value);
        HttpProbe probe(m_server->baseUrl());
        // The large limit gets the full result in one page, to serve as the reference for the
        // paging below. That it is full is checked by comparing `total` with the number of items.
        const QJsonObject all = probe.get(QStringLiteral("/api/tv/films?%1&limit=100").arg(query)).data().toObject();
        const QJsonArray items = all.value(QLatin1String("items")).toArray();
        QVERIFY(!items.isEmpty());
        QCOMPARE(all.value(QLatin1String("total")).toInt(), items.size());
        for (const QJsonValue &v : items) {
            const QJsonValue field = v.toObject().value(key);
            // An array field must contain the value, a string field must equal it. The film's
            // title is printed on failure, to show which card slipped through the filter.
            QVERIFY2(field.isArray() ? field.toArray().contains(value) : field.toString() == value,
                     qPrintable(v.toObject().value(QLatin1String("title")).toString()));
        }
        // Paging through two at a time gives the same titles in the same order.
        QJsonArray paged;
        int pages = 0;
        // The loop ends at the page count the server reports. The bound of 100 keeps a wrong, ever
        // higher count from looping for good; the checks after the loop would then fail.
        for (int page = 1; page <= 100; ++page) {
            // The second arg() fills the lowest-numbered marker left, and escapes in the query
            // look like markers too: %8A reads as number 8. This works as long as %2 is the
            // lowest, so a query must not bring in an escape that starts with %1 or %2.
            const QJsonObject p = probe.get(QStringLiteral("/api/tv/films?%1&page=%2&limit=2").arg(query).arg(page)).data().toObject();
            pages = p.value(QLatin1String("total_pages")).toInt();
            QCOMPARE(p.value(QLatin1String("page_size")).toInt(), 2);
            for (const QJsonValue &v : p.value(QLatin1String("items")).toArray())
                paged.append(v);
            if (page >= pages)
                break;
        }
        // Rounds up for pages of two: 15 items give 16 / 2 = 8 pages, the last with one card, and
        // 4 items give 5 / 2 = 2 in whole numbers.
        QCOMPARE(pages, (items.size() + 1) / 2);
        // Compares complete cards in order, so a film repeated, lost or moved at a page border
        // fails.
        QCOMPARE(paged, items);
    }

    void filmsSortByRating()
    {
        HttpProbe probe(m_server->baseUrl());
        const QJsonArray items =
            probe.get(QStringLiteral("/api/tv/films?channel=movie&sort=rating&limit=100")).data().toObject().value(QLatin1String("items")).toArray();
        // The movie channel's own size. The tests for made-up and sourceless titles build on the
        // same 15.
        QCOMPARE(items.size(), 15);
        // Ratings are text, and as text "10.0" would sort below "9.0", so they are converted.
        // Equal neighbours are allowed.
        for (qsizetype i = 1; i < items.size(); ++i)
            QVERIFY(items[i - 1].toObject().value(QLatin1String("rate")).toString().toDouble() >=
                    items[i].toObject().value(QLatin1String("rate")).toString().toDouble());
    }

    void memberListsFollowEdits()
    {
        auto server = ownServer(QStringLiteral("member-edits"), {});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        const QString token = login(probe);
        QVERIFY(!token.isEmpty());
        // These helpers ask the server again on every call, so each check below sees the state
        // after the latest edit and not a kept copy. They go through the same probe and so use
        // whichever token it holds at that moment.
        auto favourites = [&probe] {
            return probe.get(QStringLiteral("/api/tv/favorites?page=1&limit=100")).data().toObject().value(QLatin1String("items")).toArray();
        };
        auto history = [&probe] {
            return probe.get(QStringLiteral("/api/member/history")).data().toObject().value(QLatin1String("items")).toArray();
        };
        auto titles = [](const QJsonArray &a) {
            QStringList out;
            for (const QJsonValue &v : a)
                out << v.toObject().value(QLatin1String("title")).toString();
            return out;
        };
        // Taken before the first edit; the later checks add to these numbers. The two QCOMPAREs
        // pin the initial lists, so that a change of the seed shows here and not as a puzzling
        // count further down.
        const int seededFavourites = int(favourites().size());
        const int seededHistory = int(history().size());
        QCOMPARE(seededFavourites, 2);
        QCOMPARE(seededHistory, 3);

        // Toggle adds, toggling again removes; a film sent twice is still one favourite.
        const QJsonObject film{{"content_id", 7}, {"douban_id", "35000119"}, {"title", "午夜列车"},
                               {"cover", "c"}, {"rate", "8.0"}, {"year", "2020"}, {"media_type", "movie"}};
        ProbeAnswer a = probe.post(QStringLiteral("/api/tv/favorites/toggle"), film);
        QCOMPARE(a.data().toObject().value(QLatin1String("favorited")).toBool(), true);
        QCOMPARE(a.data().toObject().value(QLatin1String("item")).toObject().value(QLatin1String("content_id")).toInt(), 7);
        QCOMPARE(favourites().size(), seededFavourites + 1);
        QCOMPARE(titles(favourites()).first(), QStringLiteral("午夜列车"));  // newest first
        // The favourite must show in the film's own answer too, not just in the list.
        QVERIFY(probe.get(QStringLiteral("/api/tv/film/7")).data().toObject().value(QLatin1String("is_favorited")).toBool());
        a = probe.post(QStringLiteral("/api/tv/favorites/toggle"), film);
        QCOMPARE(a.data().toObject().value(QLatin1String("favorited")).toBool(), false);
        // Undefined is not null in Qt's JSON, so this also demands that the key is present.
        QVERIFY(a.data().toObject().value(QLatin1String("item")).isNull());
        QCOMPARE(favourites().size(), seededFavourites);

        // Sync adds what the server lacks (by catalogue id, else Douban id, else title) and answers the whole list.
        QJsonObject byTitle = film;
        // With a zero catalogue id and an empty Douban id, only the title is left to tell this
        // film from the others.
        byTitle.insert(QStringLiteral("content_id"), 0);
        byTitle.insert(QStringLiteral("douban_id"), QString());
        byTitle.insert(QStringLiteral("title"), QStringLiteral("站外片"));
        // Three cases in one call: `film` was removed just above and is new again, byTitle is
        // unknown, and the third is already in the list. Two are added to the seeded two, so four
        // are expected, not five.
        const QJsonArray sent{film, byTitle, favourites().first()};
        a = probe.post(QStringLiteral("/api/tv/favorites/sync"), {{"items", sent}});
        QCOMPARE(a.data().toObject().value(QLatin1String("items")).toArray().size(), seededFavourites + 2);
        QCOMPARE(a.data().toObject().value(QLatin1String("total")).toInt(), seededFavourites + 2);
        QCOMPARE(favourites().size(), seededFavourites + 2);

        // Delete by id removes exactly those.
        QList<qint64> ids;
        // Collects the ids of all favourites but the title-only one, three of the four. That one
        // entry remaining afterwards shows that the delete took just what was listed.
        for (const QJsonValue &v : favourites())
            if (v.toObject().value(QLatin1String("title")).toString() != QStringLiteral("站外片"))
                ids << v.toObject().value(QLatin1String("id")).toInteger();
        QJsonArray idArray;
        for (qint64 id : ids)
            idArray.append(id);
        QCOMPARE(probe.post(QStringLiteral("/api/tv/favorites/delete"), {{"ids", idArray}}).status, 200);
        QCOMPARE(titles(favourites()), QStringList{QStringLiteral("站外片")});

        // History sync: a new title is added, a newer entry of a known title replaces it, an older one does not.
        const QJsonObject entry{{"content_id", 20}, {"vod_id", "1020"}, {"source_key", "xinghe"}, {"episode", 3},
                                {"title", "南城旧事"}, {"cover", ""}, {"episode_label", "第4集"}, {"source_name", "星河资源"},
                                {"url", "u"}, {"progress", 12.0}, {"duration", 24.0}, {"timestamp", 4102444800000LL}};
        a = probe.post(QStringLiteral("/api/member/history/sync"), {{"items", QJsonArray{entry}}});
        QJsonArray h = a.data().toObject().value(QLatin1String("items")).toArray();
        QCOMPARE(h.size(), seededHistory + 1);
        QCOMPARE(h.first().toObject().value(QLatin1String("title")).toString(), QStringLiteral("南城旧事"));
        QCOMPARE(h.first().toObject().value(QLatin1String("percent")).toInt(), 50);
        // Kept to show later that a newer entry updates the stored one under its old id and is not
        // put in as another.
        const qint64 serverId = h.first().toObject().value(QLatin1String("server_id")).toInteger();
        QVERIFY(serverId > 0);
        QJsonObject newer = entry;
        newer.insert(QStringLiteral("progress"), 18.0);
        newer.insert(QStringLiteral("timestamp"), 4102444900000LL);
        QJsonObject older = entry;
        older.insert(QStringLiteral("progress"), 1.0);
        older.insert(QStringLiteral("timestamp"), 1000LL);
        // The order counts. The newer entry goes first and sets progress to 18.0; the older one,
        // with 1.0, comes after it and must have no effect. Sent the other way round, the test
        // would pass even if the last arrival always won.
        probe.post(QStringLiteral("/api/member/history/sync"), {{"items", QJsonArray{newer}}});
        probe.post(QStringLiteral("/api/member/history/sync"), {{"items", QJsonArray{older}}});
        h = history();
        QCOMPARE(h.size(), seededHistory + 1);
        QCOMPARE(h.first().toObject().value(QLatin1String("progress")).toDouble(), 18.0);
        QCOMPARE(h.first().toObject().value(QLatin1String("server_id")).toInteger(), serverId);
        // The film's detail carries the member's entry.
        QCOMPARE(probe.get(QStringLiteral("/api/tv/film/20")).data().toObject().value(QLatin1String("watch_history"))
                     .toObject().value(QLatin1String("progress")).toDouble(), 18.0);

        // Delete one by server id, then all.
        probe.post(QStringLiteral("/api/member/history/delete"), {{"ids", QJsonArray{serverId}}, {"all", false}});
        QCOMPARE(history().size(), seededHistory);
        QVERIFY(!titles(history()).contains(QStringLiteral("南城旧事")));
        probe.post(QStringLiteral("/api/member/history/delete"), {{"ids", QJsonArray{}}, {"all", true}});
        QVERIFY(history().isEmpty());
        // The home feed must draw on the same history, so it is empty for the logged-in member as
        // well now.
        QVERIFY(probe.get(QStringLiteral("/api/tv/home")).data().toObject().value(QLatin1String("continue_watching")).toArray().isEmpty());

        // Logout ends the token; a second login gets another token over the same lists.
        QCOMPARE(probe.post(QStringLiteral("/api/tv/auth/logout"), {}).status, 200);
        // The probe still sends the old token, so the 401 comes from the logout and not from a
        // missing header.
        QCOMPARE(probe.get(QStringLiteral("/api/tv/auth/me")).status, 401);
        QVERIFY(login(probe) != token);
        // The history was cleared above, so the favourites are the list that can show that the
        // member's data outlives a session.
        QCOMPARE(titles(favourites()), QStringList{QStringLiteral("站外片")});
    }

    void memberEndpointsRefuseWithoutValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("token");
        // Endpoints that need a member. The home feed and film details are not among them: they
        // answer anonymous callers as well and only add to the answer for a member.
        const QList<QPair<QByteArray, QString>> endpoints{
            {"GET", "/api/tv/auth/me"},          {"POST", "/api/tv/auth/logout"},
            {"GET", "/api/tv/favorites?page=1&limit=50"}, {"POST", "/api/tv/favorites/toggle"},
            {"POST", "/api/tv/favorites/sync"},  {"POST", "/api/tv/favorites/delete"},
            {"GET", "/api/member/history"},      {"POST", "/api/member/history/sync"},
            {"POST", "/api/member/history/delete"}};
        for (const auto &e : endpoints) {
            // An empty token makes the probe leave out the Authorization header altogether, so the
            // two rows cover "no header" and "header with an unknown token".
            QTest::addRow("%s missing", qPrintable(e.second)) << e.first << e.second << QString();
            QTest::addRow("%s wrong", qPrintable(e.second)) << e.first << e.second << QStringLiteral("qlt_not-a-token");
        }
    }

    void memberEndpointsRefuseWithoutValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QString, token);
        HttpProbe probe(m_server->baseUrl());
        probe.setToken(token);
        // One body with both keys serves all the POST endpoints. The token has to be judged before
        // the content: a toggle gets no film here, and must still answer 401 and not 400.
        const ProbeAnswer a = method == "POST" ? probe.post(target, {{"items", QJsonArray{}}, {"ids", QJsonArray{}}})
                                               : probe.get(target);
        QCOMPARE(a.status, 401);
        // Errors repeat the HTTP status as the envelope's code, unlike success, where the code may
        // be 0.
        QCOMPARE(a.envelope().value(QLatin1String("code")).toInt(), 401);
        QVERIFY(!a.envelope().value(QLatin1String("msg")).toString().isEmpty());
        QVERIFY(a.envelope().value(QLatin1String("data")).isNull());
    }

    void loginRefusesWrongCredentials_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // Filled-in but wrong credentials give 401; an empty or absent field is an incomplete
        // request and gives 400. The second row sends the right password, so it is the address
        // alone that makes the login fail.
        QTest::newRow("wrong password") << QJsonObject{{"email", ContentServer::accountEmail()}, {"password", "nope"}} << 401;
        QTest::newRow("other account") << QJsonObject{{"email", "x@y.z"}, {"password", ContentServer::accountPassword()}} << 401;
        QTest::newRow("empty password") << QJsonObject{{"email", ContentServer::accountEmail()}, {"password", ""}} << 400;
        QTest::newRow("no fields") << QJsonObject{} << 400;
    }

    void loginRefusesWrongCredentials()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        HttpProbe probe(m_server->baseUrl());
        const ProbeAnswer a = probe.post(QStringLiteral("/api/tv/auth/login"), body);
        QCOMPARE(a.status, status);
        QCOMPARE(a.envelope().value(QLatin1String("code")).toInt(), status);
        QVERIFY(!a.envelope().value(QLatin1String("msg")).toString().isEmpty());
        // The key must be there and hold null. An answer without `data`, or without a JSON body,
        // gives undefined and fails.
        QVERIFY(a.data().isNull());
    }

    void loginAcceptsTheAccountInAnyLetterCase()
    {
        HttpProbe probe(m_server->baseUrl());
        // Besides the upper-case letters the address has two spaces in front, so both trimming and
        // case folding are needed to get in.
        const ProbeAnswer a = probe.post(QStringLiteral("/api/tv/auth/login"),
                                         {{"email", QStringLiteral("  ") + ContentServer::accountEmail().toUpper()},
                                          {"password", ContentServer::accountPassword()}});
        QCOMPARE(a.status, 200);
        // The profile shows the address as the account has it, not as it was typed.
        QCOMPARE(a.data().toObject().value(QLatin1String("member")).toObject().value(QLatin1String("email")).toString(),
                 ContentServer::accountEmail());
    }

    void badRequestsGetAnErrorEnvelope_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown film") << QByteArray("GET") << "/api/tv/film/9999" << QByteArray() << 404;
        // With neither a number in the path nor a douban_id there is no film to look for, and this
        // counts as not found, not as a bad request.
        QTest::newRow("film without keys") << QByteArray("GET") << "/api/tv/film" << QByteArray() << 404;
        QTest::newRow("unknown endpoint") << QByteArray("GET") << "/api/tv/nothing" << QByteArray() << 404;
        // The next two rows differ: the first body does not parse at all, the second is valid JSON
        // but an array where an object is needed. Both give 400.
        QTest::newRow("body not JSON") << QByteArray("POST") << "/api/tv/vod/match" << QByteArray("{oops") << 400;
        QTest::newRow("body an array") << QByteArray("POST") << "/api/tv/vod/parse" << QByteArray("[]") << 400;
        // The body is complete and well formed, so the unknown source_key is the only reason for
        // the 404. The next row has a known site and an id that the site lacks.
        QTest::newRow("unknown site") << QByteArray("POST") << "/api/tv/vod/search"
                                      << QByteArray("{\"source_key\":\"nope\",\"keyword\":\"a\",\"page\":1,\"limit\":12}") << 404;
        QTest::newRow("unknown item") << QByteArray("POST") << "/api/tv/vod/detail"
                                      << QByteArray("{\"source_key\":\"xinghe\",\"vod_id\":\"5\",\"vod_name\":\"\"}") << 404;
        // Here the site is known, and the address to parse lies outside the server. That is a
        // fault of the request, hence 400 and not 404.
        QTest::newRow("foreign address") << QByteArray("POST") << "/api/tv/vod/parse"
                                         << QByteArray("{\"source_key\":\"xinghe\",\"url\":\"https://elsewhere.example/a.m3u8\"}") << 400;
        QTest::newRow("GET on a POST endpoint") << QByteArray("GET") << "/api/tv/vod/match" << QByteArray() << 405;
        QTest::newRow("other platform") << QByteArray("GET") << "/api/tv/app/version?platform=win" << QByteArray() << 404;
    }

    void badRequestsGetAnErrorEnvelope()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        HttpProbe probe(m_server->baseUrl());
        // postRaw() sends the bytes as they are; post() takes a QJsonObject and so could not
        // produce the broken bodies. For GET rows the body column is left unused.
        const ProbeAnswer a = method == "POST" ? probe.postRaw(target, body) : probe.get(target);
        QCOMPARE(a.status, status);
        QCOMPARE(a.envelope().value(QLatin1String("code")).toInt(), status);
        QVERIFY(!a.envelope().value(QLatin1String("msg")).toString().isEmpty());
    }

    void rangeRequestsGivePartialContent_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");  // -1: from the end, `count` bytes
        // -1 means "up to the end of the file". Together with `first` at -1 this tells the suffix
        // form, the last 500 bytes, from an open end that starts at 10000.
        QTest::addColumn<qint64>("count");
        // An empty range sends no Range header, so this row is the plain download the others are
        // measured against.
        QTest::newRow("none") << QByteArray() << 200 << qint64(0) << qint64(-1);
        QTest::newRow("first bytes") << QByteArray("bytes=0-99") << 206 << qint64(0) << qint64(100);
        QTest::newRow("middle") << QByteArray("bytes=5000-5999") << 206 << qint64(5000) << qint64(1000);
        QTest::newRow("open end") << QByteArray("bytes=10000-") << 206 << qint64(10000) << qint64(-1);
        QTest::newRow("suffix") << QByteArray("bytes=-500") << 206 << qint64(-1) << qint64(500);
        // A range that starts beyond the file cannot be met and gives 416, while one that does not
        // parse is passed over and the whole file comes with 200.
        QTest::newRow("past the end") << QByteArray("bytes=999999999-") << 416 << qint64(0) << qint64(0);
        QTest::newRow("malformed is ignored") << QByteArray("bytes=abc") << 200 << qint64(0) << qint64(-1);
    }

    void rangeRequestsGivePartialContent()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        // The clips may not be ready when the server starts answering, hence the long wait of up
        // to two minutes. The expected bytes are then read straight from the server's own file.
        QVERIFY(m_server->waitForMedia(120000));
        QFile file(m_server->mediaFolder() + QStringLiteral("/ep05/clip.mp4"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // The ranges in the rows reach past byte 10000, so the file must be larger than that for
        // them to fall inside it.
        QVERIFY(whole.size() > 20000);
        HttpProbe probe(m_server->baseUrl());
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!range.isEmpty())
            headers.append({"Range", range});
        const ProbeAnswer a = probe.get(QStringLiteral("/media/ep05/clip.mp4"), headers);
        QCOMPARE(a.status, status);
        QCOMPARE(a.headers.value("accept-ranges"), QByteArray("bytes"));
        if (status == 416) {
            QCOMPARE(a.headers.value("content-range"), QByteArray("bytes */") + QByteArray::number(whole.size()));
            return;
        }
        QCOMPARE(a.headers.value("content-type"), QByteArray("video/mp4"));
        // For a suffix the start is counted back from the end: in a file of 30000 bytes the last
        // 500 start at 29500. In the other rows `first` is the offset itself.
        const qint64 from = first < 0 ? whole.size() - count : first;
        const QByteArray expected = count < 0 ? whole.mid(from) : whole.mid(from, count);
        QCOMPARE(a.body.size(), expected.size());
        QVERIFY(a.body == expected);
        // The last position in Content-Range is inclusive, hence the minus one: 1000 bytes from
        // 5000 read "bytes 5000-5999/size". A full answer with 200 is not asked for this header.
        if (status == 206)
            QCOMPARE(a.headers.value("content-range"),
                     QStringLiteral("bytes %1-%2/%3").arg(from).arg(from + expected.size() - 1).arg(whole.size()).toLatin1());
    }

    void parseGivesPlayableAddresses_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("vodId");
        // The status expected when play_url is fetched directly. The proxy address must work for
        // each site.
        QTest::addColumn<int>("playStatus");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("hls site") << "xinghe" << "1016" << 200 << QByteArray("application/vnd.apple.mpegurl");
        QTest::newRow("mp4 site") << "qingning" << "2016" << 200 << QByteArray("video/mp4");
        // The direct address of this site fails by design, so that a client has to fall back to
        // the proxy. The type in this row is not compared, since that happens only for a status of
        // 200.
        QTest::newRow("proxy-only site") << "yunfan" << "3016" << 404 << QByteArray("application/vnd.apple.mpegurl");
    }

    void parseGivesPlayableAddresses()
    {
        QFETCH(QString, site);
        QFETCH(QString, vodId);
        QFETCH(int, playStatus);
        QFETCH(QByteArray, type);
        QVERIFY(m_server->waitForMedia(120000));
        HttpProbe probe(m_server->baseUrl());
        const QJsonArray episodes = probe.post(QStringLiteral("/api/tv/vod/detail"),
                                               {{"source_key", site}, {"vod_id", vodId}, {"vod_name", ""}})
                                        .data().toObject().value(QLatin1String("episodes")).toArray();
        QCOMPARE(episodes.size(), 40);
        // Index 2 is the third episode, whose label counts from one.
        QCOMPARE(episodes[2].toObject().value(QLatin1String("name")).toString(), QStringLiteral("第3集"));
        QSet<QString> distinct;
        // A set drops repeats, so 40 entries mean that each episode has an address of its own.
        for (const QJsonValue &e : episodes)
            distinct.insert(e.toObject().value(QLatin1String("url")).toString());
        QCOMPARE(distinct.size(), 40);

        const QString url = episodes[2].toObject().value(QLatin1String("url")).toString();
        const QJsonObject parsed = probe.post(QStringLiteral("/api/tv/vod/parse"), {{"source_key", site}, {"url", url}}).data().toObject();
        const QString play = parsed.value(QLatin1String("play_url")).toString();
        const QString proxy = parsed.value(QLatin1String("proxy_url")).toString();
        // play_url is complete and starts with the server's address, while proxy_url is only a
        // path. The probe takes both: it puts its base address before a target that does not start
        // with "http".
        QVERIFY2(play.startsWith(m_server->baseUrl() + QLatin1Char('/')), qPrintable(play));
        QVERIFY2(proxy.startsWith(QLatin1String("/proxy/")), qPrintable(proxy));  // relative, resolved by the client

        const ProbeAnswer direct = probe.get(play);
        QCOMPARE(direct.status, playStatus);
        if (playStatus == 200)
            QCOMPARE(direct.headers.value("content-type"), type);
        const ProbeAnswer viaProxy = probe.get(proxy);
        QCOMPARE(viaProxy.status, 200);
        // Decided by what the proxy really sends, not by the row. A playlist is followed to its
        // first segment; for a plain video the status of 200 is enough here.
        if (viaProxy.headers.value("content-type") == "application/vnd.apple.mpegurl") {
            QVERIFY(viaProxy.body.startsWith("#EXTM3U"));
            // Its segments resolve below the proxy address and play.
            QByteArray segment;
            // In a playlist the lines with "#" are tags and the others are addresses, so the first
            // such line is the first segment. Trimming takes off a carriage return at the line
            // end.
            for (const QByteArray &line : viaProxy.body.split('\n'))
                if (!line.isEmpty() && !line.startsWith('#') && segment.isEmpty())
                    segment = line.trimmed();
            // Resolves the name as a player would, against the folder of the playlist:
            // "/proxy/a/index.m3u8" with "seg0.ts" becomes "/proxy/a/seg0.ts". This holds for
            // plain relative names, not for complete addresses.
            const QString segmentUrl = proxy.left(proxy.lastIndexOf(QLatin1Char('/')) + 1) + QString::fromLatin1(segment);
            const ProbeAnswer seg = probe.get(segmentUrl);
            QCOMPARE(seg.status, 200);
            QCOMPARE(seg.headers.value("content-type"), QByteArray("video/mp2t"));
            QVERIFY(seg.body.size() > 1000);
        }
    }

    void episodesOfATitleAreDifferentClips()
    {
        QVERIFY(m_server->waitForMedia(120000));
        HttpProbe probe(m_server->baseUrl());
        const QJsonArray episodes = probe.post(QStringLiteral("/api/tv/vod/detail"),
                                               {{"source_key", "qingning"}, {"vod_id", "2018"}, {"vod_name", ""}})
                                        .data().toObject().value(QLatin1String("episodes")).toArray();
        QCOMPARE(episodes.size(), 12);
        // This site's episode addresses can be fetched as they come, so the parse step is left
        // out.
        const ProbeAnswer one = probe.get(episodes[0].toObject().value(QLatin1String("url")).toString());
        const ProbeAnswer two = probe.get(episodes[1].toObject().value(QLatin1String("url")).toString());
        QCOMPARE(one.status, 200);
        QCOMPARE(two.status, 200);
        // Both must have answered 200 before this; otherwise two different error bodies would pass
        // as different clips.
        QVERIFY(one.body != two.body);
        // A film has exactly one episode.
        QCOMPARE(probe.post(QStringLiteral("/api/tv/vod/detail"), {{"source_key", "xinghe"}, {"vod_id", "1001"}, {"vod_name", ""}})
                     .data().toObject().value(QLatin1String("episodes")).toArray().size(), 1);
    }

    void clipsSeekEverySecond_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("seconds");
        QTest::newRow("first episode") << "ep01" << 640 << 360 << 24;
        QTest::newRow("last episode") << "ep40" << 640 << 360 << 24;
        QTest::newRow("1080p") << "hd1080" << 1920 << 1080 << 20;
    }

    void clipsSeekEverySecond()
    {
        QFETCH(QString, clip);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, seconds);
        QVERIFY(m_server->waitForMedia(120000));
        // Searched for in PATH. Without the tool the row is skipped, and not failed, after the
        // wait for the media.
        const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        if (ffprobe.isEmpty())
            QSKIP("ffprobe is not installed");
        const QString file = m_server->mediaFolder() + QLatin1Char('/') + clip + QStringLiteral("/clip.mp4");
        // Returns standard output only. If the tool cannot start or prints nothing, the result is
        // empty and the comparisons below fail on it.
        auto probe = [&ffprobe](const QStringList &args) {
            QProcess p;
            p.start(ffprobe, args);
            p.waitForFinished(20000);
            return p.readAllStandardOutput();
        };
        const QJsonObject info = QJsonDocument::fromJson(probe({"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                                "stream=width,height:format=duration", "-of", "json", file}))
                                     .object();
        const QJsonObject stream = info.value(QLatin1String("streams")).toArray().first().toObject();
        QCOMPARE(stream.value(QLatin1String("width")).toInt(), width);
        QCOMPARE(stream.value(QLatin1String("height")).toInt(), height);
        QCOMPARE(qRound(info.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble()), seconds);
        // A keyframe at every whole second, so a seek lands where it was asked to.
        QList<int> keyframes;
        // With "-skip_frame nokey" the decoder passes over everything but keyframes, so each
        // output line is the time of one keyframe in seconds.
        for (const QByteArray &line : probe({"-v", "error", "-select_streams", "v:0", "-skip_frame", "nokey", "-show_entries",
                                             "frame=pts_time", "-of", "csv=p=0", file})
                                          .split('\n')) {
            // Only the first field is used, should a line have more, and the empty piece after the
            // last line break is left out.
            const QByteArray t = line.split(',').first().trimmed();
            if (!t.isEmpty())
                keyframes << qRound(t.toDouble() * 1000);
        }
        QList<int> expected;
        for (int s = 0; s < seconds; ++s)
            expected << s * 1000;
        // The lists must be equal: for 24 seconds that is 0, 1000, up to 23000. A keyframe too
        // many fails just as a missing one does.
        QCOMPARE(keyframes, expected);
    }

    void keepsTheConnectionForSeveralRequests()
    {
        // A bare socket is used because QNetworkAccessManager decides by itself how requests share
        // connections. Here the test controls exactly what is written and when.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(3000));
        // Two requests in one write: both are answered, in order, on the same connection.
        socket.write("GET /api/tv/app/version?platform=mac HTTP/1.1\r\nHost: x\r\n\r\n"
                     "POST /api/tv/vod/match HTTP/1.1\r\nHost: x\r\nContent-Length: 13\r\n\r\n{\"title\":\"x\"}");
        QByteArray got;
        // Answers can arrive in pieces, so the bytes are gathered until two status lines are in
        // and the text ends with the closing brace of a JSON body.
        QVERIFY(waitUntil([&] { got += socket.readAll(); return got.count("HTTP/1.1 ") >= 2 && got.endsWith("}"); }, 5000));
        QCOMPARE(got.count("HTTP/1.1 200 OK"), 2);
        QVERIFY(got.contains("Connection: keep-alive"));
        // Each word occurs in just one of the two answers, version_code in the first and matches
        // in the second, so their positions show the order.
        QVERIFY(got.indexOf("version_code") < got.indexOf("matches"));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        // "Connection: close" is honoured.
        got.clear();
        socket.write("GET /api/tv/channels HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // Waits for the server to end the connection, reading on the way. The client never closes
        // it, so reaching the unconnected state is the proof.
        QVERIFY(waitUntil([&] { got += socket.readAll(); return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(got.startsWith("HTTP/1.1 200 OK"));
    }

    void requestLogRecordsEveryRequest()
    {
        HttpProbe probe(m_server->baseUrl());
        const QJsonObject body{{"source_key", "xinghe"}, {"keyword", "log-marker"}, {"page", 1}, {"limit", 12}};
        // Uses run() directly because post() takes no headers. The added query "?x=1" makes this
        // target differ from the searches of other tests, so the log lookup finds this request
        // alone.
        probe.run("POST", QStringLiteral("/api/tv/vod/search?x=1"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                  {{"User-Agent", "QuorlinMac/1.0.1 (macOS)"}, {"X-Probe", "yes"}}, 5000);
        QJsonObject line;
        // The log entry may become readable a little after the answer has come, so it is polled
        // for up to three seconds. Should there be several, the last one is kept.
        QVERIFY(waitUntil([&] {
            for (const QJsonObject &r : m_server->requestsTo(QStringLiteral("/api/tv/vod/search?x=1")))
                line = r;
            return !line.isEmpty();
        }, 3000));
        QCOMPARE(line.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
        // The logged body is text; parsing it first makes the comparison independent of key order
        // and spacing.
        QCOMPARE(QJsonDocument::fromJson(line.value(QLatin1String("body")).toString().toUtf8()).object(), body);
        // Asked in lower case though it was sent as "User-Agent": header names are looked up
        // without regard to case.
        QCOMPARE(requestHeader(line, QStringLiteral("user-agent")), QStringLiteral("QuorlinMac/1.0.1 (macOS)"));
        QCOMPARE(requestHeader(line, QStringLiteral("X-Probe")), QStringLiteral("yes"));
        const QDateTime when = QDateTime::fromString(line.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
        QVERIFY(when.isValid());
        // Allows a minute either way, enough to tell a real clock time in the right zone from a
        // wrong one.
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void injectedFaultsHappen_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");      // 0: no answer within the wait
        QTest::addColumn<bool>("envelope");   // the body is a JSON object
        QTest::addColumn<int>("minimumMs");
        // The options take a path without its leading slash, then "=" and the value. The minimum
        // lies a little below the injected delay, 650 for 700, to leave room for timer tolerance.
        QTest::newRow("latency") << QStringList{"--latency", "api/tv/home=700"} << "/api/tv/home" << 200 << true << 650;
        QTest::newRow("latency elsewhere only") << QStringList{"--latency", "api/tv/film/*=5000"} << "/api/tv/home" << 200 << true << 0;
        QTest::newRow("forced status") << QStringList{"--fail", "api/tv/home=503"} << "/api/tv/home" << 503 << true << 0;
        // The pattern has a star in the middle and one at the end; both must match for
        // "api/tv/film/3" to be hit.
        QTest::newRow("forced status by glob") << QStringList{"--fail", "api/*/film/*=500"} << "/api/tv/film/3" << 500 << true << 0;
        // The status stays 200 and only the body is broken, so a client cannot notice this fault
        // by the status.
        QTest::newRow("malformed body") << QStringList{"--malformed", "api/tv/home"} << "/api/tv/home" << 200 << false << 0;
        QTest::newRow("hanging path") << QStringList{"--hang", "api/tv/channels"} << "/api/tv/channels" << 0 << false << 0;
        // Both options name the same path and must both act: the answer is late and is an error.
        QTest::newRow("latency then status") << QStringList{"--latency", "api/tv/home=400", "--fail", "api/tv/home=502"}
                                             << "/api/tv/home" << 502 << true << 350;
    }

    void injectedFaultsHappen()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(bool, envelope);
        QFETCH(int, minimumMs);
        // The row's name becomes part of the folder name, with dashes for spaces, so each row has
        // a folder to itself.
        auto server = ownServer(QStringLiteral("faults-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')), args);
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        // A row that expects silence waits just 1.5 seconds, as it always uses up its time; the
        // others get the full ten, which is well above the injected delays.
        const ProbeAnswer a = probe.get(target, {}, status == 0 ? 1500 : 10000);
        QCOMPARE(a.status, status);
        if (status == 0) {
            // Status 0 also stands for a transport error. Only timedOut shows that the connection
            // was accepted and then left without an answer.
            QVERIFY(a.timedOut);
            // Other paths still answer.
            QCOMPARE(probe.get(QStringLiteral("/api/tv/home")).status, 200);
            return;
        }
        // Forced errors still carry an envelope, so a client can read the message; only the
        // malformed row must fail to parse as an object.
        QCOMPARE(QJsonDocument::fromJson(a.body).isObject(), envelope);
        if (status != 200)
            QCOMPARE(a.envelope().value(QLatin1String("code")).toInt(), status);
        QVERIFY2(a.elapsedMs >= minimumMs, qPrintable(QString::number(a.elapsedMs)));
    }

    void hangingSiteNeverAnswersItsSearch()
    {
        // The fault goes by the site named in the request body, not by the path: all sites share
        // the one search address.
        auto server = ownServer(QStringLiteral("hang-site"), {QStringLiteral("--hang-site"), QStringLiteral("yunfan")});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        const QJsonObject search{{"source_key", "yunfan"}, {"keyword", "长夜"}, {"page", 1}, {"limit", 20}};
        // The short time-out is part of the test, since no answer is due. The next search keeps
        // the default of ten seconds.
        const ProbeAnswer hung = probe.post(QStringLiteral("/api/tv/vod/search"), search, 1500);
        QVERIFY(hung.timedOut);
        QJsonObject other = search;
        other.insert(QStringLiteral("source_key"), QStringLiteral("xinghe"));
        QCOMPARE(probe.post(QStringLiteral("/api/tv/vod/search"), other).status, 200);
        // Only the search hangs: the site's items still open.
        QCOMPARE(probe.post(QStringLiteral("/api/tv/vod/detail"), {{"source_key", "yunfan"}, {"vod_id", "3016"}, {"vod_name", ""}}).status, 200);
    }

    void optionsChangeWhatTheServerHolds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");  // the array's size, or the integer's value
        // No login here: with this option the three seeded entries must appear in the feed of a
        // caller without a token.
        QTest::newRow("history for everyone") << QStringList{"--anonymous-history"} << "/api/tv/home" << false
                                              << "continue_watching" << 3;
        QTest::newRow("member without history") << QStringList{"--empty-member"} << "/api/member/history" << true
                                                << "items" << 0;
        QTest::newRow("member without favourites") << QStringList{"--empty-member"} << "/api/tv/favorites" << true
                                                   << "items" << 0;
        QTest::newRow("offered version") << QStringList{"--version-code", "7"} << "/api/tv/app/version?platform=mac"
                                         << false << "version_code" << 7;
    }

    void optionsChangeWhatTheServerHolds()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(bool, member);
        QFETCH(QString, key);
        QFETCH(int, expected);
        auto server = ownServer(QStringLiteral("options-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')), args);
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        if (member)
            QVERIFY(!login(probe).isEmpty());
        const QJsonValue value = probe.get(target).data().toObject().value(key);
        // The default of -1 keeps a missing or textual value from counting as 0, which some rows
        // expect. An array is measured by its size.
        QCOMPARE(value.isArray() ? int(value.toArray().size()) : value.toInt(-1), expected);
    }


    void channelSizeFillsTheChannelWithMadeUpTitles()
    {
        auto server = ownServer(QStringLiteral("channel-size"), {QStringLiteral("--channel-size"), QStringLiteral("movie=60")});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        auto page = [&](const QString &channel, int n) {
            return probe.get(QStringLiteral("/api/tv/films?channel=%1&limit=25&page=%2").arg(channel).arg(n)).data().toObject();
        };
        const QJsonObject first = page(QStringLiteral("movie"), 1);
        QCOMPARE(first.value(QLatin1String("total")).toInt(), 60);
        // 60 titles at 25 to a page make three pages of 25, 25 and 10, which also gives the sizes
        // checked below.
        QCOMPARE(first.value(QLatin1String("total_pages")).toInt(), 3);
        // The channel's own titles come first, the made-up ones after them.
        const QJsonArray firstItems = first.value(QLatin1String("items")).toArray();
        QCOMPARE(firstItems.size(), 25);
        // The channel's own 15 films have the ids 1 to 15, so the top of the list must stay within
        // that range.
        for (int i = 0; i < 15; ++i)
            QVERIFY(firstItems[i].toObject().value(QLatin1String("id")).toInteger() <= 15);
        const QJsonArray last = page(QStringLiteral("movie"), 3).value(QLatin1String("items")).toArray();
        QCOMPARE(last.size(), 10);
        // Gathers the ids over all three pages. A title on two pages would be counted once and
        // leave fewer than 60.
        QSet<qint64> ids;
        for (int n = 1; n <= 3; ++n)
            for (const QJsonValue &v : page(QStringLiteral("movie"), n).value(QLatin1String("items")).toArray())
                ids.insert(v.toObject().value(QLatin1String("id")).toInteger());
        QCOMPARE(ids.size(), 60);
        // A made-up title opens and plays like a real one; other channels are untouched.
        const qint64 madeUp = last.last().toObject().value(QLatin1String("id")).toInteger();
        QVERIFY(madeUp > 60);
        const ProbeAnswer detail = probe.get(QStringLiteral("/api/tv/film/%1").arg(madeUp));
        QCOMPARE(detail.status, 200);
        QVERIFY(!detail.data().toObject().value(QLatin1String("vod_matches")).toArray().isEmpty());
        QCOMPARE(page(QStringLiteral("tv"), 1).value(QLatin1String("total")).toInt(), 15);
    }

    void sourcelessTitleHasNoPlayableSource()
    {
        auto server = ownServer(QStringLiteral("sourceless"), {QStringLiteral("--sourceless-title")});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        // On a shelf of the home feed and in its channel.
        QJsonObject shelfCard;
        // The option does not say which id the title gets, so it is found by being above 60. If
        // more than one card fits, the last is taken.
        for (const QJsonValue &shelf : probe.get(QStringLiteral("/api/tv/home")).data().toObject().value(QLatin1String("shelves")).toArray())
            for (const QJsonValue &card : shelf.toObject().value(QLatin1String("items")).toArray())
                if (card.toObject().value(QLatin1String("id")).toInteger() > 60)
                    shelfCard = card.toObject();
        QVERIFY(!shelfCard.isEmpty());
        const qint64 id = shelfCard.value(QLatin1String("id")).toInteger();
        const QString title = shelfCard.value(QLatin1String("title")).toString();
        // The 15 films of the channel plus the one that the option adds.
        QCOMPARE(probe.get(QStringLiteral("/api/tv/films?channel=movie&limit=100")).data().toObject().value(QLatin1String("total")).toInt(), 16);

        const ProbeAnswer detail = probe.get(QStringLiteral("/api/tv/film/%1").arg(id));
        QCOMPARE(detail.status, 200);
        QVERIFY(detail.data().toObject().value(QLatin1String("vod_matches")).toArray().isEmpty());
        const ProbeAnswer match = probe.post(QStringLiteral("/api/tv/vod/match"),
                                             {{"content_id", id}, {"douban_id", shelfCard.value(QLatin1String("douban_id"))}, {"title", title}});
        // The status is checked before the empty list, here and in the searches below: a failed
        // request would give an empty list as well and look like the expected result.
        QCOMPARE(match.status, 200);
        QVERIFY(match.data().toObject().value(QLatin1String("matches")).toArray().isEmpty());
        for (const QString key : {QStringLiteral("xinghe"), QStringLiteral("qingning"), QStringLiteral("yunfan")}) {
            const ProbeAnswer hits = probe.post(QStringLiteral("/api/tv/vod/search"),
                                                {{"source_key", key}, {"keyword", title}, {"page", 1}, {"limit", 20}});
            QCOMPARE(hits.status, 200);
            QVERIFY2(hits.data().toObject().value(QLatin1String("list")).toArray().isEmpty(), qPrintable(key));
        }
        // Without the option the title does not exist.
        QCOMPARE(HttpProbe(m_server->baseUrl()).get(QStringLiteral("/api/tv/film/%1").arg(id)).status, 404);
    }

    void extraSitesCarryTheCatalogue()
    {
        auto server = ownServer(QStringLiteral("extra-sites"), {QStringLiteral("--extra-sites"), QStringLiteral("13")});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        const QJsonArray sources = probe.get(QStringLiteral("/api/tv/vod/sources")).data().toObject().value(QLatin1String("sources")).toArray();
        // The three usual sites plus the 13 that were asked for. The usual ones keep their place
        // at the front, as the next line checks for the first.
        QCOMPARE(sources.size(), 16);
        QCOMPARE(sources[0].toObject().value(QLatin1String("key")).toString(), QStringLiteral("xinghe"));
        // Keys and names are counted apart, since a viewer who picks a site sees the name and a
        // repeated one would go unnoticed by the keys.
        QSet<QString> keys, names;
        for (const QJsonValue &v : sources) {
            keys.insert(v.toObject().value(QLatin1String("key")).toString());
            names.insert(v.toObject().value(QLatin1String("name")).toString());
        }
        QCOMPARE(keys.size(), 16);
        QCOMPARE(names.size(), 16);
        // The last in the list is one of the added sites. Search and detail are then both run on
        // it, to show that it has real content.
        const QString last = sources.last().toObject().value(QLatin1String("key")).toString();
        const ProbeAnswer hits = probe.post(QStringLiteral("/api/tv/vod/search"),
                                            {{"source_key", last}, {"keyword", "长夜行舟"}, {"page", 1}, {"limit", 20}});
        const QJsonArray list = hits.data().toObject().value(QLatin1String("list")).toArray();
        QCOMPARE(list.size(), 1);
        // Kept as the JSON value it came as, a number, and sent back as such in the detail
        // request.
        const QJsonValue vodId = list[0].toObject().value(QLatin1String("id"));
        const ProbeAnswer detail = probe.post(QStringLiteral("/api/tv/vod/detail"), {{"source_key", last}, {"vod_id", vodId}, {"vod_name", ""}});
        QCOMPARE(detail.status, 200);
        QCOMPARE(detail.data().toObject().value(QLatin1String("episodes")).toArray().size(), 40);
        // Every title's matches name the extra sites too.
        QCOMPARE(probe.get(QStringLiteral("/api/tv/film/1")).data().toObject().value(QLatin1String("vod_matches")).toArray().size(), 14);
    }

    void siteFaultsFollowTheSiteKey_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");     // of the named site's answers
        QTest::addColumn<int>("minimumMs");
        // These options are keyed by site, where the ones above are keyed by path. Values are
        // built alike, with "=" between key and delay or status.
        QTest::newRow("latency") << QStringList{"--site-latency", "qingning=700"} << 200 << 650;
        QTest::newRow("failure") << QStringList{"--fail-site", "qingning=503"} << 503 << 0;
        QTest::newRow("both") << QStringList{"--site-latency", "qingning=400", "--fail-site", "qingning=502"} << 502 << 350;
    }

    void siteFaultsFollowTheSiteKey()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(int, minimumMs);
        // The row names are single words, so they can go into the folder name as they are.
        auto server = ownServer(QStringLiteral("site-faults-%1").arg(QTest::currentDataTag()), args);
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        const QJsonObject search{{"source_key", "qingning"}, {"keyword", "长夜"}, {"page", 1}, {"limit", 20}};
        const QJsonObject detail{{"source_key", "qingning"}, {"vod_id", "2016"}, {"vod_name", ""}};
        // Runs the same checks on search and detail, because a site's fault must hold for both.
        // The pairs are copies held by the list, which lives until the loop ends.
        for (const auto &[path, body] : {std::pair{QStringLiteral("/api/tv/vod/search"), search},
                                         std::pair{QStringLiteral("/api/tv/vod/detail"), detail}}) {
            const ProbeAnswer a = probe.post(path, body);
            QCOMPARE(a.status, status);
            QVERIFY2(a.elapsedMs >= minimumMs, qPrintable(QString::number(a.elapsedMs)));
            if (status != 200)
                QCOMPARE(a.envelope().value(QLatin1String("code")).toInt(), status);
            // The same path for another site answers at once and well.
            QJsonObject other = body;
            // Item ids belong to a site: 2016 goes with qingning and 1016 with xinghe, so both
            // keys change together. The search gets a vod_id it has no need of and must still
            // answer.
            other.insert(QStringLiteral("source_key"), QStringLiteral("xinghe"));
            other.insert(QStringLiteral("vod_id"), QStringLiteral("1016"));
            const ProbeAnswer fine = probe.post(path, other);
            QCOMPARE(fine.status, 200);
            // Without an injected delay the minimum is 0 and no time could be below it, so the
            // comparison is left out then.
            QVERIFY2(minimumMs == 0 || fine.elapsedMs < minimumMs, qPrintable(QString::number(fine.elapsedMs)));
        }
    }

    void versionIsOfferedForTheListedPlatforms()
    {
        // The option may be given more than once and the platforms add up; the loop below asks for
        // both of them.
        auto server = ownServer(QStringLiteral("version-platforms"), {QStringLiteral("--version-platform"), QStringLiteral("linux"),
                                                                      QStringLiteral("--version-platform"), QStringLiteral("windows")});
        QVERIFY(server->isRunning());
        HttpProbe probe(server->baseUrl());
        QSet<QString> links;
        for (const QString platform : {QStringLiteral("linux"), QStringLiteral("windows")}) {
            const QJsonObject v = probe.get(QStringLiteral("/api/tv/app/version?platform=") + platform).data().toObject();
            QCOMPARE(v.value(QLatin1String("platform")).toString(), platform);
            // A path without a host, which the probe completes with its base address.
            const QString link = v.value(QLatin1String("download_url")).toString();
            QVERIFY2(link.startsWith(QLatin1String("/downloads/")), qPrintable(link));
            links.insert(link);
            const ProbeAnswer file = probe.get(link);
            QCOMPARE(file.status, 200);
            QVERIFY(!file.body.isEmpty());
            // Size and hash are worked out from the bytes that really arrived. toHex() writes
            // lower-case digits and the comparison is exact, so the server has to write its hash
            // in lower case too.
            QCOMPARE(file.body.size(), v.value(QLatin1String("file_size")).toInteger());
            QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()),
                     v.value(QLatin1String("sha256")).toString());
        }
        // Each platform must have a download of its own; one shared link would leave a single
        // entry.
        QCOMPARE(links.size(), 2);
        // The listed platforms take the place of the usual one and are not added to it, so mac is
        // no longer offered here.
        const ProbeAnswer unlisted = probe.get(QStringLiteral("/api/tv/app/version?platform=mac"));
        QCOMPARE(unlisted.status, 404);
        // Pins the exact text of the message; a change of its wording has to be made here as well.
        QCOMPARE(unlisted.envelope().value(QLatin1String("msg")).toString(), QStringLiteral("没有该平台的版本"));
        QCOMPARE(probe.get(QStringLiteral("/downloads/nothing.tar.gz")).status, 404);
        // Without the option: only mac, and its file is served too.
        HttpProbe shared(m_server->baseUrl());
        QCOMPARE(shared.get(QStringLiteral("/api/tv/app/version?platform=linux")).status, 404);
        const QJsonObject mac = shared.get(QStringLiteral("/api/tv/app/version?platform=mac")).data().toObject();
        QCOMPARE(mac.value(QLatin1String("platform")).toString(), QStringLiteral("mac"));
        QCOMPARE(shared.get(mac.value(QLatin1String("download_url")).toString()).status, 200);
    }

    void badCommandLinesAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row has one fault in an otherwise valid form: an unknown name, a value that is no
        // number or out of range, a missing "=", or a file that does not exist.
        QTest::newRow("unknown channel") << QStringList{"--channel-size", "cartoons=40"};
        QTest::newRow("channel size not a number") << QStringList{"--channel-size", "movie=many"};
        QTest::newRow("site status out of range") << QStringList{"--fail-site", "yunfan=42"};
        QTest::newRow("site latency without value") << QStringList{"--site-latency", "yunfan"};
        QTest::newRow("negative extra sites") << QStringList{"--extra-sites", "-1"};
        QTest::newRow("latency without value") << QStringList{"--latency", "api/tv/home"};
        QTest::newRow("status out of range") << QStringList{"--fail", "api/tv/home=42"};
        QTest::newRow("bad port") << QStringList{"--port", "70000"};
        QTest::newRow("missing catalogue") << QStringList{"--catalogue", "/nonexistent/catalogue.json"};
    }

    void badCommandLinesAreRefused()
    {
        QFETCH(QStringList, args);
        QProcess proc;
        proc.setProcessChannelMode(QProcess::MergedChannels);
        // Starts the program itself, since its exit code is what counts. The row's arguments come
        // last, so "--port 70000" follows a valid "--port 0" and must still be refused.
        proc.start(ContentServer::executable(), QStringList{QStringLiteral("--no-media"), QStringLiteral("--port"), QStringLiteral("0")} + args);
        // A server that took the arguments would keep running, so the time-out is what catches an
        // option that was wrongly accepted.
        QVERIFY(proc.waitForFinished(10000));
        // A crash would also give a code other than 0. Only a normal exit with such a code counts
        // as a refusal.
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QVERIFY(proc.exitCode() != 0);
        // Both output channels are merged above, so this sees the line wherever it is printed. Its
        // absence shows that the arguments were refused before the server announced a port.
        QVERIFY(!proc.readAll().contains("listening on"));
    }
};

// Supplies main() and the application object that the network classes and event loops need. The
// moc output is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestContentServer)
#include "tst_content_server.moc"
