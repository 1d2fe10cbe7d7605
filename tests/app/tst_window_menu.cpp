#include "AppState.h"
#include "GuiTest.h"
#include "MacRouteKind.h"
#include "QuorlinMacApp.h"
#include "QuickTestSupport.h"
#include "ShellTestApp.h"
#include "TestHttpServer.h"
#include "WindowMenu.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QtTest>

using quorlin::test::findItem;

// The window's own menu bar in the whole application's window: Alt (tapped) or F10 shows it
// over the top of the window with the menu "澜映" and its three commands; each entry runs its
// command; Esc, a click elsewhere and a second Alt close it; Alt used as a modifier, or while a
// text field composes input-method text, opens nothing.
class TestWindowMenu : public QObject
{
    Q_OBJECT

    quorlin::test::TestHttpServer server;
    std::unique_ptr<QuorlinMacApp> app;
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;

    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    QQuickItem *bar() const { return find(QStringLiteral("windowMenuBar")); }
    WindowMenu *menu() const { return bar()->property("menu").value<WindowMenu *>(); }
    bool menuShown() const { return bar()->isVisible() && menu()->isOpen(); }
    QQuickItem *entry(int i) const { return find(QStringLiteral("windowMenuItem%1").arg(i)); }

    void tapAlt()
    {
        QTest::keyPress(window, Qt::Key_Alt);
        QTest::keyRelease(window, Qt::Key_Alt);
    }
    void click(QQuickItem *item) { quorlin::test::click(window, item); }
    // The three entries as shown: title, shortcut text, enabled.
    struct Shown
    {
        QString title, shortcut;
        bool enabled;
    };
    Shown shownEntry(int i) const
    {
        QQuickItem *e = entry(i);
        return {findItem(e, "title")->property("text").toString(),
                findItem(e, "shortcut")->property("text").toString(), e->property("enabled_").toBool()};
    }
    QQuickItem *searchInput() const
    {
        QQuickItem *field = find(QStringLiteral("searchField"));
        return field ? findItem(field, QStringLiteral("fieldInput")) : nullptr;
    }

private slots:
    void initTestCase()
    {
        server.route("GET", "/api/tv/home",
                     quorlin::test::Reply::json("{\"code\":0,\"data\":{\"site_name\":\"测试站\"}}"));
        app = shell_test::makeApp(QStringLiteral("windowmenu"), server.baseUrl());
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        QVERIFY(window && state);
        window->requestActivate(); // no window manager here: give the window the focus
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
        QVERIFY(shell_test::waitForViews(window));
        QTRY_VERIFY_WITH_TIMEOUT(!state->showSplash(), 10000);
        QVERIFY(bar());
    }
    void cleanupTestCase() { app.reset(); }
    void init()
    {
        // The pointer away from where the menu opens (it highlights the entry it rests on).
        QTest::mouseMove(window, QPoint(window->width() - 10, window->height() - 10));
        menu()->close();
        state->setRouteStack({MacRoute::home()});
        QTRY_VERIFY(!bar()->isVisible());
    }

    void opensOnAltWithTheThreeCommands_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("home") << false;
        QTest::newRow("a pushed screen") << true;
    }
    void opensOnAltWithTheThreeCommands()
    {
        QFETCH(bool, pushed);
        if (pushed)
            state->openDetail(FilmCard{});
        tapAlt();
        QTRY_VERIFY(menuShown());
        // Over the top of the window, the screens' layout untouched.
        QQuickItem *strip = find(QStringLiteral("windowMenuStrip"));
        QCOMPARE(strip->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        QCOMPARE(strip->width(), qreal(window->width()));
        QQuickItem *content = find(QStringLiteral("rootContentView"));
        QCOMPARE(content->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        QCOMPARE(content->size(), QSizeF(window->size()));
        QCOMPARE(findItem(find("windowMenuTitle"), "title")->property("text").toString(), QStringLiteral("澜映"));

        const Shown search = shownEntry(0), reload = shownEntry(1), back = shownEntry(2);
        QCOMPARE(search.title, QStringLiteral("搜索影片"));
        QCOMPARE(search.shortcut, QStringLiteral("Ctrl+K"));
        QVERIFY(search.enabled);
        QCOMPARE(reload.title, QStringLiteral("刷新首页"));
        QCOMPARE(reload.shortcut, QStringLiteral("Ctrl+R"));
        QVERIFY(reload.enabled);
        QCOMPARE(back.title, QStringLiteral("返回上一页"));
        QCOMPARE(back.shortcut, QStringLiteral("Ctrl+["));
        QCOMPARE(back.enabled, pushed);
        QVERIFY(!entry(3));
        const QImage shot = window->grabWindow();
        const QString dir = QStringLiteral(QUORLIN_TEST_TMP) + "/windowmenu-shots";
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + (pushed ? "/menu-pushed.png" : "/menu-home.png")));

        // The enabled state follows the route stack while the menu is open.
        if (pushed)
            state->pop();
        else
            state->openDetail(FilmCard{});
        QTRY_COMPARE(shownEntry(2).enabled, !pushed);

    }

    void f10OpensAndCloses()
    {
        QTest::keyClick(window, Qt::Key_F10);
        QTRY_VERIFY(menuShown());
        QTest::keyClick(window, Qt::Key_F10);
        QTRY_VERIFY(!bar()->isVisible());
        QVERIFY(!menu()->isOpen());
    }

    // Each entry runs its command and closes the menu, by click or by keyboard.
    void eachEntryActs_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("search, clicked") << 0 << false;
        QTest::newRow("reload, clicked") << 1 << false;
        QTest::newRow("back, clicked") << 2 << false;
        QTest::newRow("search, keyboard") << 0 << true;
        QTest::newRow("reload, keyboard") << 1 << true;
        QTest::newRow("back, keyboard") << 2 << true;
    }
    void eachEntryActs()
    {
        QFETCH(int, index);
        QFETCH(bool, byKeyboard);
        state->openDetail(FilmCard{}); // somewhere to go back to
        const int homeLoads = server.requests("GET", "/api/tv/home").size();
        tapAlt();
        QTRY_VERIFY(menuShown());
        if (byKeyboard) {
            for (int i = 0; i <= index; ++i)
                QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(menu()->currentIndex(), index);
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            click(entry(index));
        }
        QTRY_VERIFY(!bar()->isVisible());
        switch (index) {
        case 0:
            QCOMPARE(state->routeStack().size(), 3);
            QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
            break;
        case 1:
            QVERIFY(server.waitForRequests("GET", "/api/tv/home", homeLoads + 1));
            QCOMPARE(state->routeStack().size(), 2);
            break;
        case 2:
            QCOMPARE(state->routeStack(), QList<MacRoute>{MacRoute::home()});
            break;
        }
    }

    // A disabled entry neither acts nor closes the menu, and the keyboard passes over it.
    void disabledBackDoesNothing()
    {
        tapAlt();
        QTRY_VERIFY(menuShown());
        click(entry(2));
        QVERIFY(menuShown());
        QCOMPARE(state->routeCount(), 1);
        QTest::keyClick(window, Qt::Key_Up); // from nothing, backwards: reload, not back
        QCOMPARE(menu()->currentIndex(), 1);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(menu()->currentIndex(), 0); // wraps past the disabled one
        menu()->trigger(2);
        QCOMPARE(state->routeCount(), 1);
    }

    void closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("a second Alt") << "alt";
        QTest::newRow("a click elsewhere") << "click";
    }
    void closes()
    {
        QFETCH(QString, how);
        tapAlt();
        QTRY_VERIFY(menuShown());
        if (how == "esc") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (how == "alt") {
            tapAlt();
        } else {
            const int routes = state->routeCount();
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(window->width() / 2, window->height() / 2));
            QCOMPARE(state->routeCount(), routes); // the click closed the menu and went no further
        }
        QTRY_VERIFY(!bar()->isVisible());
        QVERIFY(!menu()->isOpen());
    }

    // Alt with another key, a click or a wheel turn is a modifier, not a tap.
    void altAsAModifierOpensNothing_data()
    {
        QTest::addColumn<QString>("with");
        QTest::newRow("Alt+Tab") << "tab";
        QTest::newRow("Alt+click") << "click";
        QTest::newRow("Alt+wheel") << "wheel";
        QTest::newRow("Ctrl+Alt") << "ctrl";
        QTest::newRow("Alt+F") << "letter";
    }
    void altAsAModifierOpensNothing()
    {
        QFETCH(QString, with);
        const QPoint centre(window->width() / 2, window->height() / 2);
        if (with == "ctrl")
            QTest::keyPress(window, Qt::Key_Control);
        QTest::keyPress(window, Qt::Key_Alt, with == "ctrl" ? Qt::ControlModifier : Qt::NoModifier);
        if (with == "tab") {
            QTest::keyClick(window, Qt::Key_Tab, Qt::AltModifier);
        } else if (with == "click") {
            QTest::mouseClick(window, Qt::LeftButton, Qt::AltModifier, centre);
        } else if (with == "wheel") {
            quorlin::test::sendWheel(window, centre, QPoint(0, -120), Qt::AltModifier, {}, 1000);
        } else if (with == "letter") {
            QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        }
        QTest::keyRelease(window, Qt::Key_Alt, with == "ctrl" ? Qt::ControlModifier : Qt::NoModifier);
        if (with == "ctrl")
            QTest::keyRelease(window, Qt::Key_Control);
        // A plain tap right after opens it: the one before really was let through.
        QVERIFY(!menu()->isOpen());
        tapAlt();
        QTRY_VERIFY(menuShown());
    }

    // Another window taking the focus (Alt+Tab) closes the menu, and an Alt held while the
    // focus went away opens nothing when it comes back and is released.
    void losingTheFocusClosesAndDisarms()
    {
        QWindow other;
        other.resize(200, 200);
        other.show();
        auto focusOther = [&] {
            other.requestActivate();
            return QTest::qWaitFor([&] { return other.isActive() && !window->isActive(); }, 5000);
        };
        auto focusMain = [&] {
            window->requestActivate();
            return QTest::qWaitFor([&] { return window->isActive(); }, 5000);
        };

        tapAlt();
        QTRY_VERIFY(menuShown());
        QVERIFY(focusOther());
        QTRY_VERIFY(!menu()->isOpen());
        QVERIFY(focusMain());

        QTest::keyPress(window, Qt::Key_Alt);
        QVERIFY(focusOther());
        QVERIFY(focusMain());
        QTest::keyRelease(window, Qt::Key_Alt);
        QVERIFY(!menu()->isOpen());
        other.hide();
    }

    // A text field keeps its input-method composition: Alt then opens nothing. Otherwise the
    // menu takes the focus while open and gives it back, text intact, when it closes.
    void textFieldsKeepTheirInput()
    {
        state->openSearch();
        QQuickItem *input = nullptr;
        QTRY_VERIFY((input = searchInput()) && input->isVisible());
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());

        QInputMethodEvent composing(QStringLiteral("zhong"), {});
        QGuiApplication::sendEvent(input, &composing);
        QVERIFY(input->property("inputMethodComposing").toBool());
        tapAlt();
        QVERIFY(!menu()->isOpen());
        QVERIFY(input->hasActiveFocus());
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中"));
        QGuiApplication::sendEvent(input, &commit);
        QCOMPARE(input->property("text").toString(), QStringLiteral("中"));

        tapAlt();
        QTRY_VERIFY(menuShown());
        QVERIFY(!input->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A); // typed while open: the field gets nothing
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!bar()->isVisible());
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), QStringLiteral("中"));
        QTest::keyClick(window, Qt::Key_A);
        QCOMPARE(input->property("text").toString(), QStringLiteral("中a"));
    }

    // Over the player, whose keys act in the whole application, the open menu takes the keys
    // it uses: Esc closes the menu and leaves the player as it is, the arrows move the
    // highlight. Alt with a player key (Alt+Left seeks) is a modifier and opens nothing.
    void overThePlayerTheMenuTakesItsKeys()
    {
        state->openPlayer(PlaybackRequest{});
        QQuickItem *player = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((player = find(QStringLiteral("playerScreen"))), 10000);
        QObject *model = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((model = player->property("model").value<QObject *>())
                                     && model->property("keysInstalled").toBool(),
                                 10000);
        QTest::keyPress(window, Qt::Key_Alt);
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_Alt);
        QVERIFY(!menu()->isOpen());

        tapAlt();
        QTRY_VERIFY(menuShown());
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(menu()->currentIndex(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!bar()->isVisible());
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Player));
        QCOMPARE(state->routeCount(), 2);
        // Closed, the keys are the player's again: Esc leaves it.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(state->routeCount(), 1);
    }

    // The shortcuts still work, and close an open menu.
    void shortcutsCloseTheMenu()
    {
        tapAlt();
        QTRY_VERIFY(menuShown());
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(state->currentRouteKind(), int(MacRouteKind::Search));
        QTRY_VERIFY(!bar()->isVisible());
    }
};

QUORLIN_GUI_TEST_MAIN(TestWindowMenu)
#include "tst_window_menu.moc"
