/*
 * Clicks and types its way through the application window while two local content servers record
 * what they are asked, so each step is checked both on screen and on the wire. One application
 * serves all the tests, and they depend on their order: the first opens the server tab, the second
 * works in that tab and moves the client to the other server, and the third switches again with
 * the preset button. Addresses handed to the desktop end up in the recorder instead of a browser.
 */
#include "AppState.h"
#include "E2eSupport.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "ProfileServerFormat.h"
#include "ProfileServerTestSupport.h"
#include "QuickTestSupport.h"
#include "QuorlinMacApp.h"
#include "../app/ShellTestApp.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using quorlin::e2e::ContentServer;
using quorlin::e2e::testDir;
using quorlin::e2e::waitUntil;
using namespace quorlin::test;
namespace profile = quorlin::profile;

// The whole application window against the local content server: the profile screen's
// server and version tab finds the newer client for this platform and opens its download,
// reports a server without a version for this platform, and switches servers.
class TestE2eProfileServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ContentServer> offering;   // offers a version for this platform
    std::unique_ptr<ContentServer> elsewhere;  // offers a version for another platform only
    // Declared after both servers, so it is also destroyed before them if cleanupTestCase() has
    // not run.
    std::unique_ptr<QuorlinMacApp> app;
    // Window and state are borrowed from the application and are invalid once it is reset.
    QQuickWindow *window = nullptr;
    AppState *state = nullptr;
    UrlOpenRecorder browser;

    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    QString labelOf(QQuickItem *button) const
    {
        // The button must exist and contain a label, as the result of the lookup is used directly.
        return findItem(button, QStringLiteral("label"))->property("text").toString();
    }
    bool clickShown(const QString &name)
    {
        QQuickItem *i = item(name);
        // The item is looked up again on each try, since it may not exist until an earlier click
        // has taken effect. After ten seconds the result is false and nothing is clicked.
        if (!waitUntil([&] { return (i = item(name)) && shown(i); }, 10000))
            return false;
        quorlin::test::click(window, i);
        return true;
    }

private slots:
    void initTestCase()
    {
        // One above the client's own build, so the offer is newer whatever that build is: a client
        // at build 7 is offered build 8.
        const QString next = QString::number(profile::currentBuildNumber() + 1);
        offering = std::make_unique<ContentServer>(testDir("profile-server-offering"));
        QVERIFY2(offering->start({"--no-media", "--version-platform", "linux", "--version-code", next}),
                 qPrintable(offering->errorString()));
        elsewhere = std::make_unique<ContentServer>(testDir("profile-server-elsewhere"));
        // Carries the same newer build number as the first server, so only the platform can
        // explain why no update is found here.
        QVERIFY2(elsewhere->start({"--no-media", "--version-code", next}), qPrintable(elsewhere->errorString()));

        app = shell_test::makeApp(QStringLiteral("e2e_profile_server"), offering->baseUrl());
        QVERIFY(app->open());
        window = app->window();
        state = app->appState();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Clicks have to wait until the splash is gone and the home data has loaded.
        QVERIFY(waitUntil([this] { return !state->showSplash() && !state->homeLoading(); }, 20000));
    }
    void cleanupTestCase()
    {
        // The client stops before the servers it talks to.
        app.reset();
        offering.reset();
        elsewhere.reset();
    }

    void newerVersionAndDownload()
    {
        QVERIFY(clickShown("memberButton"));
        QVERIFY(clickShown("serverTab"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("serverCard")), 5000);
        auto *field = findItem(item("serverField"), QStringLiteral("fieldInput"));
        QCOMPARE(field->property("text").toString(), offering->baseUrl());
        QCOMPARE(item("clientName")->property("text").toString(), QStringLiteral("澜映 Linux 客户端"));

        QVERIFY(clickShown("checkUpdateButton"));
        QVERIFY(waitUntil([this] { return shown(item("downloadButton")); }, 15000));
        const QString hint = item("updateHint")->property("text").toString();
        QCOMPARE(hint, QStringLiteral("发现新版本 v1.0.2 (Build %1) · 播放器支持画中画；修复若干问题。")
                           .arg(profile::currentBuildNumber() + 1));
        QCOMPARE(labelOf(item("downloadButton")), QStringLiteral("下载 v1.0.2"));
        const auto asked = offering->requestsTo("/api/tv/app/version");
        // Exactly one request: opening the tab asks nothing by itself, and one click asks once.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value("target").toString(), QStringLiteral("/api/tv/app/version?platform=linux"));
        QTest::qWait(400);
        saveArtefact(window, QStringLiteral("profile-server-e2e"));

        QVERIFY(clickShown("downloadButton"));
        const QUrl package(offering->baseUrl() + "/downloads/Quorlin-1.0.2-linux.tar.gz");
        // Comparing the whole list also shows that no other address was opened before this one.
        QCOMPARE(browser.opened, QList<QUrl>{package});
        // What the browser would fetch is there.
        QNetworkAccessManager nam;
        // The reply is a child of nam, so it is freed with it even when a check below returns
        // early.
        QNetworkReply *reply = nam.get(QNetworkRequest(package));
        QVERIFY(waitUntil([reply] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("Quorlin-1.0.2-linux.tar.gz"));
        reply->deleteLater();
    }

    // Saving another server's address switches to it; that server has no version for this
    // platform, which the check reports as a failure, not as "up to date".
    void serverWithoutThisPlatform()
    {
        auto *field = findItem(item("serverField"), QStringLiteral("fieldInput"));
        quorlin::test::click(window, field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Emptied first, or the typed characters would be added to the address already in the
        // field.
        field->setProperty("text", QString());
        // The trailing slash is there on purpose: the stored address must come out without it,
        // while the field keeps the text as typed.
        const QString typed = elsewhere->baseUrl() + QStringLiteral("/");
        typeText(window, typed);
        QVERIFY(clickShown("saveServerButton"));
        QCOMPARE(state->serverURL(), elsewhere->baseUrl());
        QCOMPARE(field->property("text").toString(), typed);
        // Switching has to load the home data from the new server, not just store its address.
        QVERIFY(elsewhere->waitForRequest("/api/tv/home", 10000));

        QVERIFY(clickShown("checkUpdateButton"));
        QVERIFY(waitUntil([this] { return labelOf(item("checkUpdateButton")) == QStringLiteral("检查更新"); }, 15000));
        QCOMPARE(item("updateHint")->property("text").toString(), QStringLiteral("检查更新失败：没有该平台的版本"));
        // The first test left this button showing, so its absence proves that the previous
        // server's offer was dropped.
        QVERIFY(!shown(item("downloadButton")));
        QCOMPARE(elsewhere->requestsTo("/api/tv/app/version").size(), 1);
    }

    void localDebugPreset()
    {
        QVERIFY(clickShown("localServerButton"));
        auto *field = findItem(item("serverField"), QStringLiteral("fieldInput"));
        // The preset fills the field and switches the client in one click, without the save
        // button. Only the field, the state and the toast are checked, so nothing has to answer at
        // that address.
        QCOMPARE(field->property("text").toString(), QStringLiteral("http://127.0.0.1:2026"));
        QCOMPARE(state->serverURL(), QStringLiteral("http://127.0.0.1:2026"));
        QVERIFY(shown(item("toast")));
        QCOMPARE(item("toastText")->property("text").toString(), QStringLiteral("已切换服务器至 http://127.0.0.1:2026"));
        saveArtefact(window, QStringLiteral("profile-server-e2e-local"));
    }
};

QUORLIN_GUI_TEST_MAIN(TestE2eProfileServer)
#include "tst_e2e_profile_server.moc"
