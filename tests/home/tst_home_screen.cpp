/*
 * Runs the home screen's QML in a window against a local content server and checks what is shown
 * and which routes follow from clicks. A test starts the server, builds the token store, local
 * store, client and application state on top of it, opens the view, then calls reloadHome and
 * waits for the screen to settle. Items are looked up by name under the view's root, while
 * navigation is read from the application state's route stack. The objects hold plain pointers to
 * one another, so they are built from the server up and torn down from the view down. Slow or
 * failing answers come from the server's start arguments.
 */
#include "GuiTest.h"
#include "QuickTestSupport.h"
#include "ScreenWindow.h"

#include "AppState.h"
#include "E2eSupport.h"
#include "HomeView.h"
#include "LocalStore.h"
#include "MacRouteKind.h"
#include "QuorlinClient.h"
#include "TokenStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QMap>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using quorlin::e2e::ContentServer;
using quorlin::e2e::fetchJson;
using quorlin::e2e::testDir;
using quorlin::e2e::waitUntil;
using namespace quorlin::test;

// The home screen in a real window over the real application state, client and the local
// content server.
class TestHomeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> m_server;
    // Handed to the store as a plain pointer, so it has to outlive the client, which owns the
    // store.
    std::unique_ptr<TokenStore> m_tokens;
    LocalStore *m_store = nullptr; // owned by the client
    std::unique_ptr<QuorlinClient> m_client;
    // Built on the client and used by the view, so it is destroyed after the view and before the
    // client.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QQuickView> m_view;

    // Starts a server (with `args`) and a client on a fresh profile; shows the home screen.
    bool startAll(const QString &name, const QStringList &args)
    {
        const QString dir = testDir(name);
        m_server = std::make_unique<ContentServer>(dir);
        if (!m_server->start(args)) {
            qWarning() << m_server->errorString();
            return false;
        }
        return startClient(dir);
    }
    // Needs m_server to be running already, because the store takes its address from there. It is
    // separate from startAll so that a test can prepare the server itself, as heroPlay does.
    bool startClient(const QString &dir)
    {
        m_tokens.reset(TokenStore::inMemory());
        m_store = new LocalStore(dir + "/settings.ini", m_tokens.get());
        m_store->setServerURL(m_server->baseUrl());
        m_client = std::make_unique<QuorlinClient>(m_store);
        m_state = std::make_unique<AppState>(m_client.get());
        // A null view is passed on as false, which fails the QVERIFY around the start call before
        // a test touches root().
        m_view = showScreen(QStringLiteral("qrc:/Quorlin/screens/HomeView/HomeScreen.qml"), m_state.get(),
                            MacRoute::home());
        return m_view != nullptr;
    }

    QQuickItem *root() const { return m_view->rootObject(); }
    // Read from the QML root on each call, so it is usable only while m_view exists; a property of
    // another type would give null.
    HomeView *model() const { return root()->property("model").value<HomeView *>(); }

    // The qualified name is needed: inside the class a plain click would find this one-argument
    // member and hide the helper of the same name.
    void click(QQuickItem *item) { quorlin::test::click(m_view.get(), item); }

    // Scrolls the page until `item` is fully inside the window.
    void bringIntoView(QQuickItem *item)
    {
        auto *scroll = qobject_cast<QQuickItem *>(findItem(root(), "homeScroll"));
        QVERIFY(scroll);
        // The position is relative to the scroll's visible area: a negative y lies above it, and y
        // plus the item's height beyond the scroll's height lies below it.
        const QPointF top = item->mapToItem(scroll, QPointF(0, 0));
        if (top.y() < 0 || top.y() + item->height() > scroll->height()) {
            // Adding contentY turns the visible position into a page position, and 100 less leaves
            // room above the item. With contentY at 200 and the item at 900, the new contentY is
            // 1000 and the item ends up 100 below the top edge.
            const qreal y = scroll->property("contentY").toReal() + top.y() - 100;
            // An item within the first 100 of the page would give a negative value, which the
            // lower bound turns into the page's top.
            scroll->setProperty("contentY", std::max<qreal>(0, y));
            // Lets the event loop apply the new position before the caller clicks.
            QTest::qWait(50);
        }
    }

    bool waitForContent(int timeoutMs = 20000)
    {
        // The model's state is not enough: it also reports Content for an empty feed without an
        // error, as before the first load. A visible first poster card shows that the feed has
        // arrived and its rows are built.
        return waitUntil([this] {
            return model()->screenState() == HomeView::Content && !shownItems(root(), "posterCard0").isEmpty();
        }, timeoutMs);
    }

private slots:
    // Runs after each test, also a failed one. The order matters: the view reads the state, the
    // state uses the client, and the client's store uses the tokens.
    void cleanup()
    {
        m_view.reset();
        m_state.reset();
        m_client.reset();
        // Its owner went with the client, so the pointer is just cleared, not deleted.
        m_store = nullptr;
        m_tokens.reset();
        m_server.reset();
    }

    // A slow first load shows the loading view; the feed then replaces it with the server's
    // hero, continue-watching row and shelves.
    void loadingThenContent()
    {
        // The delay on the home call leaves time to see the loading view before the feed replaces
        // it, and the history option provides the continue-watching entries checked below.
        QVERIFY(startAll("home-content", {"--no-media", "--anonymous-history", "--latency", "api/tv/home=1500"}));
        m_state->reloadHome(LoadMode::Shown);
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(root(), "homeLoading")), 3000);
        QVERIFY(!shown(findItem(root(), "homeScroll")));
        QVERIFY(!shown(findItem(root(), "homeError")));
        QVERIFY(waitForContent());
        QVERIFY(!shown(findItem(root(), "homeLoading")));

        // The expected values come from a second, direct request to the same server, so the test
        // depends on no fixed titles.
        const QJsonObject feed = fetchJson(m_server->baseUrl() + "/api/tv/home").value("data").toObject();
        const QJsonArray hero = feed.value("hero").toArray();
        QVERIFY(hero.size() >= 2);
        auto titles = [this](const QString &name) {
            QStringList out;
            for (QQuickItem *i : shownItems(root(), name))
                out << i->property("text").toString();
            return out;
        };
        // Comparing the whole list also proves that no second hero title is visible at the same
        // time.
        QCOMPARE(titles("heroTitle"), QStringList{hero.at(0).toObject().value("title").toString()});
        QCOMPARE(shownItems(root(), "heroDots").size(), 1);
        QList<QQuickItem *> dots;
        collect(root(), "heroDot0", &dots);
        QCOMPARE(dots.size(), 1);
        QCOMPARE(dots.first()->width(), 22.0);

        // Continue-watching: the server's entries, in order.
        const QJsonArray cw = feed.value("continue_watching").toArray();
        QVERIFY2(!cw.isEmpty(), "the server sends continue-watching entries");
        QVERIFY(shown(findItem(root(), "continueSection")));
        QCOMPARE(findItem(findItem(root(), "continueCard0"), "title")->property("text").toString(),
                 cw.at(0).toObject().value("title").toString());

        // Shelves: every header the server sent, in order, as the window scrolls down.
        QStringList expectedShelves;
        // Shelves without items get no row on the screen, so they are left out of the expected
        // list too.
        for (const QJsonValue &s : feed.value("shelves").toArray())
            if (!s.toObject().value("items").toArray().isEmpty())
                expectedShelves << s.toObject().value("title").toString();
        QVERIFY(expectedShelves.size() >= 2);
        const QString shot = QStringLiteral(QUORLIN_TEST_TMP "/home-artefacts");
        QDir().mkpath(shot);
        QTest::qWait(1200); // posters arrive
        QVERIFY(m_view->grabWindow().save(shot + "/home-content.png"));

        // Every shelf header met while scrolling down, by its place in the page: rows are built
        // in the background, in no fixed order, so one may be built after it was scrolled past.
        QMap<qreal, QString> seenAt;
        auto *scroll = findItem(root(), "homeScroll");
        auto *page = scroll->property("contentItem").value<QQuickItem *>();
        QVERIFY(page);
        const qreal step = 300;
        // Positions are taken relative to the page, not the window, so they stay comparable while
        // scrolling. The map sorts by them: a header at 900 found after one at 1300 still comes
        // first in values().
        auto collect = [&] {
            for (QQuickItem *h : shownItems(root(), "shelfHeader")) {
                const QString t = h->property("title").toString();
                if (!seenAt.values().contains(t))
                    seenAt.insert(h->mapToItem(page, QPointF()).y(), t);
            }
        };
        // The bound ends the loop even if the end is not reported: 60 steps of 300 cover at most
        // 18000.
        for (int i = 0; i < 60; ++i) {
            collect();
            if (scroll->property("atYEnd").toBool())
                break;
            // The largest contentY that still fills the window. With a content height of 2000,
            // origin 0, a bottom margin of 40 and a window of 800 it is 1240, so a step from 1100
            // stops there instead of at 1400. It is worked out anew in each pass because rows are
            // still being built.
            const qreal end = scroll->property("contentHeight").toReal() + scroll->property("originY").toReal()
                              + scroll->property("bottomMargin").toReal() - scroll->height();
            scroll->setProperty("contentY", std::min(end, scroll->property("contentY").toReal() + step));
            QTest::qWait(60);
        }
        // Gives rows at the bottom time to finish; the last collect() then picks up headers that
        // were not there during the loop.
        QTest::qWait(300);
        collect();
        const QStringList seenShelves = seenAt.values();
        QCOMPARE(seenShelves, expectedShelves);
        QTest::qWait(1500);
        QVERIFY(m_view->grabWindow().save(shot + "/home-content-bottom.png"));
    }

    // A failing server shows the error view; its retry reloads with the loading view and
    // recovers once the server answers.
    void errorThenRetry()
    {
        QVERIFY(startAll("home-error", {"--no-media", "--fail", "api/tv/home=500"}));
        m_state->reloadHome(LoadMode::Shown);
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(root(), "homeError")), 10000);
        const QString text = findItem(root(), "statusText")->property("text").toString();
        QVERIFY2(!text.isEmpty(), "the error view shows the error");
        QCOMPARE(text, m_state->homeErrorText());
        QVERIFY(shown(findItem(root(), "retryButton")));
        QVERIFY(shown(findItem(root(), "statusActionButton")));
        QVERIFY(m_view->grabWindow().save(QStringLiteral(QUORLIN_TEST_TMP "/home-artefacts/home-error.png")));

        // The same address now answers.
        const quint16 port = m_server->port();
        // The port is read before the stop because the client keeps the address it was given; a
        // restart on another port would leave the retry without an answer.
        m_server->stop();
        // The delay keeps the loading view up long enough to be seen after the click on retry.
        QVERIFY(m_server->start({"--no-media", "--port", QString::number(port), "--latency", "api/tv/home=600"}));
        QCOMPARE(m_server->port(), port);
        click(findItem(root(), "retryButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(root(), "homeLoading")), 3000);
        QVERIFY(waitForContent());
        QVERIFY(!shown(findItem(root(), "homeError")));

        // "设置服务器地址" leads to the profile once.
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Home));
    }

    // The error view's other button pushes the profile on top of home, which makes two routes. The
    // route is compared right after the click, so the push must not wait for an answer.
    void serverButtonOpensProfile()
    {
        QVERIFY(startAll("home-error-profile", {"--no-media", "--fail", "api/tv/home=503"}));
        m_state->reloadHome(LoadMode::Shown);
        QTRY_VERIFY_WITH_TIMEOUT(shown(findItem(root(), "homeError")), 10000);
        click(findItem(root(), "statusActionButton"));
        QCOMPARE(m_state->currentRouteKind(), int(MacRouteKind::Profile));
        QCOMPARE(m_state->routeCount(), 2);
    }

    // A click on a poster pushes that title's detail route; a shelf header's "更多" opens its
    // channel.
    void posterAndShelfHeader()
    {
        QVERIFY(startAll("home-poster", {"--no-media"}));
        m_state->reloadHome(LoadMode::Shown);
        QVERIFY(waitForContent());
        QList<QQuickItem *> shelves = shownItems(root(), "shelfSection");
        QVERIFY(!shelves.isEmpty());
        QQuickItem *card = findItem(shelves.first(), "posterCard1");
        QVERIFY(card);
        // The click goes to the item's place in the window, so the card has to be scrolled in
        // first.
        bringIntoView(card);
        const QString title = findItem(card, "title")->property("text").toString();
        click(card);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Detail), 2000);
        QCOMPARE(m_state->routeCount(), 2);
        QCOMPARE(m_state->currentRoute().target().title, title);
        m_state->pop();

        QQuickItem *header = findItem(shelves.first(), "shelfHeader");
        bringIntoView(header);
        const QString shelfTitle = header->property("title").toString();
        // The channel of that shelf, titled as the feed's channel of that path (else the shelf).
        QString path;
        for (const TvShelf &s : m_state->homeData().shelves)
            if (s.title == shelfTitle)
                path = s.channel;
        QVERIFY(!path.isEmpty());
        QString channelTitle = shelfTitle;
        // The first channel with the shelf's path supplies the title; without one channelTitle
        // keeps the shelf's own title set above.
        for (const TvChannel &c : m_state->homeData().channels)
            if (c.path == path) {
                channelTitle = c.title;
                break;
            }
        click(findItem(header, "actionButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Category), 2000);
        QCOMPARE(m_state->routeStack(),
                 (QList<MacRoute>{MacRoute::home(), MacRoute::category(path, channelTitle)}));
    }

    // The hero's play button plays a title with a match and opens the detail screen of one
    // without.
    void heroPlay()
    {
        // A catalogue where the second hero title is on no resource site.
        const QString dir = testDir("home-hero-play");
        QFile in(QStringLiteral(QUORLIN_SOURCE_DIR "/tools/content-server/data/catalogue.json"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QJsonObject cat = QJsonDocument::fromJson(in.readAll()).object();
        // The catalogue's hero list holds title ids, and index 1 is the title that selectHero(1)
        // shows further down.
        const qint64 unmatched = cat.value("hero").toArray().at(1).toInteger();
        QJsonArray titles = cat.value("titles").toArray();
        for (qsizetype i = 0; i < titles.size(); ++i) {
            QJsonObject t = titles.at(i).toObject();
            if (t.value("id").toInteger() == unmatched) {
                // JSON arrays hand out copies, so the changed object has to be put back into
                // titles, and titles back into cat, or the file would be written unchanged.
                t["sites"] = QJsonArray();
                titles[i] = t;
            }
        }
        cat["titles"] = titles;
        QFile out(dir + "/catalogue.json");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(cat).toJson());
        // Closing flushes the file, which must be complete before the server started next reads
        // it.
        out.close();

        m_server = std::make_unique<ContentServer>(dir);
        QVERIFY(m_server->start({"--no-media", "--catalogue", dir + "/catalogue.json"}));
        QVERIFY(startClient(dir));
        m_state->reloadHome(LoadMode::Shown);
        QVERIFY(waitForContent());

        click(shownItems(root(), "heroPlayButton").value(0));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Player), 10000);
        m_state->pop();
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Home), 2000);

        model()->selectHero(1);
        // Outlasts the 350 ms transition that a selection sets, so the button clicked next belongs
        // to the new hero.
        QTest::qWait(500);
        click(shownItems(root(), "heroPlayButton").value(0));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Detail), 10000);
        QCOMPARE(m_state->routeCount(), 2);
    }

    // While the hero's play button waits for a slow match, the carousel holds still on the
    // title that is about to play; that title plays, and back on home the carousel goes on.
    void heroHoldsWhileItsQuickPlayRuns()
    {
        QVERIFY(startAll("home-hero-hold", {"--no-media", "--latency", "api/tv/vod/match=4000"}));
        m_state->reloadHome(LoadMode::Shown);
        QVERIFY(waitForContent());
        QVERIFY(model()->heroCount() >= 3);
        // Far below the default of 6500 ms, so steps, and a failure to hold still, show up
        // quickly.
        model()->setCarouselInterval(150);
        QTRY_VERIFY_WITH_TIMEOUT(model()->heroIndex() >= 1, 5000); // it steps

        click(shownItems(root(), "heroPlayButton").value(0));
        // Checked without waiting: the run must be marked as started within the click itself,
        // before another carousel tick can come.
        QVERIFY(m_state->playShortcutRunning());
        QCOMPARE(m_state->toastText(), QStringLiteral("正在匹配可用播放源…"));
        QVERIFY(!model()->carouselRunning());
        const int held = model()->shownHeroIndex();
        const QString title = model()->heroFilm().value<FilmCard>().title;

        // As long as several steps of the running carousel: the hero stays on that title.
        int steps = 0;
        QTimer probe;
        // Ticks as fast as the carousel would. Six ticks take about 900 ms, well inside the 4000
        // ms by which the match is delayed.
        probe.setInterval(model()->carouselInterval());
        connect(&probe, &QTimer::timeout, this, [&] { ++steps; });
        probe.start();
        auto shownTitles = [this] {
            QStringList out;
            for (QQuickItem *t : shownItems(root(), "heroTitle"))
                out << t->property("text").toString();
            return out;
        };
        // The click may land during a transition, so this waits until the held title is the only
        // one shown before the steady comparison below.
        QTRY_COMPARE_WITH_TIMEOUT(shownTitles(), QStringList{title}, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(steps >= 6, 3000);
        // Had the run already ended, an unmoved hero would prove nothing about the hold.
        QVERIFY(m_state->playShortcutRunning());
        QCOMPARE(model()->shownHeroIndex(), held);
        QCOMPARE(shownTitles(), QStringList{title});

        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Player), 15000);
        QCOMPARE(m_state->currentRoute().request().film.title, title);
        m_state->pop();
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Home), 2000);
        QVERIFY(model()->carouselRunning());
        QTRY_VERIFY_WITH_TIMEOUT(model()->shownHeroIndex() != held, 5000);
    }

    // A continue-watching card resumes its entry in the player.
    void continueWatchingResumes()
    {
        QVERIFY(startAll("home-resume", {"--no-media", "--anonymous-history"}));
        m_state->reloadHome(LoadMode::Shown);
        QVERIFY(waitForContent());
        // value(0) gives null for an empty list instead of an out-of-range access, and the check
        // below reports it.
        QQuickItem *card = shownItems(root(), "continueCard0").value(0);
        QVERIFY(card);
        const QString title = findItem(card, "title")->property("text").toString();
        click(card);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->currentRouteKind(), int(MacRouteKind::Player), 10000);
        QCOMPARE(m_state->currentRoute().request().film.title, title);
    }
};

// The .moc include below is required because the Q_OBJECT class is declared in this .cpp file
// rather than in a header.
QUORLIN_GUI_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
