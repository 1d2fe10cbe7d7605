// The detail screen's automatic source search, against a scripted local server whose request
// log is the oracle: which items are asked for, in which order, and what the player is given.
#include "DetailTestRig.h"
#include "MacRouteKind.h"
#include "SourceRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace detailtest;
using quorlin::test::Reply;
using quorlin::test::Request;

namespace {

QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QJsonObject match(const QString &key, const QString &name, qint64 vodId, const QString &vodName = QStringLiteral("长夜行舟"))
{
    return {{"source_key", key}, {"source_name", name}, {"vod_id", vodId}, {"vod_name", vodName}};
}

QJsonObject item(qint64 id, const QString &name)
{
    return {{"id", id}, {"name", name}};
}

QJsonArray episodes(int n)
{
    QJsonArray out;
    for (int i = 1; i <= n; ++i)
        out.append(QJsonObject{{"name", QStringLiteral("第%1集").arg(i)},
                               {"url", QStringLiteral("http://v.invalid/%1.m3u8").arg(i)}});
    return out;
}

// The scripted service of one case: the film (title, history entry, matches), the server's
// match answer, each site's search list, and the items that have episodes ("key:id" → count).
struct World {
    QString title = QStringLiteral("长夜行舟");
    QJsonValue history; // undefined: none
    QJsonArray filmMatches;
    QJsonArray sites{QJsonObject{{"key", "s1"}, {"name", "站一"}}, QJsonObject{{"key", "s2"}, {"name", "站二"}}};
    int matchStatus = 200;
    QJsonArray matchAnswer;
    QHash<QString, QJsonArray> searches; // site key → list; a missing site fails with 500
    QHash<QString, int> playable;        // "key:id text" → episode count
};

} // namespace

Q_DECLARE_METATYPE(World)

namespace {

void install(Rig &rig, const World &w)
{
    QJsonObject detail{{"film", QJsonObject{{"id", 7}, {"douban_id", "d7"}, {"title", w.title}, {"year", "2024"}}},
                       {"vod_matches", w.filmMatches},
                       {"related", QJsonArray{QJsonObject{{"id", 8}, {"title", "相关一"}}}},
                       {"is_favorited", false}};
    if (!w.history.isUndefined())
        detail.insert("watch_history", w.history);
    rig.server.route("GET", "/api/tv/film/7", Reply::json(envelope(detail)));
    rig.server.route("GET", "/api/tv/vod/sources", Reply::json(envelope(QJsonObject{{"sources", w.sites}})));
    const int matchStatus = w.matchStatus;
    const QJsonArray matchAnswer = w.matchAnswer;
    rig.server.route("POST", "/api/tv/vod/match", [=](const Request &) {
        if (matchStatus != 200)
            return Reply::json(envelope(QJsonObject{}), matchStatus);
        return Reply::json(envelope(QJsonObject{{"matches", matchAnswer}}));
    });
    const QHash<QString, QJsonArray> searches = w.searches;
    rig.server.route("POST", "/api/tv/vod/search", [=](const Request &r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        const QString key = body.value("source_key").toString();
        if (!searches.contains(key))
            return Reply::json(envelope(QJsonObject{}), 500);
        return Reply::json(envelope(QJsonObject{{"list", searches.value(key)}}));
    });
    const QHash<QString, int> playable = w.playable;
    rig.server.route("POST", "/api/tv/vod/detail", [=](const Request &r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        const QString key = body.value("source_key").toString() + ':' + body.value("vod_id").toString();
        if (!playable.contains(key))
            return Reply::json(envelope(QJsonObject{}), 500);
        return Reply::json(envelope(QJsonObject{{"id", 900}, {"name", "站点名"}, {"episodes", episodes(playable.value(key))}}));
    });
}

// The calls of the run, in order: "detail KEY ID NAME", "match TITLE", "search KEY KEYWORD".
QStringList runCalls(const Rig &rig)
{
    QStringList out;
    for (const Request &r : rig.server.requests()) {
        const QJsonObject b = QJsonDocument::fromJson(r.body).object();
        if (r.path == "/api/tv/vod/detail")
            out << QStringLiteral("detail %1 %2 %3").arg(b.value("source_key").toString(), b.value("vod_id").toString(),
                                                       b.value("vod_name").toString());
        else if (r.path == "/api/tv/vod/match")
            out << QStringLiteral("match [%1]").arg(b.value("title").toString());
        else if (r.path == "/api/tv/vod/search")
            out << QStringLiteral("search %1 [%2] %3/%4")
                       .arg(b.value("source_key").toString(), b.value("keyword").toString())
                       .arg(b.value("page").toInt())
                       .arg(b.value("limit").toInt());
    }
    return out;
}

QStringList matchIdsOf(const PlaybackRequest &r)
{
    return matchIds(r.matches);
}

std::unique_ptr<DetailView> openLoaded(Rig &rig)
{
    auto view = rig.open(film7Target());
    if (!QTest::qWaitFor([&] { return view->bodyState() == DetailView::Content; }, 10000))
        return nullptr;
    return view;
}

// Presses play and waits for the run to end.
bool playAndWait(Rig &rig, DetailView &view)
{
    view.play();
    return QTest::qWaitFor([&] { return !view.quickPlaying(); }, 10000);
}

const QString noSource = QStringLiteral("暂未在可用资源站找到可播放片源，可从左侧手动切换资源站查看");

} // namespace

class TestDetailQuickPlay : public QObject
{
    Q_OBJECT
private slots:
    // The phases, in order, with the exact requests each sends and what the player is given.
    void phases_data()
    {
        QTest::addColumn<World>("world");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("requestMatches"); // empty: nothing plays
        QTest::addColumn<qint64>("episodeIndex");
        QTest::addColumn<double>("start");

        auto history = [](const QString &key, const QString &vodId, qint64 episode, double progress,
                          const QString &name = QString()) {
            return QJsonObject{{"source_key", key}, {"vod_id", vodId}, {"episode", episode},
                               {"progress", progress}, {"source_name", name}, {"title", "长夜行舟"}};
        };

        World w;
        w.history = history("s2", "0012", 7, 5.5);
        w.filmMatches = {match("s2", "站二", 12), match("s2", "站二", 13), match("s1", "站一", 11)};
        w.playable = {{"s2:0012", 3}};
        // The history entry's stored id text goes out unchanged; its site's other matches stay
        // out of the request; the episode is clamped to the list and progress over 5 s kept.
        QTest::newRow("history plays, clamped")
            << w << QStringList{"detail s2 0012 长夜行舟"} << QStringList{"s2:12", "s1:11"} << qint64(2) << 5.5;

        w.history = history("s2", "12", -1, 5.0);
        w.playable = {{"s2:12", 3}};
        QTest::newRow("history at 5.0 s starts at 0") << w << QStringList{"detail s2 12 长夜行舟"}
                                                      << QStringList{"s2:12", "s1:11"} << qint64(0) << 0.0;

        // "12" was tried as history: the same match is passed over; "0012" names another key.
        w.history = history("s2", "12", 0, 0);
        w.playable = {{"s2:13", 2}};
        QTest::newRow("history text equals a match: skipped")
            << w << QStringList{"detail s2 12 长夜行舟", "detail s2 13 长夜行舟"} << QStringList{"s2:13", "s1:11"}
            << qint64(0) << 0.0;
        w.history = history("s2", "0012", 0, 0);
        w.playable = {{"s2:12", 2}};
        QTest::newRow("history with a leading zero: the match is asked again")
            << w << QStringList{"detail s2 0012 长夜行舟", "detail s2 12 长夜行舟"} << QStringList{"s2:12", "s1:11"}
            << qint64(0) << 0.0;

        // A history entry without an id is not tried; matches without a site or below id 1 are
        // skipped; an empty item name is asked with the title and kept empty in the request.
        World m;
        m.history = history("s2", "", 3, 100);
        m.filmMatches = {match("", "无键", 5), match("s1", "站一", 0), match("s2", "站二", 21, ""),
                         match("s3", "站三", 31)};
        m.playable = {{"s3:31", 1}};
        QTest::newRow("matches skip and fall through")
            << m << QStringList{"detail s2 21 长夜行舟", "detail s3 31 长夜行舟"}
            << QStringList{"s3:31", ":5", "s1:0", "s2:21"} << qint64(0) << 0.0;

        // No matches on the screen: the server is asked (with the untrimmed title); sites are
        // searched with the trimmed one, page 1, 12 a page; the trimmed, case-blind name match
        // is picked over the first item, and a site whose pick was tried is passed over.
        World s;
        s.title = QStringLiteral(" Night Boat ");
        s.matchAnswer = {match("s1", "站一", 41, "x")};
        s.searches = {{"s1", QJsonArray{item(41, "Night Boat"), item(42, "other")}},
                      {"s2", QJsonArray{item(51, "other"), item(52, "  night boat\n"), item(53, "NIGHT BOAT")}}};
        s.playable = {{"s2:52", 4}};
        QTest::newRow("search picks the trimmed name, skips tried")
            << s
            << QStringList{"match [ Night Boat ]", "detail s1 41 x", "search s1 [Night Boat] 1/12",
                           "search s2 [Night Boat] 1/12", "detail s2 52   night boat\n"}
            << QStringList{"s2:52", "s1:41"} << qint64(0) << 0.0;

        // A failing match call counts as empty; with no name match the first item is picked; a
        // failing search is passed over.
        World f;
        f.matchStatus = 500;
        f.sites = {QJsonObject{{"key", "s1"}, {"name", ""}}, QJsonObject{{"key", "s2"}, {"name", "站二"}}};
        f.searches = {{"s2", QJsonArray{item(0, "别的"), item(61, "另一个")}}};
        f.playable = {{"s2:0", 1}};
        QTest::newRow("first item when no name matches")
            << f
            << QStringList{"match [长夜行舟]", "search s1 [长夜行舟] 1/12", "search s2 [长夜行舟] 1/12",
                           "detail s2 0 别的"}
            << QStringList{"s2:0"} << qint64(0) << 0.0;

        // Nothing anywhere: the failure text, nothing played.
        World none;
        none.sites = {};
        QTest::newRow("no source anywhere") << none << QStringList{"match [长夜行舟]"} << QStringList{} << qint64(0)
                                            << 0.0;
    }
    void phases()
    {
        QFETCH(World, world);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, requestMatches);
        QFETCH(qint64, episodeIndex);
        QFETCH(double, start);

        Rig rig("quickplay_phases");
        install(rig, world);
        auto view = openLoaded(rig);
        QVERIFY(view);
        QVERIFY(playAndWait(rig, *view));
        QCOMPARE(runCalls(rig), calls);

        const MacRoute route = rig.app->currentRoute();
        if (requestMatches.isEmpty()) {
            QVERIFY(route.kind() != MacRouteKind::Player);
            QCOMPARE(view->quickPlayErrorText(), noSource);
            return;
        }
        QCOMPARE(route.kind(), MacRouteKind::Player);
        const PlaybackRequest &r = route.request();
        QCOMPARE(matchIdsOf(r), requestMatches);
        QCOMPARE(r.activeSourceIndex, 0);
        QCOMPARE(r.episodeIndex, episodeIndex);
        QCOMPARE(r.startPositionSeconds, start);
        QCOMPARE(r.film.id, qint64(7));
        QCOMPARE(r.related.size(), 1);
        QVERIFY(view->quickPlayErrorText().isEmpty());
        QVERIFY(!view->quickPlaying());
    }

    // The history entry's match: its site name, else the rail's name for its key, else the
    // key; its id from the stored text, else the loaded item's id.
    void historyMatch_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("vodId");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");
        QTest::newRow("stored name") << "s1" << "+15" << "自带" << "自带" << qint64(15);
        QTest::newRow("rail name") << "s2" << "15" << "" << "站二" << qint64(15);
        QTest::newRow("not in the rail") << "zz" << "abc" << "" << "zz" << qint64(900);
    }
    void historyMatch()
    {
        QFETCH(QString, key);
        QFETCH(QString, vodId);
        QFETCH(QString, storedName);
        QFETCH(QString, name);
        QFETCH(qint64, id);
        World w;
        w.history = QJsonObject{{"source_key", key}, {"vod_id", vodId}, {"source_name", storedName}, {"title", "长夜行舟"}};
        w.playable = {{key + ':' + vodId, 1}};
        Rig rig("quickplay_history_match");
        install(rig, w);
        auto view = openLoaded(rig);
        QVERIFY(view);
        QVERIFY(playAndWait(rig, *view));
        QCOMPARE(rig.app->currentRoute().kind(), MacRouteKind::Player);
        const VodMatchResult chosen = rig.app->currentRoute().request().matches.value(0);
        QCOMPARE(chosen.sourceKey, key);
        QCOMPARE(chosen.sourceName, name);
        QCOMPARE(chosen.vodId, id);
        QCOMPARE(chosen.vodName, QStringLiteral("站点名"));
    }

    // What a run fetched stays: a second press asks only for what is not cached (the fetched
    // site lists, also empty and failed ones, are reused; an empty match answer is asked again).
    void secondRunReusesCachedLists()
    {
        World w;
        w.searches = {{"s1", QJsonArray{}}}; // s2's search fails
        Rig rig("quickplay_second_run");
        install(rig, w);
        auto view = openLoaded(rig);
        QVERIFY(view);
        QVERIFY(playAndWait(rig, *view));
        QCOMPARE(view->quickPlayErrorText(), noSource);
        QVERIFY(view->sourceResults("s1").has_value());
        QVERIFY(view->sourceResults("s2").has_value());
        QVERIFY(view->sourceResults("s2")->isEmpty());
        const qsizetype before = runCalls(rig).size();
        QVERIFY(playAndWait(rig, *view));
        QCOMPARE(runCalls(rig).mid(before), QStringList{"match [长夜行舟]"});
        QCOMPARE(view->quickPlayErrorText(), noSource);
    }

    // A run held on a detail request while the user opens a related title, then released: no
    // player opens, the run writes nothing into the new title, whose button works.
    void supersededRunNeverOpensThePlayer()
    {
        World w;
        w.filmMatches = {match("s2", "站二", 12)};
        Rig rig("quickplay_superseded");
        install(rig, w);
        rig.server.route("POST", "/api/tv/vod/detail",
                         Reply::json(envelope(QJsonObject{{"id", 12}, {"episodes", episodes(2)}})).held("detail"));
        rig.server.route("GET", "/api/tv/film/8",
                         Reply::json(envelope(QJsonObject{{"film", QJsonObject{{"id", 8}, {"title", "相关一"}}},
                                                          {"vod_matches", QJsonArray{}}})));
        auto view = openLoaded(rig);
        QVERIFY(view);
        view->play();
        QVERIFY(rig.server.waitForHeld("detail"));
        QVERIFY(view->quickPlaying());
        QVERIFY(!view->playEnabled());

        rig.app->openDetail(view->detail()->related.first());
        Rig::show(*view, film8Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("相关一"), 10000);
        QVERIFY(!view->quickPlaying());
        QVERIFY(view->playEnabled());
        rig.server.release("detail");
        Rig::settle();
        QCOMPARE(rig.app->currentRoute().kind(), MacRouteKind::Detail);
        QCOMPARE(rig.app->currentRoute().target().id, qint64(8));
        QVERIFY(view->matches().isEmpty());
        QVERIFY(!view->quickPlaying());
        QVERIFY(view->playEnabled());
    }

    // A second press while a run goes on sends nothing.
    void secondPressWhileRunningIsIgnored()
    {
        World w;
        w.filmMatches = {match("s2", "站二", 12)};
        Rig rig("quickplay_second_press");
        install(rig, w);
        rig.server.route("POST", "/api/tv/vod/detail",
                         Reply::json(envelope(QJsonObject{{"id", 12}, {"episodes", episodes(2)}})).held("detail"));
        auto view = openLoaded(rig);
        QVERIFY(view);
        view->play();
        QVERIFY(rig.server.waitForHeld("detail"));
        QCOMPARE(view->playLabel(), QStringLiteral("正在匹配片源…"));
        view->play();
        Rig::settle();
        QCOMPARE(rig.server.heldCount("detail"), 1);
        rig.server.release("detail");
        QTRY_COMPARE_WITH_TIMEOUT(rig.app->currentRoute().kind(), MacRouteKind::Player, 10000);
        QCOMPARE(runCalls(rig).size(), 1);
    }

    // The request builder keeps the start finite and not negative.
    void startPositionIsFinite_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("start");
        QTest::newRow("5.5") << 5.5 << 5.5;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    }
    void startPositionIsFinite()
    {
        QFETCH(double, progress);
        QFETCH(double, start);
        const PlaybackRequest r = quorlin::source::playbackRequest(FilmCard{}, {VodMatchResult{}}, {VodEpisode{}}, 0,
                                                                   progress > 5.0 ? progress : 0.0);
        QVERIFY(std::isfinite(r.startPositionSeconds));
        QCOMPARE(r.startPositionSeconds, start);
    }
};

QTEST_MAIN(TestDetailQuickPlay)
#include "tst_detail_quickplay.moc"
