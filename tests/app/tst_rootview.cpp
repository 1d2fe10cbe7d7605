#include "AppState.h"
#include "CategoryView.h"
#include "DetailView.h"
#include "GuiTest.h"
#include "QuorlinMacApp.h"
#include "SettingsFaults.h"
#include "ShellTestApp.h"
#include "TestHttpServer.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QMetaProperty>

#include <functional>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The window and its root view in a real Qt Quick window: the window-wide commands, the
// screen of the current route (one instance per route case, handed new arguments), the top
// bar on every route but the player, and the toast, which takes no clicks.
// Calls `onScreen` with the slot's screen each time the slot's `screen` changes.
class ScreenWatch : public QObject
{
    Q_OBJECT
public:
    ScreenWatch(QQuickItem *slot, std::function<void(QQuickItem *)> onScreen)
        : m_slot(slot), m_onScreen(std::move(onScreen))
    {
        const QMetaProperty p = slot->metaObject()->property(slot->metaObject()->indexOfProperty("screen"));
        connect(slot, p.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("changed()")));
    }
public slots:
    void changed() { m_onScreen(m_slot->property("screen").value<QQuickItem *>()); }

private:
    QQuickItem *m_slot;
    std::function<void(QQuickItem *)> m_onScreen;
};

class TestRootView : public QObject
{
    Q_OBJECT

    quorlin::test::TestHttpServer server;
    std::unique_ptr<QuorlinMacApp> app;
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;

    // Repeater and Loader items hang off the visual tree only: walk the item tree.
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name) const
    {
        return findItem(window->contentItem(), name);
    }
    QQuickItem *slotScreen(int kind) const
    {
        auto *slot = find(QStringLiteral("screenSlot%1").arg(kind));
        return slot ? slot->property("screen").value<QQuickItem *>() : nullptr;
    }
    void key(int key)
    {
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        server.route("GET", "/api/tv/home",
                     quorlin::test::Reply::json(
                         "{\"code\":0,\"data\":{\"site_name\":\"测试站\",\"channels\":["
                         "{\"id\":1,\"title\":\"电影\",\"path\":\"/movie\"},"
                         "{\"id\":2,\"title\":\"剧集\",\"path\":\"/tv\"}]}}"));
        app = shell_test::makeApp(QStringLiteral("rootview"), server.baseUrl());
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        QVERIFY(window && state);
        window->requestActivate(); // no window manager here: give the window the focus
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
    }
    void cleanupTestCase()
    {
        app.reset();
    }
    void init()
    {
        state->setRouteStack({MacRoute::home()});
    }

    // The start-up work loads the feed; the splash then clears and the top bar shows the
    // feed's channels after "首页".
    void startUpFillsTheTopBar()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!state->homeLoading(), 10000);
        QCOMPARE(state->homeData().siteName, QStringLiteral("测试站"));
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 10000);
        QVERIFY(find("homeTab"));
        auto *movie = find("channelTab0");
        auto *tv = find("channelTab1");
        QVERIFY(movie && tv);
        QCOMPARE(movie->property("title").toString(), QStringLiteral("电影"));
        QCOMPARE(tv->property("title").toString(), QStringLiteral("剧集"));
        QVERIFY(!find("channelTab2"));
        QVERIFY(!find("backButton")->isVisible());

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          tv->mapToScene(QPointF(tv->width() / 2, tv->height() / 2)).toPoint());
        QCOMPARE(state->routeStack(),
                 (QList<MacRoute>{MacRoute::home(), MacRoute::category("/tv", "剧集")}));
        QVERIFY(tv->property("active").toBool());
        QVERIFY(!find("homeTab")->property("active").toBool());
        QTRY_VERIFY(find("backButton")->isVisible());
    }

    void windowLook()
    {
        QCOMPARE(window->title(), QStringLiteral("澜映"));
        QCOMPARE(window->minimumSize(), QSize(1024, 660));
        QCOMPARE(window->size(), QSize(1360, 840));
    }

    void searchCommand()
    {
        key(Qt::Key_K);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QCOMPARE(state->routeCount(), 2);
        key(Qt::Key_K); // already on search: nothing
        QCOMPARE(state->routeCount(), 2);
    }

    void backCommandNeedsTwoRoutes()
    {
        key(Qt::Key_BracketLeft); // one route: disabled
        QCOMPARE(state->routeCount(), 1);
        state->openDetail(FilmCard{});
        state->openSearch();
        key(Qt::Key_BracketLeft);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Detail));
        key(Qt::Key_BracketLeft);
        QCOMPARE(state->routeStack(), QList<MacRoute>{MacRoute::home()});
    }

    void searchCommandOverThePlayer()
    {
        state->openPlayer(PlaybackRequest{});
        key(Qt::Key_K);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QCOMPARE(state->routeStack().at(1).kind(), MacRouteKind::Player);
    }

    void topBarOnEveryRouteButThePlayer()
    {
        auto *bar = find("topBarLoader");
        QVERIFY(bar);
        QVERIFY(bar->property("item").value<QQuickItem *>());
        state->openPlayer(PlaybackRequest{});
        QTRY_VERIFY(!bar->property("item").value<QQuickItem *>());
        state->pop();
        QTRY_VERIFY(bar->property("item").value<QQuickItem *>());
    }

    // The screen of a route case is kept for the next route of that case and handed the new
    // arguments; a route of another case replaces it.
    void sameCaseKeepsTheScreen()
    {
        state->setRouteStack({MacRoute::home(), MacRoute::category("/tv", "剧集")});
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = slotScreen(MacRouteKind::Category)) != nullptr);
        auto *model = first->property("model").value<CategoryView *>();
        QVERIFY(model);
        QCOMPARE(model->channelPath(), QStringLiteral("/tv"));
        QCOMPARE(model->appState(), state);
        QPointer<QQuickItem> kept = first;

        state->setRouteStack({MacRoute::home(), MacRoute::category("/movie", "电影")});
        QCOMPARE(slotScreen(MacRouteKind::Category), first);
        QCOMPARE(model->channelPath(), QStringLiteral("/movie"));
        QCOMPARE(model->channelTitle(), QStringLiteral("电影"));

        state->openSearch();
        QTRY_VERIFY(kept.isNull());
        QVERIFY(slotScreen(MacRouteKind::Search));
    }

    void detailTargetReachesTheScreen()
    {
        FilmCard a;
        a.id = 11;
        a.title = QStringLiteral("甲");
        FilmCard b;
        b.id = 12;
        b.title = QStringLiteral("乙");
        state->openDetail(a);
        QQuickItem *screen = nullptr;
        QTRY_VERIFY((screen = slotScreen(MacRouteKind::Detail)) != nullptr);
        auto *model = screen->property("model").value<DetailView *>();
        QVERIFY(model);
        QCOMPARE(model->target(), DetailTarget::film(a));
        state->openDetail(b);
        QCOMPARE(slotScreen(MacRouteKind::Detail), screen);
        QCOMPARE(model->target(), DetailTarget::film(b));
    }

    // Each time a route becomes current its screen's model hears it, after the route is bound:
    // on a new screen, and on a kept one for the next route of the same case.
    void becameCurrentAfterTheRouteIsBound()
    {
        FilmCard a;
        a.id = 21;
        FilmCard b;
        b.id = 22;
        auto *slot = find(QStringLiteral("screenSlot%1").arg(int(MacRouteKind::Detail)));
        QVERIFY(slot);
        // Listens to every detail screen's model from the moment the slot holds the screen.
        QList<DetailTarget> heard;
        QList<QPointer<DetailView>> models;
        ScreenWatch watch(slot, [&](QQuickItem *screen) {
            auto *model = screen ? screen->property("model").value<DetailView *>() : nullptr;
            if (!model || models.contains(model))
                return;
            models << model;
            connect(model, &ScreenModel::enteredCurrent, model, [&heard, model] { heard << model->target(); });
        });
        state->openDetail(a);
        QCOMPARE(heard, QList<DetailTarget>{DetailTarget::film(a)});
        state->openDetail(b); // detail -> detail: the same screen, the new target already bound
        QCOMPARE(models.size(), 1);
        QCOMPARE(heard, (QList<DetailTarget>{DetailTarget::film(a), DetailTarget::film(b)}));
        state->openSearch();
        state->pop(); // a new screen for the route that is current again
        QCOMPARE(models.size(), 2);
        QCOMPARE(heard.size(), 3);
        QCOMPARE(heard.last(), DetailTarget::film(b));

        // A stack change that leaves the current route as it is tells nobody.
        state->setRouteStack({MacRoute::home(), MacRoute::detail(DetailTarget::film(b))});
        QCOMPARE(heard.size(), 3);
    }

    // The toast shows its text at the bottom and lets a click on it reach what lies under it.
    void toastTakesNoClicks()
    {
        state->openDetail(FilmCard{});
        state->showToast(QStringLiteral("提示文字"));
        auto *toast = find("toastText");
        QVERIFY(toast);
        QTRY_VERIFY(toast->isVisible());
        QCOMPARE(toast->property("text").toString(), QStringLiteral("提示文字"));
        const QPointF centre = toast->mapToScene(QPointF(toast->width() / 2, toast->height() / 2));
        QVERIFY(centre.y() > window->height() - 80);

        // Something clickable on the screen layer, under the whole window (so under the toast).
        auto *screens = find("screens");
        QVERIFY(screens);
        QQmlComponent component(qmlEngine(screens));
        component.setData("import QtQuick\nMouseArea { property int clicks: 0; onClicked: clicks++ }", QUrl());
        std::unique_ptr<QQuickItem> under(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(under, qPrintable(component.errorString()));
        under->setParentItem(screens);
        under->setSize(screens->size());
        under->setZ(1000); // above every screen, still below the toast layer
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCOMPARE(under->property("clicks").toInt(), 1);
        under.reset();
        state->clearToast();
    }

    // A write the settings file cannot take shows its reason in the toast line, on any route.
    void failedWriteShowsInTheToast()
    {
        state->openSearch();
        LocalStore *store = state->client()->store();
        const QStringList before = store->searchHistory();
        {
            quorlin::test::FolderReplacedByFile gone(QFileInfo(store->settingsFile()).absolutePath());
            QVERIFY(gone.apply());
            store->addSearchHistory(QStringLiteral("存不下的词"));
        }
        auto *toast = find("toastText");
        QVERIFY(toast);
        QTRY_VERIFY(toast->isVisible());
        QCOMPARE(toast->property("text").toString(), QStringLiteral("无法保存到本机：设置文件无法写入"));
        QCOMPARE(store->searchHistory(), before);
        const QString dir = QStringLiteral(QUORLIN_TEST_TMP) + "/rootview-shots";
        QDir().mkpath(dir);
        QVERIFY(window->grabWindow().save(dir + "/write-failed.png"));
        state->clearToast();
    }

    void screenshot()
    {
        state->setRouteStack({MacRoute::home()});
        QTest::qWait(200);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        const QString dir = QStringLiteral(QUORLIN_TEST_TMP) + "/rootview";
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + "/home.png"));
    }
};

QUORLIN_GUI_TEST_MAIN(TestRootView)
#include "tst_rootview.moc"
