#include "AppState.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "ShellTestApp.h"
#include "TestHttpServer.h"

#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

using quorlin::test::findItem;
using quorlin::test::shown;

namespace {

// Builds the window's background views only while the test lets it.
class HeldIncubation : public QObject, public QQmlIncubationController
{
public:
    HeldIncubation()
    {
        connect(&m_turn, &QTimer::timeout, this, [this] {
            if (!held)
                incubateFor(10);
        });
        m_turn.start(5);
    }
    bool held = true;

private:
    QTimer m_turn;
};

const QByteArray feed = "{\"code\":0,\"data\":{\"site_name\":\"测试站\","
                        "\"hero\":[{\"id\":1,\"title\":\"头条影片\"}],"
                        "\"shelves\":[{\"id\":\"s1\",\"title\":\"热门片单\","
                        "\"items\":[{\"id\":2,\"title\":\"第二部\"}]}]}}";

} // namespace

// The start of the application in its own window: the window shows the launch splash from its
// first frame while the screens beneath are still being built, the start-up requests (the
// secret-store read of the token, then the home feed) go out meanwhile, and what the user sees
// goes from the splash straight to the home screen.
class TestStartupWindow : public QObject
{
    Q_OBJECT

    HeldIncubation held; // outlives the app's engine (declared first, destroyed last)
    std::unique_ptr<QuorlinMacApp> app;
    QStringList looks;    // what each frame showed, one entry per change

    QQuickItem *find(const QString &name) const
    {
        return findItem(app->window()->contentItem(), name);
    }
    bool viewsBuilt() const { return find("rootContentView")->property("contentReady").toBool(); }
    QQuickItem *homeScreen() const
    {
        QQuickItem *slot = find(QStringLiteral("screenSlot%1").arg(int(MacRouteKind::Home)));
        return slot ? slot->property("screen").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *overlay() const
    {
        QQuickItem *loader = find("splashLoader");
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    // What the coming frame shows, as the GUI thread hands its items to the scene graph.
    QString look() const
    {
        if (QQuickItem *splash = overlay(); splash && splash->isVisible())
            return QStringLiteral("splash"); // it covers the whole window
        QQuickItem *home = homeScreen();
        QQuickItem *bar = find("topBarLoader");
        const bool barShown = bar && bar->property("item").value<QQuickItem *>();
        if (home && shown(home) && barShown) {
            if (shown(findItem(home, "homeScroll")))
                return QStringLiteral("home");
            if (shown(findItem(home, "homeLoading")))
                return QStringLiteral("home loading");
        }
        return QStringLiteral("something else");
    }

    // Opens the application with the background build held; records every frame's look.
    void open(const QString &name, quorlin::test::TestHttpServer &server,
              quorlin::test::TokenBackend backend)
    {
        looks.clear();
        held.held = true;
        app = shell_test::makeApp(name, server.baseUrl(), backend);
        QVERIFY(app->open());
        // Nothing of the background build has run yet: the event loop has not turned.
        app->engine()->setIncubationController(&held);
        connect(app->window(), &QQuickWindow::afterAnimating, this, [this] {
            const QString now = look();
            if (looks.isEmpty() || looks.last() != now)
                looks.append(now);
        }, Qt::DirectConnection);
    }
    void close()
    {
        app->window()->disconnect(this);
        app.reset();
    }

private slots:
    // The home request reaches the server while the views are still being built (here: held
    // unbuilt), after the token was read from the secret store; the splash is on screen by
    // then. Once the feed is in and the views are built, the splash gives way to the home
    // screen with its content, and no frame shows anything in between.
    void startUpRequestsLeaveWhileTheViewsAreBuilt()
    {
        quorlin::test::TestHttpServer server;
        server.route("GET", "/api/tv/home", quorlin::test::Reply::json(feed).held("home"));
        open(QStringLiteral("startup-requests"), server, quorlin::test::TokenBackend::SecretStore);
        QVERIFY(!viewsBuilt());
        QVERIFY(!homeScreen());

        QVERIFY(server.waitForHeld("home", 1, 15000));
        QVERIFY(!viewsBuilt());
        QVERIFY(!homeScreen());
        QTRY_VERIFY_WITH_TIMEOUT(!looks.isEmpty(), 5000);
        QCOMPARE(looks, QStringList{"splash"});
        QVERIFY(app->appState()->client()->store()->tokenKnown());

        server.release("home");
        QTRY_VERIFY_WITH_TIMEOUT(!app->appState()->homeLoading(), 10000);
        held.held = false;
        QTRY_VERIFY_WITH_TIMEOUT(viewsBuilt(), 10000);
        // The splash may already be on its way out once the views are built (its own sequence
        // can end while they are); what counts is that no frame shows anything in between.
        QTRY_VERIFY_WITH_TIMEOUT(!app->appState()->showSplash(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(looks.last(), QStringLiteral("home"), 5000);
        QCOMPARE(looks, (QStringList{"splash", "home"}));
        QCOMPARE(server.requests("GET", "/api/tv/home").size(), 1);
        close();
    }

    // The splash's own sequence ending does not uncover a window whose views are still being
    // built: the splash stays until they are, then the home screen shows at once.
    void splashStaysUntilTheViewsAreBuilt()
    {
        quorlin::test::TestHttpServer server;
        server.route("GET", "/api/tv/home", quorlin::test::Reply::json(feed));
        open(QStringLiteral("startup-slow-views"), server, quorlin::test::TokenBackend::Memory);
        QTRY_VERIFY_WITH_TIMEOUT(overlay(), 5000);
        QObject *sequence = overlay()->property("sequence").value<QObject *>();
        QVERIFY(sequence);
        QTRY_VERIFY_WITH_TIMEOUT(sequence->property("isFinished").toBool(), 10000);
        QVERIFY(!app->appState()->homeLoading());
        QTest::qWait(200);
        QVERIFY(app->appState()->showSplash());
        QVERIFY(overlay() && overlay()->isVisible());
        QCOMPARE(looks, QStringList{"splash"});

        held.held = false;
        QTRY_VERIFY_WITH_TIMEOUT(!app->appState()->showSplash(), 10000);
        QVERIFY(viewsBuilt());
        QTRY_COMPARE_WITH_TIMEOUT(looks.last(), QStringLiteral("home"), 5000);
        QCOMPARE(looks, (QStringList{"splash", "home"}));
        close();
    }
};

QUORLIN_GUI_TEST_MAIN(TestStartupWindow)
#include "tst_startup_window.moc"
