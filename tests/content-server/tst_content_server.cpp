#include "E2eSupport.h"
#include "HttpProbe.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

using namespace quorlin::e2e;

// ---- the records' key tables, written out by hand -----------------------------------------

namespace {

enum class Kind { Int, Real, Text, Bool, Texts, List, Record, OptionalRecord, Any };
struct Field;
using Schema = std::vector<Field>;
struct Field
{
    const char *key;
    Kind kind;
    const Schema *element = nullptr;
};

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
const Schema matchResult{{"source_key", Kind::Text}, {"source_name", Kind::Text}, {"vod_id", Kind::Int},
                         {"vod_name", Kind::Text}, {"match_confidence", Kind::Text}};
const Schema filmDetail{{"film", Kind::Record, &filmCard}, {"vod_matches", Kind::List, &matchResult},
                        {"related", Kind::List, &filmCard}, {"is_favorited", Kind::Bool},
                        {"watch_history", Kind::OptionalRecord, &historyItem}};
const Schema sourceInfo{{"key", Kind::Text}, {"name", Kind::Text}, {"priority", Kind::Int}, {"sort_order", Kind::Int},
                        {"type", Kind::Text}};
const Schema sourcesData{{"sources", Kind::List, &sourceInfo}, {"selected_key", Kind::Text}};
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
const Schema favoriteToggle{{"favorited", Kind::Bool}, {"item", Kind::OptionalRecord, &favoriteItem}};

bool isWhole(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
}

// Gives "" when `value` is a record of `schema` with exactly its keys, else what is wrong.
QString mismatch(const QJsonValue &value, const Schema &schema, const QString &where)
{
    if (!value.isObject())
        return where + QStringLiteral(": not an object");
    const QJsonObject o = value.toObject();
    for (const QString &key : o.keys()) {
        bool known = false;
        for (const Field &f : schema)
            known = known || key == QLatin1String(f.key);
        if (!known)
            return where + QStringLiteral(": key \"%1\" is not in the record").arg(key);
    }
    for (const Field &f : schema) {
        const QString at = where + QLatin1Char('.') + QLatin1String(f.key);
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
            for (qsizetype i = 0; i < a.size(); ++i) {
                const QString e = mismatch(a[i], *f.element, at + QStringLiteral("[%1]").arg(i));
                if (!e.isEmpty())
                    return e;
            }
            break;
        }
        case Kind::OptionalRecord:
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

struct SchemaRef
{
    const Schema *schema = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(SchemaRef)

class TestContentServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    QString m_dir;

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
        if (!args.contains(QStringLiteral("--media-dir")))
            args << QStringLiteral("--no-media");
        if (!server->start(args))
            qWarning("%s", qPrintable(server->errorString()));
        return server;
    }

private slots:
    void initTestCase()
    {
        m_dir = testDir(QStringLiteral("content-server"));
        m_server = std::make_unique<ContentServer>(m_dir + QStringLiteral("/shared"));
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }

    void cleanupTestCase()
    {
        m_server.reset();
    }

    void answersCarryTheDocumentedKeys_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("member");
        QTest::addColumn<SchemaRef>("schema");
        QTest::addColumn<QStringList>("nonEmpty");

        auto row = [](const char *name, QByteArray method, QString target, QJsonObject body, bool member,
                      const Schema &schema, QStringList nonEmpty) {
            QTest::newRow(name) << method << target << body << member << SchemaRef{&schema} << nonEmpty;
        };
        const QString base = m_server->baseUrl();
        row("home", "GET", "/api/tv/home", {}, false, homeData, {"channels", "hero", "shelves"});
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
        row("resource detail", "POST", "/api/tv/vod/detail",
            {{"source_key", "qingning"}, {"vod_id", "2016"}, {"vod_name", "长夜行舟"}}, false, detailData, {"episodes"});
        row("parse", "POST", "/api/tv/vod/parse",
            {{"source_key", "xinghe"}, {"url", base + "/media/ep03/index.m3u8"}}, false, parseData, {});
        row("version", "GET", "/api/tv/app/version?platform=mac", {}, false, updateInfo, {});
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

        HttpProbe probe(m_server->baseUrl());
        if (member)
            QVERIFY(!login(probe).isEmpty());
        const ProbeAnswer a = method == "POST" ? probe.post(target, body) : probe.get(target);
        QCOMPARE(a.status, 200);
        QVERIFY(a.headers.value("content-type").startsWith("application/json"));
        const QJsonObject env = a.envelope();
        QVERIFY2(isWhole(env.value(QLatin1String("code"))), a.body.left(200).constData());
        QVERIFY(env.value(QLatin1String("code")).toInt() == 0 || env.value(QLatin1String("code")).toInt() == 200);
        QVERIFY(env.value(QLatin1String("msg")).isString());
        const QString wrong = mismatch(env.value(QLatin1String("data")), *schema.schema, QStringLiteral("data"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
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
        const QJsonObject film{{"content_id", 7}, {"douban_id", "35000119"}, {"title", "午夜列车"}, {"cover", ""},
                               {"rate", "8.0"}, {"year", "2020"}, {"media_type", "movie"}};
        ProbeAnswer a = probe.post(QStringLiteral("/api/tv/favorites/toggle"), film);
        QString wrong = mismatch(a.data(), favoriteToggle, QStringLiteral("toggle"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        a = probe.post(QStringLiteral("/api/tv/favorites/sync"), {{"items", QJsonArray{film}}});
        wrong = mismatch(a.data(), favoriteList, QStringLiteral("favourites sync"));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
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
        QCOMPARE(home.value(QLatin1String("hero")).toArray().size(), 5);
        const QJsonArray shelves = home.value(QLatin1String("shelves")).toArray();
        QCOMPARE(shelves.size(), 4);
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

        QVERIFY(!login(probe).isEmpty());
        home = probe.get(QStringLiteral("/api/tv/home")).data().toObject();
        const QJsonArray history = home.value(QLatin1String("continue_watching")).toArray();
        QCOMPARE(history.size(), 3);
        // Newest first.
        for (qsizetype i = 1; i < history.size(); ++i)
            QVERIFY(history[i - 1].toObject().value(QLatin1String("timestamp")).toInteger() >=
                    history[i].toObject().value(QLatin1String("timestamp")).toInteger());
        // Images point at the server itself and are served.
        const QString poster = home.value(QLatin1String("hero")).toArray().first().toObject().value(QLatin1String("poster")).toString();
        QVERIFY2(poster.startsWith(m_server->baseUrl() + QStringLiteral("/images/")), qPrintable(poster));
    }

    void imagesAreServedAsPngAndJpeg_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<QSize>("size");
        QTest::newRow("poster png") << "/images/poster/1.png" << QByteArray("image/png") << QByteArray("\x89PNG") << QSize(400, 600);
        QTest::newRow("poster jpeg") << "/images/poster/2.jpg" << QByteArray("image/jpeg") << QByteArray("\xff\xd8\xff") << QSize(400, 600);
        QTest::newRow("backdrop") << "/images/backdrop/16.jpg" << QByteArray("image/jpeg") << QByteArray("\xff\xd8\xff") << QSize(1280, 720);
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
        QCOMPARE(QImage::fromData(a.body).size(), size);
        QCOMPARE(probe.get(QStringLiteral("/images/poster/999.jpg")).status, 404);
    }

    void filmsFollowFiltersSortAndPages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");    // the card field every result must match
        QTest::addColumn<QString>("value");
        QTest::newRow("genre") << "channel=movie&genre=%E5%8A%A8%E4%BD%9C" << "genres" << "动作";
        QTest::newRow("region") << "channel=tv&region=%E6%97%A5%E6%9C%AC" << "region" << "日本";
        QTest::newRow("year") << "year=2026" << "year" << "2026";
        QTest::newRow("channel only") << "channel=anime" << "media_type" << "anime";
    }

    void filmsFollowFiltersSortAndPages()
    {
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(QString, value);
        HttpProbe probe(m_server->baseUrl());
        const QJsonObject all = probe.get(QStringLiteral("/api/tv/films?%1&limit=100").arg(query)).data().toObject();
        const QJsonArray items = all.value(QLatin1String("items")).toArray();
        QVERIFY(!items.isEmpty());
        QCOMPARE(all.value(QLatin1String("total")).toInt(), items.size());
        for (const QJsonValue &v : items) {
            const QJsonValue field = v.toObject().value(key);
            QVERIFY2(field.isArray() ? field.toArray().contains(value) : field.toString() == value,
                     qPrintable(v.toObject().value(QLatin1String("title")).toString()));
        }
        // Paging through two at a time gives the same titles in the same order.
        QJsonArray paged;
        int pages = 0;
        for (int page = 1; page <= 100; ++page) {
            const QJsonObject p = probe.get(QStringLiteral("/api/tv/films?%1&page=%2&limit=2").arg(query).arg(page)).data().toObject();
            pages = p.value(QLatin1String("total_pages")).toInt();
            QCOMPARE(p.value(QLatin1String("page_size")).toInt(), 2);
            for (const QJsonValue &v : p.value(QLatin1String("items")).toArray())
                paged.append(v);
            if (page >= pages)
                break;
        }
        QCOMPARE(pages, (items.size() + 1) / 2);
        QCOMPARE(paged, items);
    }

    void filmsSortByRating()
    {
        HttpProbe probe(m_server->baseUrl());
        const QJsonArray items =
            probe.get(QStringLiteral("/api/tv/films?channel=movie&sort=rating&limit=100")).data().toObject().value(QLatin1String("items")).toArray();
        QCOMPARE(items.size(), 15);
        for (qsizetype i = 1; i < items.size(); ++i)
            QVERIFY(items[i - 1].toObject().value(QLatin1String("rate")).toString().toDouble() >=
                    items[i].toObject().value(QLatin1String("rate")).toString().toDouble());
    }
};

QTEST_MAIN(TestContentServer)
#include "tst_content_server.moc"
