/*
 * Checks the top bar's model without a window. Apart from the clock formatting, the tests create
 * an AppState, attach it to a TopNavBarModel with setAppState, then change the state directly or
 * through the model's own actions and read both sides back. The route stack in the state is what
 * ties them together: active tabs, back button, search and profile marks follow from it. The state
 * is declared before the model, so it is destroyed after it.
 */
#include "AppState.h"
#include "TopNavBarModel.h"

#include <QtTest>

// What the top bar shows and does, from the shared state.
class TestTopNavBarModel : public QObject
{
    Q_OBJECT

    class FedState : public AppState
    {
    public:
        FedState() : AppState(nullptr)
        {
            // Two channels share the path "/tv" under different titles, so a test can tell
            // matching by path from matching by title or id. The data is set in the constructor,
            // before a model is attached, and so causes no model signals.
            HomeData data;
            for (auto [id, title, path] : {std::tuple{1, "电影", "/movie"},
                                           std::tuple{2, "剧集", "/tv"},
                                           std::tuple{3, "剧集二", "/tv"},
                                           std::tuple{4, "综艺", "/show"}}) {
                TvChannel c;
                c.id = id;
                c.title = QString::fromUtf8(title);
                c.path = QString::fromUtf8(path);
                data.channels.append(c);
            }
            setHomeData(std::move(data));
        }
    };

    static QList<bool> activeTabs(const TopNavBarModel &m)
    {
        // Unpacks the variants into plain bools, so that one QCOMPARE checks the length and every
        // flag together.
        QList<bool> out;
        for (const QVariant &t : m.activeTabs())
            out.append(t.toBool());
        return out;
    }

private slots:
    void clock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Seconds are cut off, not rounded: 9:05:59 gives "09:05", with the hour padded to two
        // digits.
        QTest::newRow("morning") << QTime(9, 5, 59) << "09:05";
        QTest::newRow("evening") << QTime(21, 40) << "21:40";
        QTest::newRow("midnight") << QTime(0, 0) << "00:00";
    }
    void clock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(TopNavBarModel::formatClock(time), text);
    }

    void activeTab_data()
    {
        QTest::addColumn<MacRoute>("route");
        QTest::addColumn<bool>("home");
        QTest::addColumn<QList<bool>>("tabs");
        QTest::newRow("home") << MacRoute::home() << true << QList<bool>{false, false, false, false};
        // Indexes 1 and 2 both have "/tv", so both light up although the route's title matches
        // neither.
        QTest::newRow("every channel of the path")
            << MacRoute::category("/tv", "whatever") << false << QList<bool>{false, true, true, false};
        QTest::newRow("title alone does not count")
            << MacRoute::category("/other", "电影") << false << QList<bool>{false, false, false, false};
        QTest::newRow("detail") << MacRoute::detail(DetailTarget::film(1, "", "")) << false
                                << QList<bool>{false, false, false, false};
    }
    void activeTab()
    {
        QFETCH(MacRoute, route);
        QFETCH(bool, home);
        QFETCH(QList<bool>, tabs);
        FedState s;
        // The route under test goes on top of home, so the "home" row has home twice and still
        // must mark no channel.
        s.setRouteStack({MacRoute::home(), route});
        TopNavBarModel m;
        m.setAppState(&s);
        QCOMPARE(m.homeActive(), home);
        QCOMPARE(activeTabs(m), tabs);
        // The list holds the four channels only; the home tab is reported separately through
        // homeActive().
        QCOMPARE(m.tabs().size(), 4);
        QCOMPARE(m.tabs().at(1).toMap().value("title").toString(), QStringLiteral("剧集"));
    }

    void backButtonAndTabs()
    {
        FedState s;
        TopNavBarModel m;
        m.setAppState(&s);
        QVERIFY(!m.backVisible());
        // Two extra routes are stacked first, so that openTab has something to drop: home, search,
        // detail must become home, category and not grow to four.
        s.openSearch();
        s.openDetail(FilmCard{});
        QVERIFY(m.backVisible());
        // Created after those pushes, so it counts only signals from openTab onwards.
        QSignalSpy state(&m, &TopNavBarModel::stateChanged);
        // The index counts channels from 0, so 3 is the fourth one, "/show".
        m.openTab(3);
        QCOMPARE(s.routeStack(),
                 (QList<MacRoute>{MacRoute::home(), MacRoute::category("/show", "综艺")}));
        QVERIFY(state.count() >= 1);
        m.openTab(3); // again while current: the same two routes again
        QCOMPARE(s.routeCount(), 2);
        m.openTab(99); // out of range: nothing
        QCOMPARE(s.routeCount(), 2);
        m.goBack();
        QCOMPARE(s.routeStack(), QList<MacRoute>{MacRoute::home()});
        QVERIFY(!m.backVisible());
    }

    // The tab list changes with the feed's channels only, so the tabs are not rebuilt on
    // every route change or reload of an unchanged feed.
    void tabsFollowTheChannelsOnly()
    {
        FedState s;
        TopNavBarModel m;
        m.setAppState(&s);
        // Attached after setAppState, so that signals from connecting the state are not counted.
        QSignalSpy tabs(&m, &TopNavBarModel::tabsChanged);
        s.openSearch();
        s.setContinueWatching(QList<WatchHistoryItem>{});
        QCOMPARE(tabs.count(), 0);
        s.openChannelByPath("/show", "");
        QCOMPARE(tabs.count(), 0);
        // The active flags change while the tab list stays as it is; the path is enough, as the
        // title passed was empty.
        QCOMPARE(m.activeTabs().at(3).toBool(), true);
    }

    void searchAndProfileButtons()
    {
        FedState s;
        TopNavBarModel m;
        m.setAppState(&s);
        m.openSearch();
        QVERIFY(m.searchActive());
        // Opening search while it is current adds no route: the stack stays home, search. Profile
        // then goes on top as the third, and search stops being active though it is still in the
        // stack.
        m.openSearch();
        QCOMPARE(s.routeCount(), 2);
        m.openProfile();
        QVERIFY(m.profileActive());
        QVERIFY(!m.searchActive());
        QCOMPARE(s.routeCount(), 3);
        QVERIFY(!m.searchShortcutText().isEmpty());
    }

    void memberLabel_data()
    {
        QTest::addColumn<bool>("hasMember");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("no member") << false << "" << "" << "登录" << "person";
        QTest::newRow("nickname") << true << "小明" << "a@b.c" << "小明" << "person.crop.circle.fill";
        QTest::newRow("empty nickname: e-mail") << true << "" << "a@b.c" << "a@b.c"
                                                << "person.crop.circle.fill";
        QTest::newRow("spaces count as a nickname") << true << "  " << "a@b.c" << "  "
                                                    << "person.crop.circle.fill";
        // The symbol depends on there being a member, not on the label having text.
        QTest::newRow("both empty") << true << "" << "" << "" << "person.crop.circle.fill";
    }
    void memberLabel()
    {
        QFETCH(bool, hasMember);
        QFETCH(QString, nickname);
        QFETCH(QString, email);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        AppState s(nullptr);
        TopNavBarModel m;
        m.setAppState(&s);
        QSignalSpy changed(&m, &TopNavBarModel::memberChanged);
        if (hasMember) {
            MemberProfile p;
            p.nickname = nickname;
            p.email = email;
            s.setMember(p);
            // One setMember call must give exactly one signal, though it sets both nickname and
            // e-mail.
            QCOMPARE(changed.count(), 1);
        }
        QCOMPARE(m.hasMember(), hasMember);
        QCOMPARE(m.memberLabel(), label);
        QCOMPARE(m.memberSymbol(), symbol);
    }
};

QTEST_GUILESS_MAIN(TestTopNavBarModel)
#include "tst_topnavbarmodel.moc"
