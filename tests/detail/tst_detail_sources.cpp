// The detail screen's resource-site selection and its site panel against a real HTTP server:
// the per-site candidate cache, late and superseded answers (held by the server and released
// by the test), the hinted candidates, the loading marks, and the requests the panel's play,
// resume and episode buttons hand to the player.
#include "DetailTestRig.h"
#include "DetailFormat.h"
#include "DetailSitePanelModel.h"
#include "MacRouteKind.h"
#include "SourcesFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

using namespace detailtest;
using quorlin::test::Reply;
using quorlin::test::Request;
namespace fx = sources_fixtures;
namespace fmt = quorlin::detail;

namespace {

DetailTarget film40Target() { return DetailTarget::film(40, QStringLiteral("d40"), QStringLiteral("雾港")); }

QJsonObject bodyOf(const Request &r) { return QJsonDocument::fromJson(r.body).object(); }

// Search answers per site key: `held` names the sites whose answers wait for release(key).
void routeSearch(Rig &rig, QHash<QString, QByteArray> answers, QStringList held = {})
{
    rig.server.route("POST", "/api/tv/vod/search", [answers, held](const Request &r) {
        const QString key = bodyOf(r).value("source_key").toString();
        Reply reply = answers.contains(key) ? Reply::json(answers.value(key)) : Reply::withStatus(500);
        if (held.contains(key))
            reply.held(key.toUtf8());
        return reply;
    });
}

// Item details per vod id: `held` ids wait for release("item<id>").
void routeDetails(Rig &rig, QHash<qint64, QByteArray> answers, QList<qint64> held = {})
{
    rig.server.route("POST", "/api/tv/vod/detail", [answers, held](const Request &r) {
        const qint64 id = bodyOf(r).value("vod_id").toString().toLongLong();
        Reply reply = answers.contains(id) ? Reply::json(answers.value(id)) : Reply::withStatus(404);
        if (held.contains(id))
            reply.held("item" + QByteArray::number(id));
        return reply;
    });
}

// Opens film 40 with the given watch-history entry and waits for its content.
std::unique_ptr<DetailView> openFilm40(Rig &rig, const QByteArray &history = "null")
{
    rig.server.route("GET", "/api/tv/film/40", Reply::json(fx::film40(history)));
    rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
    auto view = rig.open(film40Target());
    if (!QTest::qWaitFor([&] { return view->bodyState() == DetailView::Content; }, 10000))
        return nullptr;
    return view;
}

int searches(const Rig &rig, const QString &key)
{
    int n = 0;
    for (const Request &r : rig.server.requests("POST", "/api/tv/vod/search"))
        n += bodyOf(r).value("source_key").toString() == key;
    return n;
}

QStringList ids(const QList<VodDramaItem> &items)
{
    QStringList out;
    for (const VodDramaItem &i : items)
        out << QString::number(i.id) + QLatin1Char('=') + i.name;
    return out;
}

// Picks the site, then its candidate `index`, and waits for the candidate's episodes state.
bool openCandidate(DetailView &view, const QString &key, int index, DetailSitePanelModel::EpisodesState until)
{
    DetailSitePanelModel *panel = view.sitePanel();
    view.selectSite(key);
    if (!QTest::qWaitFor([&] { return panel->state() == DetailSitePanelModel::Candidates; }, 10000))
        return false;
    panel->pickCandidate(index);
    return QTest::qWaitFor([&] { return panel->state() == DetailSitePanelModel::Selected
                                        && panel->episodesState() == until; }, 10000);
}

const PlaybackRequest *playerRequest(const Rig &rig)
{
    static PlaybackRequest last;
    const QList<MacRoute> routes = rig.app->routeStack();
    if (routes.isEmpty() || routes.last().kind() != MacRouteKind::Player)
        return nullptr;
    last = routes.last().request();
    return &last;
}

} // namespace

class TestDetailSources : public QObject
{
    Q_OBJECT
private slots:
    // s1's search held; s2 picked and served; s1 picked again (its search still running: no
    // second search, the searching state); s2 again from the cache (no request, no searching
    // state); s1 released: stored for s1, while the panel stays on s2.
    void cachedListsAreNotSearchedAgain()
    {
        Rig rig("sources_cache");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s1", fx::twoCandidates()}, {"s2", fx::twoCandidates()}}, {"s1"});
        DetailSitePanelModel *panel = view->sitePanel();

        view->selectSite("s1");
        QVERIFY(rig.server.waitForHeld("s1"));
        QCOMPARE(panel->state(), DetailSitePanelModel::Searching);
        QCOMPARE(panel->headerTitle(), QStringLiteral("站一 · 正在检索"));
        QCOMPARE(panel->searchingMessage(), QStringLiteral("正在从「站一」检索《雾港》…"));

        view->selectSite("s2");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), DetailSitePanelModel::Candidates, 10000);
        QCOMPARE(panel->headerTitle(), QStringLiteral("站二 · 共 2 项匹配结果"));
        QCOMPARE(panel->candidates()->count(), 2);

        view->selectSite("s1");
        QCOMPARE(panel->state(), DetailSitePanelModel::Searching);
        view->selectSite("s2");
        QCOMPARE(panel->state(), DetailSitePanelModel::Candidates);
        QVERIFY(!view->loadingSource());
        Rig::settle();
        QCOMPARE(searches(rig, "s1"), 1);
        QCOMPARE(searches(rig, "s2"), 1);

        rig.server.release("s1");
        QTRY_VERIFY_WITH_TIMEOUT(view->sourceResults("s1").has_value(), 10000);
        QCOMPARE(*view->activeSourceKey(), QStringLiteral("s2"));
        QCOMPARE(panel->state(), DetailSitePanelModel::Candidates);
        QCOMPARE(panel->headerTitle(), QStringLiteral("站二 · 共 2 项匹配结果"));
        QVERIFY(!view->loadingSource());
        QVERIFY(!view->selectedVodItem());

        // From the cache now: no request, the list at once.
        view->selectSite("s1");
        QCOMPARE(panel->state(), DetailSitePanelModel::Candidates);
        Rig::settle();
        QCOMPARE(searches(rig, "s1"), 1);
    }

    // A failed search without hints caches the empty list: the site shows its empty text
    // (named by its key when it has no name) and is not searched again.
    void failedSearchIsCachedEmpty()
    {
        Rig rig("sources_failed");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}}); // s3 answers 500
        DetailSitePanelModel *panel = view->sitePanel();
        view->selectSite("s3");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), DetailSitePanelModel::Empty, 10000);
        QCOMPARE(panel->headerTitle(), QStringLiteral("s3"));
        QCOMPARE(panel->emptyText(), QStringLiteral("「s3」暂未收录《雾港》，请从左侧切换其他资源站"));
        QCOMPARE(view->sourceResults("s3"), std::optional<QList<VodDramaItem>>(QList<VodDramaItem>{}));
        view->selectSite("s2");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), DetailSitePanelModel::Candidates, 10000);
        view->selectSite("s3");
        QCOMPARE(panel->state(), DetailSitePanelModel::Empty);
        Rig::settle();
        QCOMPARE(searches(rig, "s3"), 1);
    }

    // The search sends the title as shown; a search with no items gives the site's hinted
    // candidates (vod id 0 left out; a match without a name is named by the title), and the
    // only one is opened at once.
    void emptySearchFallsBackToHintedCandidates_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("title as shown") << QByteArray("雾港") << QStringLiteral("雾港");
        QTest::newRow("padded title is sent untrimmed") << QByteArray(" 雾港 ") << QStringLiteral(" 雾港 ");
    }
    void emptySearchFallsBackToHintedCandidates()
    {
        QFETCH(QByteArray, title);
        QFETCH(QString, keyword);
        QCOMPARE(fmt::siteSearchKeyword(QString::fromUtf8(title)), keyword);
        Rig rig("sources_hinted");
        rig.server.route("GET", "/api/tv/film/40", Reply::json(fx::film40("null", title)));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        routeSearch(rig, {{"s1", fx::searchOf("")}});
        routeDetails(rig, {{5, fx::itemDetail(5, 4)}});
        auto view = rig.open(film40Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);

        view->selectSite("s1");
        QTRY_VERIFY_WITH_TIMEOUT(view->selectedVodDetail().has_value(), 10000);
        const QList<Request> search = rig.server.requests("POST", "/api/tv/vod/search");
        QCOMPARE(search.size(), 1);
        QCOMPARE(bodyOf(search.first()).value("keyword").toString(), keyword);
        QCOMPARE(bodyOf(search.first()).value("page").toInt(), 1);
        QCOMPARE(bodyOf(search.first()).value("limit").toInt(), 12);

        QCOMPARE(ids(*view->sourceResults("s1")), QStringList{"5=" + QString::fromUtf8(title)});
        QCOMPARE(view->selectedVodItem()->id, 5);
        const QList<Request> detail = rig.server.requests("POST", "/api/tv/vod/detail");
        QCOMPARE(detail.size(), 1);
        QCOMPARE(bodyOf(detail.first()).value("vod_id").toString(), QStringLiteral("5"));
        QCOMPARE(bodyOf(detail.first()).value("vod_name").toString(), QString::fromUtf8(title));
        DetailSitePanelModel *panel = view->sitePanel();
        QCOMPARE(panel->state(), DetailSitePanelModel::Selected);
        QVERIFY(!panel->showBack()); // one candidate: no way back to a list
        QCOMPARE(panel->episodesHeader(), QStringLiteral("选集 (4)"));
    }

    // Candidate X picked, then Y before X's detail arrives: Y shows, X's late answer is
    // dropped and clears nothing of Y's.
    void laterCandidateWins()
    {
        Rig rig("sources_candidates");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}});
        routeDetails(rig, {{11, fx::itemDetail(11, 3)}, {12, fx::itemDetail(12, 6)}}, {11, 12});
        DetailSitePanelModel *panel = view->sitePanel();
        view->selectSite("s2");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), DetailSitePanelModel::Candidates, 10000);

        panel->pickCandidate(0);
        QVERIFY(rig.server.waitForHeld("item11"));
        QCOMPARE(panel->state(), DetailSitePanelModel::Selected);
        QCOMPARE(panel->playTitle(), QStringLiteral("正在加载剧集…"));
        QVERIFY(panel->playDisabled());
        QCOMPARE(panel->episodesState(), DetailSitePanelModel::EpisodesLoading);
        // While loading, the candidate's own values: its name without the trailing space,
        // no star for a score of "0.0".
        QCOMPARE(panel->title(), QStringLiteral("雾港"));
        QCOMPARE(panel->scoreText(), QString());
        QCOMPARE(panel->backTitle(), QStringLiteral("返回列表 (2)"));
        QVERIFY(panel->showBack());

        panel->pickCandidate(1);
        QVERIFY(rig.server.waitForHeld("item12"));
        rig.server.release("item12");
        QTRY_COMPARE_WITH_TIMEOUT(panel->episodesState(), DetailSitePanelModel::EpisodesGrid, 10000);
        QCOMPARE(panel->episodesHeader(), QStringLiteral("选集 (6)"));
        QCOMPARE(panel->title(), QStringLiteral("详情12"));
        QCOMPARE(panel->remarks(), QStringLiteral("更新至3集"));

        rig.server.release("item11");
        Rig::settle();
        QCOMPARE(rig.server.heldCount("item11"), 0);
        QCOMPARE(view->selectedVodItem()->id, 12);
        QCOMPARE(view->selectedVodDetail()->id, 12);
        QCOMPARE(panel->episodes()->count(), 6);
        QVERIFY(!view->loadingEpisodes());
    }

    // The loading marks follow what they were set for: the overview clears a site's
    // searching mark, the way back to the list clears a candidate's loading mark, and the
    // answers that come later change nothing on screen.
    void quickChangesLeaveNoSpinner()
    {
        Rig rig("sources_marks");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s1", fx::twoCandidates()}, {"s2", fx::twoCandidates()}}, {"s1"});
        routeDetails(rig, {{11, fx::itemDetail(11, 3)}}, {11});
        DetailSitePanelModel *panel = view->sitePanel();

        view->selectSite("s1");
        QVERIFY(rig.server.waitForHeld("s1"));
        QVERIFY(view->loadingSource());
        view->showOverview();
        QVERIFY(!view->loadingSource());

        view->selectSite("s2");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), DetailSitePanelModel::Candidates, 10000);
        panel->pickCandidate(0);
        QVERIFY(rig.server.waitForHeld("item11"));
        QVERIFY(view->loadingEpisodes());
        panel->backToList();
        QVERIFY(!view->loadingEpisodes());
        QCOMPARE(panel->state(), DetailSitePanelModel::Candidates);

        rig.server.release("s1");
        rig.server.release("item11");
        Rig::settle();
        QCOMPARE(panel->state(), DetailSitePanelModel::Candidates);
        QVERIFY(!view->selectedVodItem());
        QVERIFY(!view->selectedVodDetail());
        QVERIFY(!view->loadingSource());
        QVERIFY(!view->loadingEpisodes());
    }

    // A site search still out when the screen moves on to another title never lands in the
    // new title's cache, nor opens a candidate there.
    void answersForAnEarlierTitleAreDropped()
    {
        Rig rig("sources_superseded");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s1", fx::searchOf("{\"id\":77,\"name\":\"单个\"}")}}, {"s1"});
        routeDetails(rig, {{77, fx::itemDetail(77, 2)}});
        rig.server.route("GET", "/api/tv/film/8",
                         Reply::json("{\"code\":0,\"data\":{\"film\":{\"id\":8,\"title\":\"相关一\"},\"vod_matches\":[]}}"));
        view->selectSite("s1");
        QVERIFY(rig.server.waitForHeld("s1"));
        Rig::show(*view, DetailTarget::film(8, QString(), QStringLiteral("相关一")));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("相关一"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(view->detailIsCurrent(), 10000);
        view->selectSite("s2"); // s2 has no answer route: its search fails

        rig.server.release("s1");
        Rig::settle();
        QVERIFY(!view->sourceResults("s1"));
        QVERIFY(!view->selectedVodItem());
        QCOMPARE(rig.count("/api/tv/vod/detail"), 0);
        QCOMPARE(*view->activeSourceKey(), QStringLiteral("s2"));
    }

    // Episode button 3 (0-based 2): the chosen match from the candidate as listed (this site's
    // name, the listed id and name), then the other sites' matches in their order, that
    // episode from the start, the panel's card and the title's related titles.
    void episodeButtonRequest()
    {
        Rig rig("sources_episode");
        auto view = openFilm40(rig, "{\"source_key\":\"s2\",\"vod_id\":\"\",\"episode\":1,\"progress\":300}");
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}});
        routeDetails(rig, {{11, fx::itemDetail(11, 5)}});
        DetailSitePanelModel *panel = view->sitePanel();
        QVERIFY(openCandidate(*view, "s2", 0, DetailSitePanelModel::EpisodesGrid));
        QCOMPARE(panel->episodes()->recordAt(2).toString(), QStringLiteral("第3集")); // no name
        QCOMPARE(panel->episodes()->recordAt(1).toString(), QStringLiteral("E2"));

        panel->playEpisode(2);
        const PlaybackRequest *r = playerRequest(rig);
        QVERIFY(r);
        QCOMPARE(r->episodeIndex, 2);
        QCOMPARE(r->startPositionSeconds, 0.0);
        QCOMPARE(r->activeSourceIndex, 0);
        QCOMPARE(matchIds(r->matches), (QStringList{"s2:11", "s1:0", "s1:5", "x9:91"}));
        QCOMPARE(r->matches.first().sourceName, QStringLiteral("站二"));
        QCOMPARE(r->matches.first().vodName, QStringLiteral("雾港 ")); // as listed, not merged
        QCOMPARE(r->episodes.size(), 5);
        QCOMPARE(r->episodes.at(2).url, QStringLiteral("http://v.invalid/11/3.m3u8"));
        QCOMPARE(r->film.id, 40);
        QCOMPARE(r->film.title, QStringLiteral("详情11"));
        QCOMPARE(r->film.rate, QStringLiteral("7.5")); // the candidate's "0.0" is no score
        QCOMPARE(r->film.poster, QStringLiteral("http://img.invalid/x.jpg"));
        QCOMPARE(r->film.synopsis, QStringLiteral("片库简介"));
        QCOMPARE(r->related.size(), 1);
    }

    // The play button's label and where it starts, from the title's watch-history entry on a
    // candidate with 5 episodes.
    void resumeButton_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("episode");
        QTest::addColumn<double>("start");
        QTest::newRow("no item named, episode past the end") << QByteArray("{\"source_key\":\"s2\",\"vod_id\":\"\",\"episode\":7,\"progress\":120}")
                                                             << QStringLiteral("继续播放 · 第5集") << qint64(4) << 120.0;
        QTest::newRow("this item, stored label") << QByteArray("{\"source_key\":\"s2\",\"vod_id\":\"11\",\"episode\":2,\"episode_label\":\"第三回\",\"progress\":61.5}")
                                                 << QStringLiteral("继续播放 · 第三回") << qint64(2) << 61.5;
        QTest::newRow("this item, 4 s in") << QByteArray("{\"source_key\":\"s2\",\"vod_id\":\"11\",\"episode\":3,\"progress\":4}")
                                           << QStringLiteral("立即播放") << qint64(3) << 4.0;
        QTest::newRow("negative position starts at 0") << QByteArray("{\"source_key\":\"s2\",\"vod_id\":\"11\",\"episode\":-2,\"progress\":-9}")
                                                       << QStringLiteral("立即播放") << qint64(0) << 0.0;
        QTest::newRow("another item") << QByteArray("{\"source_key\":\"s2\",\"vod_id\":\"12\",\"episode\":3,\"progress\":120}")
                                      << QStringLiteral("立即播放") << qint64(0) << 0.0;
        QTest::newRow("another site") << QByteArray("{\"source_key\":\"s1\",\"vod_id\":\"\",\"episode\":3,\"progress\":120}")
                                      << QStringLiteral("立即播放") << qint64(0) << 0.0;
        QTest::newRow("no entry") << QByteArray("null") << QStringLiteral("立即播放") << qint64(0) << 0.0;
    }
    void resumeButton()
    {
        QFETCH(QByteArray, history);
        QFETCH(QString, label);
        QFETCH(qint64, episode);
        QFETCH(double, start);
        Rig rig("sources_resume");
        rig.logIn(); // the server's entry is shown for a member
        auto view = openFilm40(rig, history);
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}});
        routeDetails(rig, {{11, fx::itemDetail(11, 5)}});
        DetailSitePanelModel *panel = view->sitePanel();
        QVERIFY(openCandidate(*view, "s2", 0, DetailSitePanelModel::EpisodesGrid));
        QCOMPARE(panel->playTitle(), label);
        QVERIFY(!panel->playDisabled());
        panel->play();
        const PlaybackRequest *r = playerRequest(rig);
        QVERIFY(r);
        QCOMPARE(r->episodeIndex, episode);
        QCOMPARE(r->startPositionSeconds, start);
        QCOMPARE(r->matches.first().id(), QStringLiteral("s2:11"));
    }

    // A candidate whose detail fails: its own values, the no-episodes state, the play button
    // disabled, and no request from either button.
    void failedDetailLeavesNothingToPlay()
    {
        Rig rig("sources_no_detail");
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}});
        routeDetails(rig, {}); // 404
        DetailSitePanelModel *panel = view->sitePanel();
        QVERIFY(openCandidate(*view, "s2", 1, DetailSitePanelModel::NoEpisodes));
        QCOMPARE(panel->title(), QStringLiteral("雾港 续"));
        QCOMPARE(panel->playTitle(), QStringLiteral("立即播放"));
        QVERIFY(panel->playDisabled());
        const int routes = rig.app->routeCount();
        panel->play();
        panel->playEpisode(0);
        QCOMPARE(rig.app->routeCount(), routes);
    }

    // The panel's favourite button toggles the panel's card: the title's id and Douban id with
    // the candidate's merged title, poster and rate, through the screen's shared toggle.
    void favoriteTogglesThePanelCard()
    {
        Rig rig("sources_favorite");
        rig.logIn();
        auto view = openFilm40(rig);
        QVERIFY(view);
        routeSearch(rig, {{"s2", fx::twoCandidates()}});
        routeDetails(rig, {{12, fx::itemDetail(12, 2, ",\"score\":\"9.1\",\"pic\":\" http://img.invalid/d12.jpg \"")}});
        rig.server.route("POST", "/api/tv/favorites/toggle", Reply::json(fx::toggled(true)).held("fav"));
        DetailSitePanelModel *panel = view->sitePanel();
        QVERIFY(openCandidate(*view, "s2", 1, DetailSitePanelModel::EpisodesGrid));
        QCOMPARE(panel->favoriteTitle(), QStringLiteral("收藏"));

        panel->toggleFavorite();
        QVERIFY(rig.server.waitForHeld("fav"));
        QVERIFY(!panel->favoriteEnabled()); // one toggle at a time, shared with the overview
        QVERIFY(!view->favoriteEnabled());
        const QJsonObject body = bodyOf(rig.server.requests("POST", "/api/tv/favorites/toggle").first());
        QCOMPARE(body.value("content_id").toInt(), 40);
        QCOMPARE(body.value("douban_id").toString(), QStringLiteral("d40"));
        QCOMPARE(body.value("title").toString(), QStringLiteral("详情12"));
        QCOMPARE(body.value("cover").toString(), QStringLiteral("http://img.invalid/d12.jpg"));
        QCOMPARE(body.value("rate").toString(), QStringLiteral("9.1"));
        rig.server.release("fav");
        QTRY_VERIFY_WITH_TIMEOUT(view->isFavorited(), 10000);
        QCOMPARE(panel->favoriteTitle(), QStringLiteral("已收藏"));
        QCOMPARE(panel->favoriteSymbol(), QStringLiteral("heart.fill"));
        QVERIFY(panel->favoriteActive());
    }

    // The merged values of a chosen candidate, from its detail, the candidate and the title.
    void mergedValues_data()
    {
        QTest::addColumn<QString>("detailName");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("itemScore");
        QTest::addColumn<QString>("detailBlurb");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("synopsis");
        QTest::newRow("blank detail name, padded item name") << "  \n" << "雾港 " << "0" << "" << "雾港" << "" << "片库简介";
        QTest::newRow("detail leads, html blurb cleaned") << "详情名" << "条目名" << " 8.0 " << "<p>简介</p>" << "详情名" << "8.0" << "简介";
        QTest::newRow("empty names fall back to the title") << "" << "" << "0.0" << "<br>" << "片名" << "" << "片库简介";
    }
    void mergedValues()
    {
        QFETCH(QString, detailName);
        QFETCH(QString, itemName);
        QFETCH(QString, itemScore);
        QFETCH(QString, detailBlurb);
        QFETCH(QString, title);
        QFETCH(QString, score);
        QFETCH(QString, synopsis);
        FilmCard film;
        film.title = QStringLiteral("片名");
        film.rate = QStringLiteral("6.6");
        film.synopsis = QStringLiteral("片库简介");
        film.backdrop = QStringLiteral("http://img.invalid/fb.jpg");
        VodDramaItem item;
        item.name = itemName;
        item.score = itemScore;
        item.year = QStringLiteral("2020");
        VodDetailData detail;
        detail.name = detailName;
        detail.blurb = detailBlurb;
        const fmt::CandidateValues v = fmt::candidateValues(detail, item, film);
        QCOMPARE(v.title, title);
        QCOMPARE(v.score, score);
        QCOMPARE(v.synopsis, synopsis);
        QCOMPARE(v.poster, QStringLiteral("http://img.invalid/fb.jpg")); // the film's backdrop
        QCOMPARE(fmt::candidateMetaLine(v), QStringLiteral("2020")); // no separator for one
        const FilmCard card = fmt::panelCard(film, v);
        QCOMPARE(card.rate, score.isEmpty() ? film.rate : score);
        QCOMPARE(card.title, title);
    }
};

QTEST_GUILESS_MAIN(TestDetailSources)
#include "tst_detail_sources.moc"
