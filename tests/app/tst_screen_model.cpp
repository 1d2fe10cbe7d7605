#include "AppState.h"
#include "QuorlinClient.h"
#include "ScreenModel.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QCoroTask>
#include <QtTest>

#include <memory>

using quorlin::test::Reply;
using quorlin::test::TestHttpServer;

namespace {

QByteArray feed(const char *siteName)
{
    return QByteArray(R"({"code":0,"data":{"site_name":")") + siteName
        + R"(","channels":[],"hero":[],"shelves":[]}})";
}

// What the model's flows did; kept outside the model, so it can be read after the model is gone.
struct Log {
    QStringList applied;
    int resumed = 0;
};

// A screen model whose flows load the feed of the server: "site" flows supersede each other,
// "once" flows stop only with the model or with endFlows().
class FeedModel : public ScreenModel
{
public:
    explicit FeedModel(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    QCoro::Task<> loadSite(QString tag)
    {
        const Flow flow = startFlow(m_generation);
        auto log = m_log; // the log outlives the model
        auto answer = co_await client()->getHome();
        ++log->resumed;
        if (!flow)
            co_return;
        m_log->applied << tag + QLatin1Char(':') + (answer.ok() ? answer->siteName : QStringLiteral("error"));
    }
    QCoro::Task<> loadOnce(QString tag)
    {
        const Flow flow = guard();
        auto log = m_log;
        auto answer = co_await client()->getHome();
        ++log->resumed;
        if (!flow)
            co_return;
        m_log->applied << tag;
    }
    void stop() { endFlows(); }

    QList<AppState *> attachedTo;
    int feedChanges = 0;
    int currentCalls = 0;

protected:
    void attach(AppState *state) override
    {
        attachedTo << state;
        if (state)
            connect(state, &AppState::homeDataChanged, this, [this] { ++feedChanges; });
    }
    void onBecameCurrent() override { ++currentCalls; }

private:
    std::shared_ptr<Log> m_log;
    quint64 m_generation = 0;
};

// A server whose feed answers after `delayMs`, a client and a shared state over it.
struct SlowFeed {
    TestHttpServer server;
    std::unique_ptr<quorlin::test::TestClient> client;
    std::unique_ptr<AppState> state;
    std::shared_ptr<Log> log = std::make_shared<Log>();

    SlowFeed(const QString &name, int delayMs)
    {
        server.route("GET", "/api/tv/home", Reply::json(feed("站")).delay(delayMs));
        client = std::make_unique<quorlin::test::TestClient>(server, name);
        state = std::make_unique<AppState>(client->client.get());
    }
};

// Marks the end of a task nobody awaits.
QCoro::Task<> finished(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

} // namespace

// The screen-model base: its inputs and hooks, and the flow guard against late answers.
class TestScreenModel : public QObject
{
    Q_OBJECT

    class ExposedState : public AppState
    {
    public:
        using AppState::AppState;
        using AppState::setHomeData;
    };

private slots:
    // Replacing the shared state drops the connections to the old one; the hooks see each
    // change, and the model reaches the state's client.
    void attachFollowsTheState()
    {
        TestHttpServer server;
        quorlin::test::TestClient a(server, "screenmodel-a"), b(server, "screenmodel-b");
        ExposedState first(a.client.get()), second(b.client.get());
        FeedModel model(std::make_shared<Log>());
        QCOMPARE(model.client(), nullptr);
        QSignalSpy changes(&model, &ScreenModel::appStateChanged);
        model.setAppState(&first);
        model.setAppState(&first); // the same: nothing
        QCOMPARE(model.client(), a.client.get());
        first.setHomeData(HomeData{});
        QCOMPARE(model.feedChanges, 1);
        model.setAppState(&second);
        first.setHomeData(HomeData{});
        QCOMPARE(model.feedChanges, 1); // the old state is no longer heard
        second.setHomeData(HomeData{});
        QCOMPARE(model.feedChanges, 2);
        model.setAppState(nullptr);
        QCOMPARE(model.attachedTo, (QList<AppState *>{&first, &second, nullptr}));
        QCOMPARE(changes.size(), 3);

        QSignalSpy entered(&model, &ScreenModel::enteredCurrent);
        model.becameCurrent();
        model.becameCurrent();
        QCOMPARE(model.currentCalls, 2);
        QCOMPARE(entered.size(), 2);
    }

    // The flow started last decides; an older answer that comes later is dropped.
    void aNewerFlowSupersedesAnOlderOne()
    {
        SlowFeed rig(QStringLiteral("screenmodel-supersede"), 300);
        auto log = rig.log;
        FeedModel model(log);
        model.setAppState(rig.state.get());
        bool firstDone = false, secondDone = false;
        finished(model.loadSite("first"), &firstDone);
        QTest::qWait(50);
        finished(model.loadSite("second"), &secondDone);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, 10000);
        QCOMPARE(log->resumed, 2);
        QCOMPARE(log->applied, QStringList{"second:站"});
    }

    // A model deleted while its flows wait: they resume and touch nothing. endFlows() stops
    // the running flows of a live model; flows started after it run as usual.
    void flowsEndWithTheModelAndWithEndFlows()
    {
        SlowFeed rig(QStringLiteral("screenmodel-end"), 200);
        auto log = rig.log;
        auto doomed = std::make_unique<FeedModel>(log);
        doomed->setAppState(rig.state.get());
        bool siteDone = false, onceDone = false;
        finished(doomed->loadSite("site"), &siteDone);
        finished(doomed->loadOnce("once"), &onceDone);
        doomed.reset();
        QTRY_VERIFY_WITH_TIMEOUT(siteDone && onceDone, 10000);
        QCOMPARE(log->resumed, 2);
        QVERIFY(log->applied.isEmpty());

        FeedModel model(log);
        model.setAppState(rig.state.get());
        bool stoppedDone = false, laterDone = false;
        finished(model.loadOnce("stopped"), &stoppedDone);
        model.stop();
        finished(model.loadOnce("later"), &laterDone);
        QTRY_VERIFY_WITH_TIMEOUT(stoppedDone && laterDone, 10000);
        QCOMPARE(log->applied, QStringList{"later"});
    }
};

QTEST_GUILESS_MAIN(TestScreenModel)
#include "tst_screen_model.moc"
