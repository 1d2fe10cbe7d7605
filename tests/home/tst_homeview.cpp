/*
 * Checks the home screen's model without a window: made-up feeds go into a feed state, and the
 * tests read back what HomeView derives from them. Small builders at the top make films, shelves,
 * history entries and whole feeds with predictable ids, so an expected id can be worked out from
 * an index. Most tests attach a view to the shared state, which has no client, and then change
 * that state, so they also prove that the view follows later changes. The test of a running
 * shortcut instead builds its own local HTTP server, client and state, since it has to hold back
 * an answer. Timed tests shorten the carousel interval and wait on the event loop.
 */
#include "AppState.h"
#include "HomeFormat.h"
#include "HomeTestSupport.h"
#include "HomeView.h"
#include "MacRouteKind.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Poster and backdrop get different addresses built from the id, so a test can tell which of the
// two was chosen: id 7 gives p7.jpg and b7.jpg.
FilmCard film(qint64 id, const QString &title)
{
    FilmCard f;
    f.id = id;
    f.title = title;
    f.poster = QStringLiteral("http://127.0.0.1:9/p%1.jpg").arg(id);
    f.backdrop = QStringLiteral("http://127.0.0.1:9/b%1.jpg").arg(id);
    return f;
}

// Ids run on from firstId and the titles follow them: films(3, 20) gives 20, 21 and 22. Equal
// arguments give equal lists, which the reload test relies on.
QList<FilmCard> films(int n, qint64 firstId = 1)
{
    QList<FilmCard> out;
    for (int i = 0; i < n; ++i)
        out << film(firstId + i, QStringLiteral("片%1").arg(firstId + i));
    return out;
}

TvShelf shelf(const QString &id, const QString &title, const QString &channel, QList<FilmCard> items)
{
    TvShelf s;
    s.id = id;
    s.title = title;
    s.channel = channel;
    s.items = std::move(items);
    return s;
}

// Progress, duration, percent and episode label keep their defaults, so a test sets just the ones
// it is about.
WatchHistoryItem entry(int n)
{
    WatchHistoryItem h;
    h.id = QStringLiteral("h%1").arg(n);
    h.title = QStringLiteral("剧%1").arg(n);
    h.contentId = n;
    return h;
}

// Hero ids start at 100, so the hero at index i has id 100 + i; the expected ids 102 and 103
// further down come from this. Continue-watching ids start at h0.
HomeData feed(int heroCount, QList<TvShelf> shelves = {}, int continueCount = 0)
{
    HomeData d;
    d.hero = films(heroCount, 100);
    d.shelves = std::move(shelves);
    for (int i = 0; i < continueCount; ++i)
        d.continueWatching << entry(i);
    return d;
}

} // namespace

// The home screen's model: screen state, rows, carousel and actions, over a real application
// state.
class TestHomeView : public QObject
{
    Q_OBJECT

    // No client: nothing here reaches the server.
    std::unique_ptr<FeedState> m_state;

    // Valid from init() to cleanup(). Views are locals of the test functions, so they are gone
    // before the state is destroyed.
    FeedState &state() { return *m_state; }

private slots:
    // Runs before each test function and each data row, so no feed, error or route carries over
    // from one row to the next.
    void init()
    {
        m_state = std::make_unique<FeedState>(nullptr);
    }
    void cleanup()
    {
        m_state.reset();
    }

    // The rule behind the table: a feed with a hero or a shelf is Content whatever else is set.
    // Without either, loading gives Loading, then an error gives Error, and neither of them gives
    // Content. Continue-watching entries do not enter into it.
    void screenState_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("hero");
        QTest::addColumn<int>("shelves");
        QTest::addColumn<int>("continueCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("first load") << true << false << 0 << 0 << 0 << int(HomeView::Loading);
        QTest::newRow("loading wins over error") << true << true << 0 << 0 << 0 << int(HomeView::Loading);
        QTest::newRow("failed first load") << false << true << 0 << 0 << 0 << int(HomeView::Error);
        QTest::newRow("continue-watching alone does not count")
            << false << true << 0 << 0 << 3 << int(HomeView::Error);
        QTest::newRow("failed reload keeps the hero") << false << true << 2 << 0 << 0 << int(HomeView::Content);
        QTest::newRow("failed reload keeps the shelves") << false << true << 0 << 1 << 0 << int(HomeView::Content);
        QTest::newRow("reload over a shown feed") << true << false << 1 << 1 << 0 << int(HomeView::Content);
        QTest::newRow("empty feed, no error") << false << false << 0 << 0 << 0 << int(HomeView::Content);
        QTest::newRow("continue-watching only") << false << false << 0 << 0 << 2 << int(HomeView::Content);
    }
    void screenState()
    {
        QFETCH(bool, loading);
        QFETCH(bool, error);
        QFETCH(int, hero);
        QFETCH(int, shelves);
        QFETCH(int, continueCount);
        QFETCH(int, expected);
        QList<TvShelf> list;
        for (int i = 0; i < shelves; ++i)
            list << shelf(QString::number(i), QStringLiteral("架%1").arg(i), {}, films(3));
        // The view is attached before the state is filled, so the result depends on it following
        // each of the three setters.
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(hero, list, continueCount));
        state().setHomeLoading(loading);
        state().setHomeError(error ? std::optional<QString>(QStringLiteral("HTTP 500")) : std::nullopt);
        QCOMPARE(int(view.screenState()), expected);
        // The text is empty outside the Error state even when the state holds an error: the rows
        // with a failed reload over a shown feed set HTTP 500 and expect an empty string.
        QCOMPARE(view.errorText(), expected == HomeView::Error ? QStringLiteral("HTTP 500") : QString());
    }

    // The scroll's rows: hero, continue-watching (at most 12 cards), shelves with titles.
    void rows()
    {
        HomeView view;
        view.setAppState(&state());
        // Four rows come out of this: the hero, continue-watching, shelf a and shelf c. Shelf b
        // has no items and is dropped, so c moves up to row 3.
        state().setHomeData(feed(3,
                                 {shelf("a", "热播", "tv", films(4)), shelf("b", "空", "movie", {}),
                                  shelf("c", "推荐", "", films(2, 50))},
                                 20));
        auto *rows = view.sections();
        QCOMPARE(rows->rowCount(), 4);
        auto at = [rows](int r, int role) { return rows->data(rows->index(r), role); };
        QCOMPARE(at(0, HomeSectionModel::KindRole).toInt(), int(HomeSectionModel::Hero));
        QCOMPARE(at(1, HomeSectionModel::KindRole).toInt(), int(HomeSectionModel::ContinueWatching));
        QCOMPARE(at(2, HomeSectionModel::TitleRole).toString(), QStringLiteral("热播"));
        QCOMPARE(at(2, HomeSectionModel::ItemsRole).toList().size(), 4);
        QCOMPARE(at(3, HomeSectionModel::TitleRole).toString(), QStringLiteral("推荐"));
        QCOMPARE(at(3, HomeSectionModel::ChannelRole).toString(), QString());
        // Of the 20 entries the first 12 are kept, in feed order.
        QCOMPARE(view.continueWatching().records().size(), 12);
        QCOMPARE(view.continueWatching().records().first().id, QStringLiteral("h0"));

        // Nothing but continue-watching: that row alone, at the top.
        state().setHomeData(feed(0, {}, 2));
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(at(0, HomeSectionModel::KindRole).toInt(), int(HomeSectionModel::ContinueWatching));
        state().setHomeData(feed(0));
        QCOMPARE(rows->rowCount(), 0);
    }

    // A reload with the same rows updates them in place (the view keeps its scroll position);
    // only rows whose titles changed are re-rendered.
    void reloadKeepsRows()
    {
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(2, {shelf("a", "热播", "tv", films(4)), shelf("b", "推荐", "", films(3, 20))}));
        // The spies are attached after the first feed, so the filling of the model is not counted.
        QSignalSpy resets(view.sections(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(view.sections(), &QAbstractItemModel::dataChanged);
        QList<FilmCard> changed = films(3, 20);
        // One poster in the second shelf differs while ids and titles stay the same. Rows are
        // compared by their full films, so this alone must be reported.
        changed[1].poster = QStringLiteral("http://127.0.0.1:9/new.jpg");
        state().setHomeData(feed(2, {shelf("a", "热播", "tv", films(4)), shelf("b", "推荐", "", changed)}));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // Row 0 is the hero, row 1 shelf a and row 2 shelf b, the one with the changed poster.
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 2);
        // A new shelf changes the rows.
        state().setHomeData(feed(2, {shelf("a", "热播", "tv", films(4))}));
        // Going from three rows to two is announced as one reset, unlike the in-place update
        // above.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(view.sections()->rowCount(), 2);

        // The continue-watching cards change only where the shown entries change.
        state().setHomeData(feed(2, {}, 14));
        auto *cw = view.continueWatchingModel();
        QSignalSpy cardResets(cw, &QAbstractItemModel::modelReset);
        QSignalSpy cardChanges(cw, &QAbstractItemModel::dataChanged);
        // Both feeds show the same first 12 entries, so the cards must not be told to redraw.
        state().setHomeData(feed(2, {}, 15)); // the 15th entry is not shown
        QCOMPARE(cardChanges.size(), 0);
        // Entry 3 lies within the 12 shown cards, so its new progress must arrive as one change of
        // row 3, without a reset that would rebuild the other cards.
        HomeData moved = feed(2, {}, 15);
        moved.continueWatching[3].progress = 120;
        state().setHomeData(moved);
        QCOMPARE(cardResets.size(), 0);
        QCOMPARE(cardChanges.size(), 1);
        QCOMPARE(cardChanges.first().at(0).value<QModelIndex>().row(), 3);
        QCOMPARE(view.continueWatching().at(3).progress, 120.0);
    }

    void carouselAdvancesOnlyOnHome()
    {
        HomeView view;
        QCOMPARE(view.carouselInterval(), 6500);
        view.setAppState(&state());
        state().setHomeData(feed(3));
        QVERIFY(view.carouselRunning());
        // Set while the carousel is already running, so the new interval has to reach the active
        // timer; at 6500 ms the four steps would not fit into the wait.
        view.setCarouselInterval(40);

        QList<int> seen;
        connect(&view, &HomeView::heroIndexChanged, this, [&] { seen << view.heroIndex(); });
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 4, 5000);
        // Three titles wrap from 2 to 0. Just the first four steps are compared, because further
        // ticks may arrive before the wait ends.
        QCOMPARE(seen.mid(0, 4), (QList<int>{1, 2, 0, 1}));
        // A carousel step uses the slower transition; a selection sets 350, as dotClickSetsIndex
        // checks.
        QCOMPARE(view.heroTransitionMs(), 450);

        // A detail screen on top: the carousel stands still, and a stray tick changes nothing.
        state().openDetail(film(7, "其他"));
        QVERIFY(!view.carouselRunning());
        const int before = view.heroIndex();
        seen.clear();
        // Five intervals of 40 ms, enough for a carousel that was still running to give itself
        // away.
        QTest::qWait(200);
        view.advanceHero();
        QCOMPARE(view.heroIndex(), before);
        QVERIFY(seen.isEmpty());

        // Back on home it moves again.
        state().pop();
        QVERIFY(view.carouselRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 5000);
        // The index picks up where it stood: from 2 the first step leads to 0, not back to the
        // start of the list.
        QCOMPARE(seen.first(), (before + 1) % 3);
    }

    // While a quick play or a resume started here waits for the server, the carousel holds
    // the title that is about to play; once the run has ended (player or detail screen) it
    // goes on stepping on home.
    void carouselHoldsWhileAShortcutRuns_data()
    {
        // A quick play and a resume wait on different calls, so both are tried with a good and a
        // failing answer. A good one ends on the player, a failing one on the detail screen.
        QTest::addColumn<bool>("quickPlay");
        QTest::addColumn<int>("status"); // of the held answer
        QTest::addColumn<int>("endsOn");
        QTest::newRow("quick play opens the player") << true << 200 << int(MacRouteKind::Player);
        QTest::newRow("quick play fails, detail") << true << 500 << int(MacRouteKind::Detail);
        QTest::newRow("resume opens the player") << false << 200 << int(MacRouteKind::Player);
        QTest::newRow("resume fails, detail") << false << 500 << int(MacRouteKind::Detail);
    }
    void carouselHoldsWhileAShortcutRuns()
    {
        QFETCH(bool, quickPlay);
        QFETCH(int, status);
        QFETCH(int, endsOn);
        using quorlin::test::Reply;
        // Declared first and so destroyed last, after the client, state and view that depend on
        // it.
        quorlin::test::TestHttpServer server;
        quorlin::test::TestClient client(server, QStringLiteral("homeview_hold"));
        // The call the run waits on is held until the test lets it go.
        const QByteArray held = quickPlay ? "match" : "detail";
        // Both routes answer with the row's status. In a failing row the call that the run waits
        // on also gets an empty object as its body: match for a quick play, detail for a resume.
        server.route("POST", "/api/tv/vod/match",
                     Reply::json(status == 200 || !quickPlay ? home_fixtures::oneMatch() : "{}", status)
                         .held("match"));
        server.route("POST", "/api/tv/vod/detail",
                     Reply::json(status == 200 || quickPlay ? home_fixtures::itemWithEpisodes(3) : "{}", status)
                         .held("detail"));
        // A quick play may need the detail call after its match, so that one is let through and
        // match alone holds the run. For a resume, match stays held to the end, so the run has to
        // finish without it.
        if (quickPlay)
            server.release("detail");
        server.route("GET", "/api/tv/home", Reply::withStatus(503)); // the reload after the player

        // This test needs a state with a client and so uses its own instead of the shared one. It
        // is declared before the view, which is therefore destroyed first.
        FeedState s(client.client.get());
        s.setHomeData(feed(4));
        HomeView view;
        view.setAppState(&s);
        view.setCarouselInterval(25);
        QVERIFY(view.carouselRunning());
        QTRY_VERIFY_WITH_TIMEOUT(view.heroIndex() >= 2, 5000); // it steps

        // No event loop runs between here and the start of the shortcut, so a tick cannot change
        // the hero after it was noted down.
        const int shown = view.shownHeroIndex();
        const FilmCard hero = view.heroFilm().value<FilmCard>();
        WatchHistoryItem item;
        // Hero ids are 100 to 103 here, so 900 in the player's request can come only from the
        // resumed entry.
        item.contentId = 900;
        item.title = QStringLiteral("续看的片");
        item.sourceKey = QStringLiteral("site0");
        item.vodId = QStringLiteral("100");
        if (quickPlay)
            view.playHero();
        else
            view.resume(item);
        QVERIFY(s.playShortcutRunning());
        QVERIFY(!view.carouselRunning());
        // Makes sure that the request has reached the server, so the wait below really takes place
        // during an open call.
        QVERIFY(server.waitForHeld(held));

        // As long as a running carousel would take for several steps: the hero stays put.
        int steps = 0;
        QTimer probe;
        probe.setInterval(view.carouselInterval());
        connect(&probe, &QTimer::timeout, this, [&] { ++steps; });
        probe.start();
        QSignalSpy moved(&view, &HomeView::heroIndexChanged);
        // Eight ticks of 25 ms are about 200 ms. Counting them on the same event loop gives a
        // running carousel the same chance to step, even on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(steps >= 8, 5000);
        probe.stop();
        // The hero has to be still because the run is holding it, so the run must not have ended
        // in the meantime.
        QVERIFY(s.playShortcutRunning());
        QCOMPARE(moved.size(), 0);
        QCOMPARE(view.shownHeroIndex(), shown);
        QCOMPARE(view.heroFilm().value<FilmCard>(), hero);
        view.advanceHero(); // a stray tick changes nothing either
        QCOMPARE(view.shownHeroIndex(), shown);

        server.release(held);
        QTRY_VERIFY_WITH_TIMEOUT(!s.playShortcutRunning(), 10000);
        QCOMPARE(s.currentRouteKind(), endsOn);
        // The request is read just in the rows that end on the player, where it shows which film
        // was started: the held hero or the resumed entry.
        if (endsOn == int(MacRouteKind::Player))
            QCOMPARE(s.currentRoute().request().film.id, quickPlay ? hero.id : item.contentId);
        // The hold is over, but another screen now covers home, so the carousel still has to stand
        // still.
        QVERIFY(!view.carouselRunning());
        QCOMPARE(view.shownHeroIndex(), shown);

        // Back on home it goes on from the title that was held.
        QList<int> seen;
        connect(&view, &HomeView::heroIndexChanged, this, [&] { seen << view.heroIndex(); });
        s.pop();
        QVERIFY(view.carouselRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 5000);
        // With four titles a hold on 2 goes on to 3, and a hold on 3 goes on to 0.
        QCOMPARE(seen.first(), (shown + 1) % 4);
    }

    // Both counts below two are tried, as the empty list has no title at all to fall back on.
    void carouselNeedsTwoTitles_data()
    {
        QTest::addColumn<int>("heroCount");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
    }
    void carouselNeedsTwoTitles()
    {
        QFETCH(int, heroCount);
        HomeView view;
        view.setCarouselInterval(20);
        view.setAppState(&state());
        state().setHomeData(feed(heroCount));
        QVERIFY(!view.carouselRunning());
        // A direct tick skips the timer, so the step itself has to leave the index at 0 when there
        // is nothing to move to.
        view.advanceHero();
        QTest::qWait(100);
        QCOMPARE(view.heroIndex(), 0);
        QCOMPARE(view.shownHeroIndex(), 0);
        // A second title arriving starts it.
        state().setHomeData(feed(2));
        // The feed alone must start the carousel; neither the interval nor the state is set again.
        QVERIFY(view.carouselRunning());
        QTRY_COMPARE_WITH_TIMEOUT(view.heroIndex(), 1, 5000);
    }

    void dotClickSetsIndex()
    {
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(5));
        QSignalSpy hero(&view, &HomeView::heroChanged);
        view.selectHero(3);
        QCOMPARE(view.heroIndex(), 3);
        QCOMPARE(view.shownHeroIndex(), 3);
        QCOMPARE(view.heroTransitionMs(), 350);
        // Index 3 is the fourth film of a list whose ids start at 100.
        QCOMPARE(view.heroFilm().value<FilmCard>().id, 103);
        QCOMPARE(hero.size(), 1);
        // Out of range or the shown one: nothing happens.
        view.selectHero(5);
        view.selectHero(-1);
        view.selectHero(3);
        QCOMPARE(view.heroIndex(), 3);
        QCOMPARE(hero.size(), 1);
        // The carousel goes on from the clicked dot.
        view.advanceHero();
        // The last of five titles is reached from 3, and the next tick wraps to 0.
        QCOMPARE(view.heroIndex(), 4);
        view.advanceHero();
        QCOMPARE(view.heroIndex(), 0);
    }

    // The page dots: all of them up to 15 titles, else a window of 15 that follows the shown
    // title, keeping a dot beyond it while more titles lie that way. Steps are selections
    // (an index) or carousel ticks (-1); a later feed of `laterCount` titles may follow.
    void dotWindow_data()
    {
        QTest::addColumn<int>("heroCount");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("laterCount");
        QTest::addColumn<int>("dotCount");
        QTest::addColumn<int>("first");
        QTest::newRow("one title: no dots") << 1 << QList<int>{} << 0 << 0 << 0;
        QTest::newRow("two titles") << 2 << QList<int>{1} << 0 << 2 << 0;
        QTest::newRow("fifteen titles: every dot") << 15 << QList<int>{14} << 0 << 15 << 0;
        // The window covers 0 to 14. Title 13 still has dot 14 after it, so nothing moves.
        QTest::newRow("sixteen, before the edge") << 16 << QList<int>{13} << 0 << 15 << 0;
        // Title 14 would take the last dot while title 15 follows, so the window shifts by one to
        // 1 to 15.
        QTest::newRow("sixteen, at the edge") << 16 << QList<int>{14} << 0 << 15 << 1;
        // Fifteen ticks end on title 15. The tick to 14 moves the start to 1 and the tick to 15
        // moves it to 2, so the window is 2 to 16.
        QTest::newRow("ticks move it one at a time")
            << 100 << QList<int>(15, -1) << 0 << 15 << 2;
        // The window moves just far enough to show one dot beyond the title: it ends at 51, and 51
        // - 14 = 37.
        QTest::newRow("a jump far on") << 100 << QList<int>{50} << 0 << 15 << 37;
        // After the jump the window starts at 37. Selecting 37 would leave no dot before it, so
        // the start moves back to 36.
        QTest::newRow("back by one from the window's start") << 100 << QList<int>{50, 37} << 0 << 15 << 36;
        // No title follows the last one, so the window ends on it: 100000 - 15 = 99985.
        QTest::newRow("the last of 100000") << 100000 << QList<int>{99999} << 0 << 15 << 99985;
        QTest::newRow("a tick wraps to the first") << 100000 << QList<int>{99999, -1} << 0 << 15 << 0;
        // Index 99 is beyond the 20 titles, so the last one, 19, is shown and the window starts at
        // 20 - 15 = 5.
        QTest::newRow("a shorter feed keeps it in range") << 100 << QList<int>{99} << 20 << 15 << 5;
        QTest::newRow("a feed of one drops the dots") << 100 << QList<int>{99} << 1 << 0 << 0;
    }
    void dotWindow()
    {
        QFETCH(int, heroCount);
        QFETCH(QList<int>, steps);
        QFETCH(int, laterCount);
        QFETCH(int, dotCount);
        QFETCH(int, first);
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(heroCount));
        for (int step : steps) {
            if (step < 0)
                view.advanceHero();
            else
                view.selectHero(step);
        }
        // Zero means that no second feed follows, so the window is checked as the steps left it.
        if (laterCount > 0)
            state().setHomeData(feed(laterCount));
        QCOMPARE(view.heroDotCount(), dotCount);
        QCOMPARE(view.heroDotFirst(), first);
        // The shown title always has its dot.
        if (dotCount > 0) {
            QVERIFY(view.shownHeroIndex() >= view.heroDotFirst());
            QVERIFY(view.shownHeroIndex() < view.heroDotFirst() + view.heroDotCount());
        }
    }

    // A shorter hero list shows its last title until the index comes back into range.
    void shrinkingFeed()
    {
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(5));
        view.selectHero(4);
        state().setHomeData(feed(3));
        // The stored index keeps its value while the shown one is limited to the last title: of 4
        // and three titles, 2 is shown, the film with id 102.
        QCOMPARE(view.heroIndex(), 4);
        QCOMPARE(view.shownHeroIndex(), 2);
        QCOMPARE(view.heroFilm().value<FilmCard>().id, 102);
        // The step counts from the stored index, not the shown one, so the title stays the same
        // for this tick: 4 + 1 = 5, and 5 modulo 3 is 2 again.
        view.advanceHero();
        QCOMPARE(view.heroIndex(), 2); // 5 modulo 3
        view.advanceHero();
        QCOMPARE(view.heroIndex(), 0);
        // All hero titles gone: nothing is shown, nothing breaks.
        view.selectHero(2);
        // The shelf keeps the feed from being empty, so what follows concerns the missing hero
        // alone. The shown index becomes 0 and the film an invalid variant, so a reader has to
        // check for that first.
        state().setHomeData(feed(0, {shelf("a", "热播", "", films(2))}));
        QCOMPARE(view.shownHeroIndex(), 0);
        QVERIFY(!view.heroFilm().isValid());
        QCOMPARE(view.heroPosterUrl(), QString());
        QVERIFY(!view.carouselRunning());
    }

    void heroImagesFallBack()
    {
        HomeView view;
        view.setAppState(&state());
        HomeData d = feed(2);
        d.hero[0].poster.clear();
        d.hero[1].backdrop.clear();
        state().setHomeData(d);
        // A film without one of its two pictures uses the other in both places: the first hero has
        // just a backdrop, the second just a poster.
        QCOMPARE(view.heroPosterUrl(), d.hero[0].backdrop);
        QCOMPARE(view.heroBackdropUrl(), d.hero[0].backdrop);
        view.selectHero(1);
        QCOMPARE(view.heroPosterUrl(), d.hero[1].poster);
        QCOMPARE(view.heroBackdropUrl(), d.hero[1].poster);
    }

    void heroMetaUsesCleanRate()
    {
        FilmCard f = film(1, "影");
        // The surrounding spaces must be trimmed before the star is put in front. Of the three
        // genres the line shows the first two.
        f.rate = QStringLiteral(" 8.6 ");
        f.genres = {"A", "B", "C"};
        f.year = "2024";
        f.episodeInfo = "E";
        QCOMPARE(quorlin::home::metaLine(f), QStringLiteral("★ 8.6 · A / B · 2024 · E"));
        // A rate of 0.0 counts as no rate. With the other parts empty as well, no star and no
        // separator may remain.
        f.rate = QStringLiteral("0.0");
        f.genres.clear();
        f.year.clear();
        f.episodeInfo.clear();
        QCOMPARE(quorlin::home::metaLine(f), QString());
    }

    // The row's cards read their texts as roles of the row's model, computed from the entry.
    void cardTexts()
    {
        HomeView view;
        view.setAppState(&state());
        HomeData d = feed(2, {}, 3);
        // 1800 of 2400 gives 0.75 and the text 75%. Entry 0 keeps its defaults and shows no
        // percent text at all.
        d.continueWatching[1].progress = 1800;
        d.continueWatching[1].duration = 2400;
        // This entry has no position or duration, so its full bar has to come from the stored
        // percent.
        d.continueWatching[2].percent = 100;
        d.continueWatching[2].episodeLabel = QStringLiteral("番外");
        state().setHomeData(d);
        const RecordListModel *m = view.continueWatchingModel();
        // Roles are looked up by name, as QML delegates do, so a renamed role fails here and not
        // just on the screen.
        const QHash<int, QByteArray> names = m->roleNames();
        auto role = [&](int row, const QByteArray &name) {
            return m->data(m->index(row), names.key(name));
        };
        QCOMPARE(role(0, "record").value<WatchHistoryItem>(), d.continueWatching[0]);
        QCOMPARE(role(0, "episodeLabel").toString(), QStringLiteral("第1集"));
        QCOMPARE(role(0, "percentText").toString(), QString());
        QCOMPARE(role(0, "progress").toDouble(), 0.0);
        QCOMPARE(role(1, "percentText").toString(), QStringLiteral("75%"));
        QCOMPARE(role(1, "progress").toDouble(), 0.75);
        QCOMPARE(role(2, "episodeLabel").toString(), QStringLiteral("番外"));
        QCOMPARE(role(2, "percentText").toString(), QStringLiteral("100%"));
        QCOMPARE(role(2, "progress").toDouble(), 1.0);
    }

    void actions()
    {
        HomeView view;
        view.setAppState(&state());
        state().setHomeData(feed(2, {shelf("a", "热播", "tv", films(2)), shelf("b", "推荐", "", films(2, 9))}));

        // A shelf without a channel leads nowhere; one with a channel replaces the stack.
        view.openShelfChannel(2);
        // The argument is a row of the page, not a place in the shelf list: row 0 is the hero, row
        // 1 shelf a and row 2 shelf b, whose channel is empty.
        QCOMPARE(state().routeCount(), 1);
        view.openShelfChannel(1);
        QCOMPARE(state().currentRouteKind(), int(MacRouteKind::Category));
        QCOMPARE(state().routeCount(), 2);
        QCOMPARE(state().currentRoute().channelPath(), QStringLiteral("tv"));
        QCOMPARE(state().currentRoute().title(), QStringLiteral("热播"));

        // Each pop returns to home, so the next action starts from a single route and the counts
        // stay comparable.
        state().pop();
        view.openFilm(film(9, "片9"));
        QCOMPARE(state().currentRouteKind(), int(MacRouteKind::Detail));
        state().pop();
        view.selectHero(1);
        view.openHeroDetail();
        QCOMPARE(state().currentRouteKind(), int(MacRouteKind::Detail));
        QCOMPARE(state().routeCount(), 2);
        state().pop();

        // Opening the profile twice pushes it once.
        view.openProfile();
        view.openProfile();
        QCOMPARE(state().currentRouteKind(), int(MacRouteKind::Profile));
        QCOMPARE(state().routeCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHomeView)
#include "tst_homeview.moc"
