// The detail screen in a real window over a real state and client, against a local server:
// a failed film detail shows the error view as the screen has it (the text in textMuted, 12
// above "重试", no symbol anywhere), and "重试" loads the title.
#include "AppState.h"
#include "GuiTest.h"
#include "MacRoute.h"
#include "ScreenModel.h"
#include "QuickTestSupport.h"
#include "QuorlinColors.h"
#include "ScreenWindow.h"
#include "StatusViewLook.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace quorlin::test;

// Runs one case in which a local server, a client, an AppState and the QML screen live together on
// the test's stack, so the screen meets a scripted failure first and a success after the click.
class TestDetailScreenStates : public QObject
{
    Q_OBJECT

private slots:
    void errorViewThenRetry()
    {
        TestHttpServer server;
        server.route("GET", "/api/tv/vod/sources", Reply::json(R"({"code":0,"data":{"sources":[]}})"));
        // The queued 404 is used up by the first request for film 42; the route set next answers
        // the retry.
        server.enqueue("GET", "/api/tv/film/42", Reply::json(R"({"code":404,"msg":"影片不存在"})", 404));
        server.route("GET", "/api/tv/film/42",
                     Reply::json(R"({"code":0,"data":{"film":{"id":42,"title":"长夜行舟","year":"2024"}}})"));
        TestClient client(server, "detail_screen_states");
        // AppState gets a raw pointer while the client keeps ownership, so the state is declared
        // after the client and destroyed before it.
        AppState state(client.client.get());
        const MacRoute route = MacRoute::detail(DetailTarget::film(42, QString(), QStringLiteral("长夜行舟")));
        state.setRouteStack({MacRoute::home(), route});
        auto view = showScreen(QStringLiteral("qrc:/Quorlin/screens/DetailView/DetailScreen.qml"), &state, route);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        root->property("model").value<ScreenModel *>()->becameCurrent();

        QQuickItem *error = nullptr;
        // The macro evaluates this expression repeatedly, so the lookup is redone until the item
        // exists; && keeps a null result away from shown().
        QTRY_VERIFY_WITH_TIMEOUT((error = findItem(root, "detailError")) && shown(error), 10000);
        // The expected text is the msg of the 404 body.
        QCOMPARE(findItem(error, "statusText")->property("text").toString(), QStringLiteral("影片不存在"));
        QCOMPARE(statusLook(error), (StatusLook{"", QColor(), QuorlinColors::textMuted(), 12, "重试", ""}));
        const QString dir = QStringLiteral(QUORLIN_BINARY_DIR "/test-artifacts");
        QDir().mkpath(dir);
        view->grabWindow().save(dir + "/detail-error.png");

        click(view.get(), findItem(error, "retryButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(error), 10000);
        // The route's target carries this same title, so the text alone could not prove that the
        // second answer arrived.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(root, "detailTitle")->property("text").toString(), QStringLiteral("长夜行舟"),
                                  10000);
    }
};

QUORLIN_GUI_TEST_MAIN(TestDetailScreenStates)
#include "tst_detail_screen_states.moc"
