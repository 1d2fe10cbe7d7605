/*
 * Exercises an AppState that has no server client: its route stack, toasts, feed and member
 * record, with the signals that go with them. Each test builds its own state, calls its operations
 * directly and compares the result at once, so the tests share nothing and can run in any order.
 * Small builders supply films and channels, a derived state installs a feed without a load, and
 * kinds() reduces a stack to its route kinds. The toast tests are the exception to the immediate
 * checks: they run in real time against the toast's timer and must let the event loop turn while
 * they wait.
 */
#include "AppState.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// The route stack operations and the toast of the shared state. (The home feed and the server
// switch are tested against a real server in tst_appstate_home.)
class TestAppStateNavigation : public QObject
{
    Q_OBJECT

    static FilmCard film(qint64 id, const QString &title)
    {
        // The Douban id is derived from the id, so film(42, ...) carries "db42" and a test can
        // tell that a detail route took both ids from the card.
        FilmCard f;
        f.id = id;
        f.title = title;
        f.doubanId = QStringLiteral("db%1").arg(id);
        return f;
    }
    static TvChannel channel(qint64 id, const QString &title, const QString &path)
    {
        TvChannel c;
        c.id = id;
        c.title = title;
        c.path = path;
        return c;
    }

    // A state whose feed has these channels.
    class FedState : public AppState
    {
    public:
        explicit FedState(QList<TvChannel> channels) : AppState(nullptr)
        {
            // The feed goes in through the state's own setter while the object is built, so no
            // load has to run. Only the channels are filled; shelves and the continue-watching row
            // keep their defaults.
            HomeData data;
            data.channels = std::move(channels);
            setHomeData(std::move(data));
        }
    };

    static QList<int> kinds(const AppState &s)
    {
        // The list runs from the bottom of the stack to the top, so the last entry is the current
        // route. It leaves out what a route carries, for tests where only the order of screens
        // matters.
        QList<int> out;
        for (const MacRoute &r : s.routeStack())
            out.append(r.kind());
        return out;
    }

private slots:
    void freshState()
    {
        // Loading and the splash are already on before any load has begun. The default site name
        // matters beyond this test: the server tests compare with it to tell that no feed was
        // taken over.
        AppState s(nullptr);
        QCOMPARE(s.routeStack(), QList<MacRoute>{MacRoute::home()});
        QCOMPARE(s.currentRoute(), MacRoute::home());
        QVERIFY(s.homeLoading());
        QVERIFY(s.showSplash());
        QCOMPARE(s.homeData().siteName, QStringLiteral("澜映"));
        QVERIFY(s.homeData().channels.isEmpty());
        QVERIFY(!s.hasHomeError());
        QVERIFY(!s.hasToast());
        QVERIFY(!s.canGoBack());
    }

    void emptyStackIsHome()
    {
        // The fallback to home is only in what currentRoute() reports. It is not written into the
        // stack, which must still be empty after the pop, so a reader of routeStack() has to cope
        // with an empty list.
        AppState s(nullptr);
        s.setRouteStack({});
        QCOMPARE(s.currentRoute(), MacRoute::home());
        QCOMPARE(s.currentRouteKind(), int(MacRouteKind::Home));
        s.pop(); // nothing to pop
        QVERIFY(s.routeStack().isEmpty());
    }

    // Pushing search or profile looks at the current route only.
    void pushUnlessCurrent_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("search") << int(MacRouteKind::Search);
        QTest::newRow("profile") << int(MacRouteKind::Profile);
    }
    void pushUnlessCurrent()
    {
        QFETCH(int, kind);
        AppState s(nullptr);
        auto open = [&] {
            if (kind == MacRouteKind::Search)
                s.openSearch();
            else
                s.openProfile();
        };
        open();
        QCOMPARE(kinds(s), (QList<int>{MacRouteKind::Home, kind}));
        open(); // already current: nothing
        QCOMPARE(kinds(s), (QList<int>{MacRouteKind::Home, kind}));
        s.openDetail(film(1, "a"));
        open(); // deeper in the stack does not stop the push
        QCOMPARE(kinds(s), (QList<int>{MacRouteKind::Home, kind, MacRouteKind::Detail, kind}));
    }

    void openDetailPushesEqualRoutesTwice()
    {
        // Unlike search and profile, a detail is pushed even when an equal one is current: home
        // plus two equal details makes 3. The expected target is spelled out by hand, which also
        // pins the card fields that the route takes.
        AppState s(nullptr);
        s.openDetail(film(42, "片名"));
        s.openDetail(film(42, "片名"));
        QCOMPARE(s.routeCount(), 3);
        const MacRoute expected = MacRoute::detail(DetailTarget::film(42, "db42", "片名"));
        QCOMPARE(s.routeStack().at(1), expected);
        QCOMPARE(s.routeStack().at(2), expected);
        QVERIFY(s.canGoBack());
    }

    void openVodDetailAndPlayer()
    {
        // The two default values here need no real content, because routes compare by value. Home,
        // the site's detail and two equal players make the final count of 4.
        AppState s(nullptr);
        VodSourceInfo site;
        site.key = "k";
        VodDramaItem item;
        item.id = 9;
        s.openVodDetail(site, item);
        QCOMPARE(s.currentRoute(), MacRoute::detail(DetailTarget::vod(site, item)));
        const PlaybackRequest request;
        s.openPlayer(request);
        QCOMPARE(s.currentRoute(), MacRoute::player(request));
        s.openPlayer(request); // no de-duplication
        QCOMPARE(s.routeCount(), 4);
    }

    void openChannelByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("known path") << "/tv" << "剧集";
        QTest::newRow("two channels with the path: the first") << "/dup" << "第一";
        QTest::newRow("channel with an empty title") << "/blank" << "";
        QTest::newRow("unknown path: fallback") << "/none" << "备用";
        QTest::newRow("case counts") << "/TV" << "备用";
        QTest::newRow("no trimming") << " /tv" << "备用";
    }
    void openChannelByPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expectedTitle);
        // Channels 2 and 3 share "/dup", so the title shows which one was found. Channel 4
        // separates "found with an empty title" from "not found": only the latter may use the
        // fallback title.
        FedState s({channel(1, "剧集", "/tv"), channel(2, "第一", "/dup"),
                    channel(3, "第二", "/dup"), channel(4, "", "/blank")});
        // Search and a detail lie above home first, to show that opening a channel replaces them.
        // A plain push would leave four routes; the expected stack has two.
        s.openSearch();
        s.openDetail(film(1, "x"));
        s.openChannelByPath(path, "备用");
        QCOMPARE(s.routeStack(),
                 (QList<MacRoute>{MacRoute::home(), MacRoute::category(path, expectedTitle)}));
    }

    void popLeavesAtLeastOneRoute()
    {
        AppState s(nullptr);
        // The spy shows that a pop on the last route does not even assign the same stack again,
        // since an assignment would emit routeStackChanged.
        QSignalSpy changed(&s, &AppState::routeStackChanged);
        s.pop();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.routeCount(), 1);
        s.openDetail(film(1, "a"));
        s.pop();
        QCOMPARE(s.routeStack(), QList<MacRoute>{MacRoute::home()});
        s.openDetail(film(1, "a"));
        const PlaybackRequest request;
        s.openPlayer(request);
        s.pop();
        QCOMPARE(kinds(s), (QList<int>{MacRouteKind::Home, MacRouteKind::Detail}));
    }

    void selectHomeLeavesHomeAlone()
    {
        AppState s(nullptr);
        s.openSearch();
        s.openProfile();
        s.selectHome();
        QCOMPARE(s.routeStack(), QList<MacRoute>{MacRoute::home()});
    }

    // The root view reacts to currentRouteChanged: it fires when the current route changes
    // value and only then; routeStackChanged fires on every assignment.
    void currentRouteSignal()
    {
        AppState s(nullptr);
        QSignalSpy stack(&s, &AppState::routeStackChanged);
        QSignalSpy current(&s, &AppState::currentRouteChanged);
        // Running counts for stack and current are 1 and 1 after this assignment, 2 and 1 after
        // the equal one, and 3 and 2 after "/b". Both categories have the same kind, so the
        // comparison must include the path and title.
        s.setRouteStack({MacRoute::home(), MacRoute::category("/a", "A")});
        QCOMPARE(current.count(), 1);
        s.setRouteStack({MacRoute::home(), MacRoute::category("/a", "A")}); // same again
        QCOMPARE(stack.count(), 2);
        QCOMPARE(current.count(), 1);
        s.setRouteStack({MacRoute::home(), MacRoute::category("/b", "B")});
        QCOMPARE(current.count(), 2);
        QCOMPARE(s.currentRoute().channelPath(), QStringLiteral("/b"));
    }

    void toastReplacedByAnotherText()
    {
        // The first text shows at 0 ms and the second at about 1000 ms. The check comes at about
        // 2900 ms, after the first timer (2600 ms) and before the second one (about 3600 ms).
        AppState s(nullptr);
        QElapsedTimer clock;
        clock.start();
        s.showToast("第一条");
        QTest::qWait(1000);
        s.showToast("第二条");
        const qint64 secondShownAt = clock.elapsed();
        // The first timer (2.6 s after the first text) finds the second text and leaves it.
        QTest::qWait(int(2600 - clock.elapsed() + 300));
        QVERIFY(s.hasToast());
        QCOMPARE(s.toastText(), QStringLiteral("第二条"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.hasToast(), 3000);
        // The start is read after showToast() has returned, and elapsed() counts whole
        // milliseconds, so a full 2600 ms can measure as 2599.
        QVERIFY2(clock.elapsed() - secondShownAt >= 2599, qPrintable(QString::number(clock.elapsed() - secondShownAt)));
    }

    void sameTextTwiceClearsWithTheFirstTimer()
    {
        // The timer compares texts, not calls, so a repeated text does not extend the toast: it
        // goes at about 2600 ms and not at 3600 ms. The upper limit of 3400 ms tells the two
        // apart.
        AppState s(nullptr);
        QElapsedTimer clock;
        clock.start();
        s.showToast("同一条");
        QTest::qWait(1000);
        s.showToast("同一条");
        QTRY_VERIFY_WITH_TIMEOUT(!s.hasToast(), 4000);
        const qint64 clearedAt = clock.elapsed();
        QVERIFY2(clearedAt >= 2600 && clearedAt < 3400, qPrintable(QString::number(clearedAt)));
    }

    void clearedToastStaysCleared()
    {
        AppState s(nullptr);
        s.showToast("x");
        s.clearToast();
        QVERIFY(!s.hasToast());
        s.showToast("y");
        QCOMPARE(s.toastText(), QStringLiteral("y"));
    }

    void continueWatchingReplacesOnlyThatRow()
    {
        // The one channel is a witness: it must survive when the continue-watching row is set, and
        // an empty list must clear that row.
        FedState s({channel(1, "剧集", "/tv")});
        WatchHistoryItem h;
        h.title = "看过";
        s.setContinueWatching(QList<WatchHistoryItem>{h});
        QCOMPARE(s.homeData().continueWatching.size(), 1);
        QCOMPARE(s.homeData().channels.size(), 1);
        s.setContinueWatching(QList<WatchHistoryItem>{});
        QVERIFY(s.homeData().continueWatching.isEmpty());
    }

    // Without a server client the shortcuts go straight to the title's detail screen.
    void shortcutsWithoutClientOpenTheDetail()
    {
        AppState s(nullptr);
        s.quickPlayFilm(film(5, "片"));
        QCOMPARE(s.currentRoute(), MacRoute::detail(DetailTarget::film(5, "db5", "片")));
        // This entry has a source key and a numeric item id, so only the lack of a client sends it
        // to the detail screen. History has no Douban id, hence the empty one in the expected
        // target.
        WatchHistoryItem h;
        h.contentId = 6;
        h.title = "续";
        h.sourceKey = "k";
        h.vodId = "1";
        s.resumeHistory(h);
        QCOMPARE(s.currentRoute(), MacRoute::detail(DetailTarget::film(6, "", "续")));
        QVERIFY(!s.hasToast());
        QVERIFY(!s.playShortcutRunning());
    }

    // Without a client's store only the state's own copy changes.
    void memberWithoutStore()
    {
        AppState s(nullptr);
        MemberProfile m;
        m.email = "a@b.c";
        s.setMember(m);
        QVERIFY(s.hasMember());
        QCOMPARE(s.member()->email, QStringLiteral("a@b.c"));
        s.setMember(std::nullopt);
        QVERIFY(!s.hasMember());
    }
};

// The guiless main runs a QCoreApplication: an event loop for the timers without a window system.
// The moc file is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAppStateNavigation)
#include "tst_appstate_navigation.moc"
