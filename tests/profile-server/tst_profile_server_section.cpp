#include "AppState.h"
#include "LocalStore.h"
#include "ProfileServerFormat.h"
#include "ProfileServerSection.h"
#include "ProfileServerTestSupport.h"
#include "TestHttpServer.h"
#include "TestStore.h"
#include "UrlRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using quorlin::test::Reply;
using quorlin::test::TestClient;
using quorlin::test::TestHttpServer;
namespace profile = quorlin::profile;

namespace {

const QByteArray versionPath = "/api/tv/app/version";

// A version answer in the envelope; `fields` go over a newer enabled offer for this platform.
QByteArray versionAnswer(const QJsonObject &fields)
{
    QJsonObject data{{"platform", "linux"},
                     {"enabled", true},
                     {"version_code", profile::currentBuildNumber() + 1},
                     {"version_name", "1.0.2"},
                     {"download_url", "/downloads/Quorlin-1.0.2-linux.tar.gz"},
                     {"changelog", ""}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        data.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

QString upToDate()
{
    return profile::upToDateHint(profile::currentVersionName(), profile::currentBuildNumber());
}

QString newer(qint64 code, const QString &notes = QString())
{
    QString hint = QStringLiteral("发现新版本 v1.0.2 (Build %1)").arg(code);
    if (!notes.isEmpty())
        hint += QString::fromUtf8(" \u00B7 ") + notes;
    return hint;
}

} // namespace

// The card's model over the real state and client against a server on 127.0.0.1: every kind
// of version answer, the guard against a second check, the server switch and its presets.
class TestProfileServerSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<UrlOpenRecorder> browser;

    static bool checkEnds(const ProfileServerSection &s)
    {
        return QTest::qWaitFor([&] { return !s.checkingUpdate(); }, 10000);
    }

private slots:
    void initTestCase() { browser = std::make_unique<UrlOpenRecorder>(); }
    void cleanupTestCase() { browser.reset(); }
    void init() { browser->opened.clear(); }

    // One check per answer: the result line, whether a download shows, and what it opens.
    void updateAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("opens"); // a path on the server, a whole address, or "" for no button

        const qint64 next = profile::currentBuildNumber() + 1;
        const QString package = QStringLiteral("/downloads/Quorlin-1.0.2-linux.tar.gz");
        QTest::newRow("newer with changelog")
            << versionAnswer({{"changelog", "修复若干问题"}}) << 200 << newer(next, "修复若干问题") << package;
        QTest::newRow("newer without changelog") << versionAnswer({}) << 200 << newer(next) << package;
        QTest::newRow("newer, package link only")
            << versionAnswer({{"download_url", ""}, {"apk_url", "https://cdn.example/q.tar.gz"}}) << 200
            << newer(next) << "https://cdn.example/q.tar.gz";
        QTest::newRow("newer, no version name")
            << versionAnswer({{"version_name", ""}}) << 200
            << QStringLiteral("发现新版本 v (Build %1)").arg(next) << package;
        QTest::newRow("platform in capitals") << versionAnswer({{"platform", "Linux"}}) << 200 << newer(next) << package;
        QTest::newRow("platform not named") << versionAnswer({{"platform", ""}}) << 200 << newer(next) << package;
        QTest::newRow("platform with a space") << versionAnswer({{"platform", " linux"}}) << 200 << upToDate() << "";
        QTest::newRow("another platform") << versionAnswer({{"platform", "mac"}}) << 200 << upToDate() << "";
        QTest::newRow("same build")
            << versionAnswer({{"version_code", profile::currentBuildNumber()}}) << 200 << upToDate() << "";
        QTest::newRow("disabled") << versionAnswer({{"enabled", false}}) << 200 << upToDate() << "";
        QTest::newRow("no link") << versionAnswer({{"download_url", ""}, {"apk_url", ""}}) << 200 << upToDate() << "";
        // A link with another scheme reads as a path on the server: what opens is that server
        // address, never a local file.
        QTest::newRow("file link") << versionAnswer({{"download_url", "file:///etc/passwd"}}) << 200 << newer(next)
                                   << "/file:///etc/passwd";
        QTest::newRow("link that is no address")
            << versionAnswer({{"download_url", "http://dl exa.mple/q"}}) << 200 << newer(next) << "";
        QTest::newRow("no version for the platform")
            << QByteArray(R"({"code":404,"msg":"没有该平台的版本"})") << 404
            << QStringLiteral("检查更新失败：没有该平台的版本") << "";
        QTest::newRow("server error") << QByteArray("<html>oops</html>") << 500
                                      << QStringLiteral("检查更新失败：HTTP 500") << "";
        QTest::newRow("answer that is no JSON") << QByteArray("not json") << 200
                                                << QStringLiteral("检查更新失败：响应数据格式异常") << "";
    }
    void updateAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, hint);
        QFETCH(QString, opens);

        TestHttpServer server;
        server.route("GET", versionPath, Reply::json(body, status));
        TestClient t(server, "profile_server_answers");
        AppState state(t.client.get());
        ProfileServerSection section(&state);
        QVERIFY(!section.showsResult());

        section.requestUpdateCheck();
        QVERIFY(section.checkingUpdate());
        QCOMPARE(section.updateHint(), profile::checkingHint());
        QVERIFY(checkEnds(section));

        const auto requests = server.requests("GET", versionPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue("platform"), QStringLiteral("linux"));
        QCOMPARE(section.updateHint(), hint);
        QVERIFY(section.showsResult());
        QCOMPARE(section.checkButtonTitle(), QStringLiteral("检查更新"));

        const QString expected = opens.startsWith(QLatin1Char('/')) ? server.baseUrl() + opens : opens;
        QCOMPARE(section.showsDownload(), !expected.isEmpty());
        section.openDownload();
        if (expected.isEmpty()) {
            QVERIFY(browser->opened.isEmpty());
        } else {
            QCOMPARE(section.downloadTitle(), QStringLiteral("下载 v") + section.latestUpdate()->versionName);
            QCOMPARE(browser->opened, QList<QUrl>{QUrl(expected)});
        }
        // Only a newer version is kept (with or without a button to open it).
        QCOMPARE(section.hasLatestUpdate(), hint.startsWith(QStringLiteral("发现新版本")));
    }

    // A second click while the check runs sends nothing; a new check clears the last result
    // until its own answer arrives, and a failed check can be started again at once.
    void oneCheckAtATime()
    {
        TestHttpServer server;
        server.enqueue("GET", versionPath, Reply::json(versionAnswer({})));
        server.enqueue("GET", versionPath, Reply::json(versionAnswer({})).held("second"));
        server.enqueue("GET", versionPath, Reply::withStatus(503));
        TestClient t(server, "profile_server_guard");
        AppState state(t.client.get());
        ProfileServerSection section(&state);

        section.requestUpdateCheck();
        QVERIFY(checkEnds(section));
        QVERIFY(section.showsDownload());

        section.requestUpdateCheck();
        QVERIFY(server.waitForHeld("second"));
        section.requestUpdateCheck(); // lands while "检查中…" shows
        QCOMPARE(section.checkButtonTitle(), QStringLiteral("检查中…"));
        QCOMPARE(section.updateHint(), profile::checkingHint());
        QVERIFY(!section.hasLatestUpdate());
        QVERIFY(!section.showsDownload());
        QTest::qWait(200);
        QCOMPARE(server.requests("GET", versionPath).size(), 2);
        server.release("second");
        QVERIFY(checkEnds(section));
        QVERIFY(section.showsDownload());

        section.requestUpdateCheck();
        QVERIFY(checkEnds(section));
        QCOMPARE(section.updateHint(), QStringLiteral("检查更新失败：HTTP 503"));
        QVERIFY(!section.showsDownload());
        section.requestUpdateCheck();
        QVERIFY(checkEnds(section));
        QCOMPARE(server.requests("GET", versionPath).size(), 4);
    }

    // The section may go while its check waits for the server; the late answer is dropped.
    void sectionGoneBeforeTheAnswer()
    {
        TestHttpServer server;
        server.route("GET", versionPath, Reply::json(versionAnswer({})).held("late"));
        TestClient t(server, "profile_server_gone");
        AppState state(t.client.get());
        auto section = std::make_unique<ProfileServerSection>(&state);
        section->requestUpdateCheck();
        QVERIFY(server.waitForHeld("late"));
        section.reset();
        server.release("late");
        QTest::qWait(300);
        QVERIFY(browser->opened.isEmpty());
    }

    // Save and the presets switch the server with the field's text as it is; the field keeps
    // that text, and takes the stored address only when the screen is shown again.
    void serverSwitch_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed without scheme, trailing slashes")
            << "save" << "127.0.0.1:9/api//" << "127.0.0.1:9/api//" << "https://127.0.0.1:9/api";
        QTest::newRow("typed with scheme") << "save" << "http://10.0.0.7:2026" << "http://10.0.0.7:2026"
                                           << "http://10.0.0.7:2026";
        QTest::newRow("only spaces") << "save" << "   " << "   " << quorlin::url::defaultServerURL();
        QTest::newRow("local preset") << "local" << "typed away" << "http://127.0.0.1:2026"
                                      << "http://127.0.0.1:2026";
        QTest::newRow("default preset") << "default" << "typed away" << quorlin::url::defaultServerURL()
                                        << quorlin::url::defaultServerURL();
    }
    void serverSwitch()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, stored);

        TestHttpServer server;
        TestClient t(server, "profile_server_switch");
        // The switch reloads the feed from the new address: let nothing wait long for it.
        t.client->setTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500),
                               std::chrono::milliseconds(1500)});
        AppState state(t.client.get());
        ProfileServerSection section(&state);
        QCOMPARE(section.serverInput(), server.baseUrl());

        section.setServerInput(typed);
        if (action == "save")
            section.save();
        else if (action == "local")
            section.useLocalDebugServer();
        else
            section.useDefaultServer();

        QCOMPARE(section.serverInput(), field);
        QCOMPARE(state.serverURL(), stored);
        QCOMPARE(t.store->serverURL(), stored);
        QCOMPARE(state.toastText(), QStringLiteral("已切换服务器至 ") + stored);

        section.becameCurrent();
        QCOMPARE(section.serverInput(), stored);
    }
};

QTEST_MAIN(TestProfileServerSection)
#include "tst_profile_server_section.moc"
