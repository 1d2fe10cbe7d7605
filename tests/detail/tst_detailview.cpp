// The detail screen's model against a real HTTP server: loading of both target kinds, the
// rail, failures, retry, target changes on a kept screen and the favourite toggle.
#include "DetailFixtures.h"
#include "DetailTestRig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace detailtest;
using quorlin::test::Reply;
using quorlin::test::Request;
namespace fx = detail_fixtures;

// Each test builds its own Rig under its own name, registers the server's answers, opens a target
// and follows the view through its states. Checks placed directly after a call see what the view
// sets before any answer has been handled; QTRY checks run the event loop until an answer has
// changed the view. Moving a direct check below a wait therefore changes what it proves. Tests
// that change target pass the new one to the same view with Rig::show, so leftovers of the
// previous title would show up.
class TestDetailView : public QObject
{
    Q_OBJECT
private slots:
    void filmTargetShowsDetailWithMergedRail()
    {
        Rig rig("detail_film");
        rig.logIn();
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        // Read before the event loop gets a chance to handle an answer, so this must stay ahead of
        // the first wait.
        QCOMPARE(view->bodyState(), DetailView::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);

        // The server's sites first (a repeated key once, an empty key dropped), then the sites
        // only the matches name, titled by the match's site name or its key.
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一", "s2=站二", "x9=x9"}));
        // Ids have the form site key, colon, item id. s2 is named by both the site list and a
        // match, yet the rail above holds it once, in the site list's position.
        QCOMPARE(matchIds(view->matches()), (QStringList{"s2:72", "x9:79"}));
        QVERIFY(view->isFavorited());
        QCOMPARE(view->favoriteTitle(), QStringLiteral("已收藏"));
        QVERIFY(!view->loading());
        QVERIFY(!view->hasActiveSource());
        // -1 means no site is chosen; 0 would be the first rail entry, s1.
        QCOMPARE(view->activeRailIndex(), -1);

        QCOMPARE(view->title(), QStringLiteral("长夜行舟"));
        QCOMPARE(view->factLine(), QStringLiteral("★ 8.1 · 2024 · 剧情 / 悬疑 / 犯罪 · 中国大陆"));
        // The tags stay in the text as ordinary characters: the model neither strips nor
        // interprets them.
        QCOMPARE(view->synopsis(), QStringLiteral("<b>不是</b>富文本"));
        QCOMPARE(view->actorsLine(), QStringLiteral("主演：甲、乙、丙、丁、戊、己、庚、辛"));
        QCOMPARE(view->directorsLine(), QStringLiteral("导演：林远"));
        QCOMPARE(view->playLabel(), QStringLiteral("立即播放"));
        QVERIFY(view->playEnabled());
        QVERIFY(view->favoriteEnabled());
        QCOMPARE(view->activeBackdropURL(), QStringLiteral("http://img.invalid/b7.jpg"));
        QCOMPARE(view->posterUrl(), QStringLiteral("http://img.invalid/p7.jpg"));
        QCOMPARE(view->related()->count(), 2);
        // One request each: opening a film asks for the film and the site list once and does not
        // repeat either while building the rail.
        QCOMPARE(rig.count("/api/tv/film/7"), 1);
        QCOMPARE(rig.count("/api/tv/vod/sources"), 1);
    }

    // The site list is optional for a film. When it fails, the rail is built from the matches
    // alone: s1, which only the site list names, is absent, while s2 and x9 remain. The failure
    // does not reach errorText, and the body still becomes Content.
    void failedSiteListStillShowsFilm()
    {
        Rig rig("detail_sites_fail");
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::withStatus(502));
        auto view = rig.open(film7Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QCOMPARE(railKeys(*view), (QStringList{"s2=站二", "x9=x9"}));
        QVERIFY(view->errorText().isEmpty());
    }

    void failedFilmShowsErrorAndRetryLoadsAgain()
    {
        Rig rig("detail_retry");
        // The queued reply is used up by the first request; the retry then gets the standing route
        // below. That is how one path first fails and then succeeds.
        rig.server.enqueue("GET", "/api/tv/film/7",
                           Reply::json(R"({"code":500,"msg":"影片不存在"})", 500));
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Error, 10000);
        // When the failed answer carries a message, that message is the error text. An answer with
        // only a status gives "HTTP 500" instead, as the next test shows.
        QCOMPARE(view->errorText(), QStringLiteral("影片不存在"));
        QVERIFY(!view->loading());
        QVERIFY(!view->detail());

        view->retry();
        // retry() returns to Loading and clears the old error at once, before the second answer
        // arrives.
        QCOMPARE(view->bodyState(), DetailView::Loading);
        QVERIFY(view->errorText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QCOMPARE(view->title(), QStringLiteral("长夜行舟"));
        QCOMPARE(rig.count("/api/tv/film/7"), 2);
    }

    // A new title that fails to load does not leave the previous one under its route.
    void failedNewTargetClearsPreviousTitle()
    {
        Rig rig("detail_new_fails");
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/film/8", Reply::withStatus(500));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);

        // The view is in Content when the target changes, so the wait must be for Error. By then
        // the detail, rail, matches, favourite mark and backdrop of film 7 all have to be gone.
        Rig::show(*view, film8Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Error, 10000);
        QCOMPARE(view->errorText(), QStringLiteral("HTTP 500"));
        QVERIFY(!view->detail());
        QVERIFY(view->railEntries().isEmpty());
        QVERIFY(view->matches().isEmpty());
        QVERIFY(!view->isFavorited());
        QVERIFY(view->activeBackdropURL().isEmpty());
    }

    // The previous title stays while the next one loads, with its buttons disabled; the next
    // one's answer brings its own favourite mark.
    void targetChangeKeepsOldTitleButDisablesItsButtons()
    {
        Rig rig("detail_change");
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        // The delay holds back film 8's answer, so the checks made after the change still see film
        // 7's title.
        rig.server.route("GET", "/api/tv/film/8", Reply::json(fx::film8()).delay(400));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        // A site is chosen first so that the later check of hasActiveSource() proves the target
        // change resets the choice.
        view->selectSite(QStringLiteral("s2"));
        QVERIFY(view->hasActiveSource());

        view->openRelated(0);
        QCOMPARE(rig.app->currentRoute().target(), film8Target());
        Rig::show(*view, film8Target());
        // Still the previous title, back on the overview, its actions disabled.
        QCOMPARE(view->bodyState(), DetailView::Content);
        QCOMPARE(view->title(), QStringLiteral("长夜行舟"));
        QVERIFY(!view->hasActiveSource());
        QVERIFY(view->loading());
        QVERIFY(!view->playEnabled());
        QVERIFY(!view->favoriteEnabled());
        // Called directly, past the disabled button. No member is logged in, so an accepted toggle
        // would put a favourite in the local store.
        view->toggleFavorite();
        QVERIFY(rig.client->store->favorites().isEmpty());

        // The body state is Content before and after this change, so the title is what tells that
        // film 8 has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("相关一"), 10000);
        QVERIFY(!view->loading());
        QVERIFY(!view->isFavorited());
        QVERIFY(view->playEnabled());
        QVERIFY(view->favoriteEnabled());
        QVERIFY(view->factLine().isEmpty());
        // x9 came only from film 7's matches and leaves the rail with them.
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一", "s2=站二"}));
        QVERIFY(view->related()->count() == 0);
    }

    // An item target already carries enough to show a page, so the view starts in Content with the
    // item as its own match. The item's detail, the site list and the catalogue lookup then fill
    // in the episodes, the rail and the film's data.
    void itemTargetShowsAtOnceThenCompletes()
    {
        Rig rig("detail_item");
        rig.logIn();
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        rig.server.route("POST", "/api/tv/vod/detail", Reply::json(fx::item501()));
        rig.server.route("GET", "/api/tv/film", Reply::json(fx::catalogueOfItem()));
        auto view = rig.open(itemTarget());

        // Before any answer: the item, its site active with the item chosen.
        QCOMPARE(view->bodyState(), DetailView::Content);
        QCOMPARE(view->title(), QStringLiteral("条目"));
        QCOMPARE(view->activeSourceKey(), std::optional<QString>(QStringLiteral("s1")));
        QCOMPARE(view->activeRailIndex(), 0);
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一"}));
        QVERIFY(view->selectedVodItem() && view->selectedVodItem()->id == 501);
        // The item itself is the only candidate listed for its site; no search was needed to put
        // it there.
        QCOMPARE(view->sourceResults(QStringLiteral("s1"))->size(), 1);
        QVERIFY(!view->loading());
        // Two separate flags: the page is usable, so loading() is false, while the episode list is
        // still awaited.
        QVERIFY(view->loadingEpisodes());
        QCOMPARE(view->activeBackdropURL(), QStringLiteral("http://img.invalid/item501.jpg"));

        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("目录片"), 10000);
        QVERIFY(view->selectedVodDetail());
        QCOMPARE(view->selectedVodDetail()->episodes.size(), 3);
        QVERIFY(!view->loadingEpisodes());
        // Its own match first, the catalogue's copy of it dropped.
        QCOMPARE(matchIds(view->matches()), (QStringList{"s1:501", "s3:33"}));
        QCOMPARE(matchIds(view->detail()->vodMatches), (QStringList{"s1:501", "s3:33"}));
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一", "s2=站二", "s3=站三"}));
        QVERIFY(view->isFavorited());
        // The backdrop depends on what is shown: the item's own picture at first, the picture from
        // its detail while its site is active, and the catalogue film's backdrop on the overview.
        QCOMPARE(view->activeBackdropURL(), QStringLiteral("http://img.invalid/slide501.jpg"));
        view->showOverview();
        QCOMPARE(view->activeBackdropURL(), QStringLiteral("http://img.invalid/b30.jpg"));
        QVERIFY(view->selectedVodDetail()); // the chosen candidate stays

        const QList<Request> detailRequests = rig.server.requests("POST", "/api/tv/vod/detail");
        QCOMPARE(detailRequests.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(detailRequests.first().body).object();
        QCOMPARE(body.value("source_key").toString(), QStringLiteral("s1"));
        // The id must travel as a JSON string: toString() on a JSON number would give an empty
        // string and fail here.
        QCOMPARE(body.value("vod_id").toString(), QStringLiteral("501"));
        QCOMPARE(body.value("vod_name").toString(), QStringLiteral("条目"));
        const QList<Request> lookups = rig.server.requests("GET", "/api/tv/film");
        QCOMPARE(lookups.size(), 1);
        // The catalogue is looked up by both the Douban id and the title.
        QCOMPARE(lookups.first().queryValue("douban_id"), QStringLiteral("d501"));
        QCOMPARE(lookups.first().queryValue("title"), QStringLiteral("条目"));
    }

    void itemTargetWithoutCatalogueKeepsItsCard()
    {
        Rig rig("detail_item_nocat");
        rig.logIn();
        // A favourite title was shown before: its mark must not carry over.
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        rig.server.route("POST", "/api/tv/vod/detail", Reply::withStatus(500));
        rig.server.route("GET", "/api/tv/film", Reply::withStatus(404));
        auto view = rig.open(film7Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QVERIFY(view->isFavorited());

        // Unlike a change to another film, an item replaces the previous title immediately, since
        // its card needs no answer.
        Rig::show(*view, itemTarget());
        QVERIFY(!view->isFavorited());
        QCOMPARE(view->title(), QStringLiteral("条目"));
        QVERIFY(view->related()->count() == 0);
        // The title never changes in this case, so progress is followed through the lookup's
        // request count and then the rail, which grows from s1 to s1 and s2.
        QTRY_COMPARE_WITH_TIMEOUT(rig.count("/api/tv/film"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(railKeys(*view), (QStringList{"s1=站一", "s2=站二"}), 10000);
        QVERIFY(!view->loadingEpisodes());
        QVERIFY(!view->selectedVodDetail());
        QCOMPARE(view->title(), QStringLiteral("条目"));
        QCOMPARE(matchIds(view->matches()), (QStringList{"s1:501"}));
        QVERIFY(!view->isFavorited());
        // A failed detail and a missing catalogue entry are not page errors: the card stays,
        // without episodes.
        QVERIFY(view->errorText().isEmpty());
    }

    // With a member: one toggle at a time; presses while it runs are ignored.
    void favoriteToggleIgnoresPressesWhileRunning()
    {
        Rig rig("detail_favorite");
        rig.logIn();
        rig.server.route("GET", "/api/tv/film/8", Reply::json(fx::film8()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        // The delay keeps the toggle running long enough to observe favoriteBusy() and to press
        // again meanwhile.
        rig.server.route("POST", "/api/tv/favorites/toggle", Reply::json(fx::toggled(true)).delay(300));
        auto view = rig.open(film8Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QVERIFY(!view->isFavorited());

        view->toggleFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(view->favoriteBusy(), 5000);
        QVERIFY(!view->favoriteEnabled());
        view->toggleFavorite();
        view->toggleFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(!view->favoriteBusy(), 10000);
        QVERIFY(view->isFavorited());
        QCOMPARE(view->favoriteTitle(), QStringLiteral("已收藏"));
        QCOMPARE(view->favoriteSymbol(), QStringLiteral("heart.fill"));
        // The route answers "favourite" every time, so the mark alone could not reveal extra
        // toggles. Three presses giving one request does.
        QCOMPARE(rig.count("/api/tv/favorites/toggle"), 1);
    }

    // Without a member the toggle is local: on, then off again.
    void favoriteToggleWithoutMemberIsLocal()
    {
        Rig rig("detail_favorite_local");
        rig.server.route("GET", "/api/tv/film/8", Reply::json(fx::film8()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film8Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        view->toggleFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(view->isFavorited(), 5000);
        QCOMPARE(rig.client->store->favorites().size(), 1);
        // The second press has to wait until the first toggle has finished; while one is running
        // it would be ignored.
        QTRY_VERIFY_WITH_TIMEOUT(view->favoriteEnabled(), 5000);
        view->toggleFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(!view->isFavorited(), 5000);
        QVERIFY(rig.client->store->favorites().isEmpty());
        QCOMPARE(rig.count("/api/tv/favorites/toggle"), 0);
    }
};

// The model is tested without a GUI, but a core application is still needed: its event loop
// delivers the network answers.
QTEST_GUILESS_MAIN(TestDetailView)
#include "tst_detailview.moc"
