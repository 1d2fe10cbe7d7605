// The detail screen's model when answers arrive late or out of order: answers are held by the
// local server and released by the test, so every order is deterministic.
#include "DetailFixtures.h"
#include "DetailTestRig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QtTest>

using namespace detailtest;
using quorlin::test::Reply;
namespace fx = detail_fixtures;

namespace {

// Waits until `count` answers under `name` wait for release.
bool waitHeld(const Rig &rig, const QByteArray &name, int count = 1)
{
    QElapsedTimer t;
    t.start();
    while (rig.server.heldCount(name) < count && t.elapsed() < 10000)
        QTest::qWait(10);
    return rig.server.heldCount(name) >= count;
}

} // namespace

class TestDetailRaces : public QObject
{
    Q_OBJECT
private slots:
    // Both requests of a film go out before either is answered; the content shows only
    // when both are in, whichever comes first.
    void filmWaitsForBothAnswers_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("film first") << QByteArray("film") << QByteArray("sites");
        QTest::newRow("sites first") << QByteArray("sites") << QByteArray("film");
    }
    void filmWaitsForBothAnswers()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        Rig rig("races_film_both");
        rig.logIn();
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()).held("film"));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()).held("sites"));
        auto view = rig.open(film7Target());
        QVERIFY(waitHeld(rig, "film"));
        QVERIFY(waitHeld(rig, "sites"));
        QCOMPARE(view->bodyState(), DetailView::Loading);

        rig.server.release(first);
        rig.settle();
        QCOMPARE(view->bodyState(), DetailView::Loading);
        QVERIFY(!view->detail());
        QVERIFY(view->railEntries().isEmpty());

        rig.server.release(second);
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QCOMPARE(view->title(), QStringLiteral("长夜行舟"));
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一", "s2=站二", "x9=x9"}));
    }

    // A resource-site item applies the site list, its own detail and the catalogue title in
    // that order, whatever order they arrive in: each waits for the ones before it.
    void itemAppliesAnswersInFixedOrder_data()
    {
        QTest::addColumn<QByteArrayList>("order");
        QTest::newRow("item, sites, catalogue") << QByteArrayList{"item", "sites", "catalogue"};
        QTest::newRow("catalogue, item, sites") << QByteArrayList{"catalogue", "item", "sites"};
        QTest::newRow("sites, catalogue, item") << QByteArrayList{"sites", "catalogue", "item"};
    }
    void itemAppliesAnswersInFixedOrder()
    {
        QFETCH(QByteArrayList, order);
        Rig rig("races_item_order");
        rig.logIn();
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()).held("sites"));
        rig.server.route("POST", "/api/tv/vod/detail", Reply::json(fx::item501()).held("item"));
        rig.server.route("GET", "/api/tv/film", Reply::json(fx::catalogueOfItem()).held("catalogue"));
        auto view = rig.open(itemTarget());
        for (const QByteArray name : {"sites", "item", "catalogue"})
            QVERIFY2(waitHeld(rig, name), name.constData());
        QCOMPARE(view->title(), QStringLiteral("条目"));
        QVERIFY(view->loadingEpisodes());

        QSet<QByteArray> released;
        for (const QByteArray &name : order) {
            rig.server.release(name);
            released.insert(name);
            rig.settle();
            const bool sitesIn = released.contains("sites");
            const bool episodesIn = sitesIn && released.contains("item");
            const bool catalogueIn = episodesIn && released.contains("catalogue");
            const QByteArray step = "after " + name;
            QVERIFY2(view->selectedVodDetail().has_value() == episodesIn, step.constData());
            QVERIFY2(view->loadingEpisodes() == !episodesIn, step.constData());
            QCOMPARE(view->title(), catalogueIn ? QStringLiteral("目录片") : QStringLiteral("条目"));
            QCOMPARE(railKeys(*view),
                     catalogueIn ? (QStringList{"s1=站一", "s2=站二", "s3=站三"}) : (QStringList{"s1=站一"}));
            QCOMPARE(view->matches().size(), catalogueIn ? 2 : 1);
        }
    }

    // The item's own detail never overwrites a candidate chosen meanwhile, nor lands while the
    // overview is shown.
    void itemDetailOnlyWhileTheItemIsChosen()
    {
        Rig rig("races_item_chosen");
        rig.logIn();
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        rig.server.route("POST", "/api/tv/vod/detail", Reply::json(fx::item501()).held("item"));
        rig.server.route("GET", "/api/tv/film", Reply::json(fx::catalogueOfItem()));
        auto view = rig.open(itemTarget());
        QVERIFY(waitHeld(rig, "item"));
        view->showOverview();
        rig.server.release("item");
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("目录片"), 10000);
        QVERIFY(!view->selectedVodDetail());
        QVERIFY(view->selectedVodItem()); // the chosen item stays
    }

    // Title A held, title B opened and answered, A released: B stays, and A's late answer
    // sets off nothing.
    void supersededTitleIsDropped()
    {
        Rig rig("races_superseded");
        rig.logIn();
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()).held("a"));
        rig.server.route("GET", "/api/tv/film/8", Reply::json(fx::film8()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        QVERIFY(waitHeld(rig, "a"));
        Rig::show(*view, film8Target());
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        QCOMPARE(view->title(), QStringLiteral("相关一"));
        const int sent = rig.server.requestCount();

        rig.server.release("a");
        rig.settle();
        QCOMPARE(rig.server.heldCount("a"), 0);
        QCOMPARE(view->title(), QStringLiteral("相关一"));
        QCOMPARE(railKeys(*view), (QStringList{"s1=站一", "s2=站二"}));
        QVERIFY(!view->isFavorited());
        QVERIFY(!view->loading());
        QVERIFY(view->playEnabled());
        QCOMPARE(rig.server.requestCount(), sent);
    }

    // "重试" starts a new generation: the failure of the load it replaced, arriving later,
    // neither shows its error nor hides the content.
    void retrySupersedesTheFailingLoad()
    {
        Rig rig("races_retry");
        rig.logIn();
        rig.server.enqueue("GET", "/api/tv/film/7", Reply::withStatus(500).held("old"));
        rig.server.route("GET", "/api/tv/film/7", Reply::json(fx::film7()));
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()));
        auto view = rig.open(film7Target());
        QVERIFY(waitHeld(rig, "old"));
        view->retry();
        QTRY_COMPARE_WITH_TIMEOUT(view->bodyState(), DetailView::Content, 10000);
        rig.server.release("old");
        rig.settle();
        QCOMPARE(view->bodyState(), DetailView::Content);
        QVERIFY(view->errorText().isEmpty());
        QCOMPARE(view->title(), QStringLiteral("长夜行舟"));
    }

    // Leaving the screen while every answer (and a favourite toggle) is held, then releasing
    // them: nothing more is sent, nothing is written to the settings file, the routes stay.
    void leavingWithEverythingHeld()
    {
        Rig rig("races_leave");
        rig.logIn();
        rig.server.route("GET", "/api/tv/vod/sources", Reply::json(fx::sites()).held("all"));
        rig.server.route("POST", "/api/tv/vod/detail", Reply::json(fx::item501()).held("all"));
        rig.server.route("GET", "/api/tv/film", Reply::json(fx::catalogueOfItem()).held("all"));
        rig.server.route("POST", "/api/tv/favorites/toggle", Reply::json(fx::toggled(true)).held("all"));
        auto view = rig.open(itemTarget());
        QVERIFY(waitHeld(rig, "all", 3));
        view->toggleFavorite();
        QVERIFY(waitHeld(rig, "all", 4));
        rig.app->openProfile(); // another kind of route: the screen goes
        const QList<MacRoute> routes = rig.app->routeStack();
        QFile settings(rig.client->dir + QStringLiteral("/Quorlin.conf"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray before = settings.readAll();
        settings.close();
        const int sent = rig.server.requestCount();

        view.reset();
        rig.server.release("all");
        rig.settle();
        QCOMPARE(rig.server.heldCount("all"), 0);
        QCOMPARE(rig.server.requestCount(), sent);
        QCOMPARE(rig.app->routeStack(), routes);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestDetailRaces)
#include "tst_detail_races.moc"
