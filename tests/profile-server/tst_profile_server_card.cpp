/*
 * Drives the server and version card with synthetic clicks and keys in one real window, and checks
 * the outcome in three places: the QML items, the client's state and store, and the test server's
 * request log. The server, client, state, section and window are built once and shared by the test
 * slots, which Qt Test runs in declaration order. Each slot therefore starts from what the one
 * before left: the idle check needs a card nobody has touched, and the slot that really switches
 * the address comes last. A new slot has to fit into that order or put the state back.
 */
#include "AppState.h"
#include "GuiTest.h"
#include "LocalStore.h"
#include "ProfileServerFormat.h"
#include "ProfileServerSection.h"
#include "ProfileServerTestSupport.h"
#include "QuickTestSupport.h"
#include "TestHttpServer.h"
#include "TestStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace quorlin::test;
namespace profile = quorlin::profile;

// The server and version card alone in a real window, over the real state and client against
// a server on 127.0.0.1, driven by clicks and typing.
class TestProfileServerCard : public QObject
{
    Q_OBJECT

    TestHttpServer server;
    // Declared in dependency order: the state holds on to the client, the section to the state,
    // and the scene in the window to the engine and the section. Members are destroyed in reverse,
    // so keep the order when adding one.
    std::unique_ptr<TestClient> t;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ProfileServerSection> section;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Installed as the URL handler for the whole run. Its list is not cleared between slots, so
    // comparing it with a single address also proves that nothing was opened earlier.
    UrlOpenRecorder browser;

    // Searches again on each call, so no item pointer is kept between steps. The name must exist
    // in the scene, since textOf() and labelOf() use the result directly.
    QQuickItem *item(const char *name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    QString textOf(const char *name) const { return item(name)->property("text").toString(); }
    QString labelOf(const char *button) const
    {
        // The search starts at the button because several buttons have a child called "label";
        // from the window it could find another button's.
        return findItem(item(button), QStringLiteral("label"))->property("text").toString();
    }
    // The inner input carries the text and the focus, while "serverField" around it is what the
    // geometry checks measure.
    QQuickItem *fieldInput() const { return findItem(item("serverField"), QStringLiteral("fieldInput")); }
    // The qualified call is needed: inside the class this member hides the helper of the same
    // name.
    void click(const char *name) { quorlin::test::click(window.get(), item(name)); }


private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        // Routed before the client and state exist, so that even a request made during their
        // construction finds an answer.
        server.route("GET", "/api/tv/home", Reply::json(R"({"code":0,"data":{}})"));
        t = std::make_unique<TestClient>(server, "profile_server_card");
        state = std::make_unique<AppState>(t->client.get());
        section = std::make_unique<ProfileServerSection>(state.get());

        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Must be set before create(), which evaluates the card's "section: testSection" binding.
        engine->rootContext()->setContextProperty(QStringLiteral("testSection"), section.get());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Quorlin\n"
                          "Window { color: '#07090E'; width: 1000; height: 330; visible: true\n"
                          "  ProfileServerCard { x: 20; y: 20; width: 960; section: testSection }\n}\n",
                          QUrl(QStringLiteral("qrc:/test/CardScene.qml")));
        // The caller owns what create() returns. A failed creation, or a root that is not a
        // window, gives null here, and the next check prints the component's errors.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // An item has active focus only in an active window, and the typing tests wait for exactly
        // that.
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 5000);
    }
    void cleanupTestCase()
    {
        // Users go before what they use: the window's bindings need the engine and the section,
        // and the section needs the state.
        window.reset();
        engine.reset();
        section.reset();
        state.reset();
        t.reset();
    }

    // Before any check: the address as stored, the placeholder, the name and version, the
    // check button, and no result row.
    void idleCard()
    {
        QCOMPARE(textOf("heading"), QStringLiteral("CMS 服务端地址"));
        QCOMPARE(fieldInput()->property("text").toString(), server.baseUrl());
        QCOMPARE(fieldInput()->property("placeholderText").toString(), section->defaultServerURL());
        QCOMPARE(labelOf("saveServerButton"), QStringLiteral("保存并重连"));
        QCOMPARE(labelOf("defaultServerButton"), QStringLiteral("默认官网"));
        QCOMPARE(labelOf("localServerButton"), QStringLiteral("本机调试"));
        QCOMPARE(textOf("clientName"), QStringLiteral("澜映 Linux 客户端"));
        QCOMPARE(textOf("versionLine"), profile::versionLine(profile::currentVersionName(), profile::currentBuildNumber()));
        QCOMPARE(labelOf("checkUpdateButton"), QStringLiteral("检查更新"));
        QVERIFY(!shown(item("updateResultRow")));
        QVERIFY(item("serverField")->width() <= 420);
        saveArtefact(window.get(), QStringLiteral("profile-server-card-idle"));
    }

    // Two quick clicks start one check; the button and the result row show it running; the
    // answer brings the newer version, whose button opens its link in the browser.
    void checkByClicks()
    {
        // One above the running build, so the answer stays newer whatever build is tested. The
        // download link is relative and is expected to open resolved against the server's address.
        const QJsonObject data{{"platform", "linux"},
                               {"enabled", true},
                               {"version_code", profile::currentBuildNumber() + 1},
                               {"version_name", "1.0.2"},
                               {"download_url", "/downloads/Quorlin-1.0.2-linux.tar.gz"},
                               {"changelog", "播放器支持画中画；修复若干问题。"}};
        // The held answer keeps the check running until release(), so the busy state can be
        // examined without racing the reply.
        server.route("GET", "/api/tv/app/version",
                     Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson()).held("check"));
        click("checkUpdateButton");
        click("checkUpdateButton");
        QVERIFY(server.waitForHeld("check"));
        QTRY_COMPARE(labelOf("checkUpdateButton"), QStringLiteral("检查中…"));
        QVERIFY(shown(item("updateResultRow")));
        QCOMPARE(textOf("updateHint"), QStringLiteral("正在检查 Linux 最新版本…"));
        QVERIFY(!shown(item("downloadButton")));
        click("checkUpdateButton");
        // A request that must not come cannot be polled for, so a wrong second one gets 200 ms to
        // arrive before the count.
        QTest::qWait(200);
        QCOMPARE(server.requests("GET", "/api/tv/app/version").size(), 1);

        server.release("check");
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("downloadButton")), 10000);
        QCOMPARE(labelOf("checkUpdateButton"), QStringLiteral("检查更新"));
        QCOMPARE(textOf("updateHint"), QStringLiteral("发现新版本 v1.0.2 (Build %1) · 播放器支持画中画；修复若干问题。")
                                           .arg(profile::currentBuildNumber() + 1));
        QCOMPARE(labelOf("downloadButton"), QStringLiteral("下载 v1.0.2"));
        QTest::qWait(300); // let the row settle before the picture
        saveArtefact(window.get(), QStringLiteral("profile-server-card-newer"));

        click("downloadButton");
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(server.baseUrl("/downloads/Quorlin-1.0.2-linux.tar.gz"))});
        QCOMPARE(server.requests("GET", "/api/tv/app/version").size(), 1);
    }

    // An address that cannot work is refused under the field, and nothing is stored, switched
    // or asked; typing again clears the reason.
    void addressThatCannotWorkIsRefused()
    {
        auto *input = fieldInput();
        quorlin::test::click(window.get(), input);
        QTRY_VERIFY(input->hasActiveFocus());
        const int requestsBefore = server.requestCount();
        const QList<std::pair<QString, QString>> cases{
            {QStringLiteral("ftp://x"), QStringLiteral("仅支持 http:// 或 https:// 开头的服务器地址")},
            {QStringLiteral("http://"), QStringLiteral("服务器地址缺少主机名")},
        };
        for (const auto &[typed, reason] : cases) {
            // Without this the second address would be appended to the first, which a refusal
            // leaves in the field.
            input->setProperty("text", QString());
            typeText(window.get(), typed);
            QTRY_COMPARE(section->serverInput(), typed);
            QVERIFY(!shown(item("serverError")));
            click("saveServerButton");
            QTRY_VERIFY(shown(item("serverError")));
            QCOMPARE(textOf("serverError"), reason);
            QCOMPARE(state->serverURL(), server.baseUrl());
            QCOMPARE(t->store->serverURL(), server.baseUrl());
            QVERIFY(!state->hasToast());
            QCOMPARE(input->property("text").toString(), typed); // the typed text stays to be mended
            // Under the field, inside the card.
            QQuickItem *error = item("serverError");
            QQuickItem *field = item("serverField");
            // Scene coordinates make the two items comparable whatever their parents; the retry
            // allows the layout to settle.
            QTRY_VERIFY(error->mapToScene(QPointF(0, 0)).y() >= field->mapToScene(QPointF(0, field->height())).y());
            QCOMPARE(error->mapToScene(QPointF(0, 0)).x(), field->mapToScene(QPointF(0, 0)).x());
        }
        saveArtefact(window.get(), QStringLiteral("profile-server-card-refused"));
        typeText(window.get(), QStringLiteral("a"));
        QTRY_VERIFY(!shown(item("serverError")));
        QCOMPARE(server.requestCount(), requestsBefore);
    }

    // Typing and Return change nothing stored; the save button stores the typed address and
    // leaves the typed text; the presets fill the field and switch.
    void typeAndSave()
    {
        auto *input = fieldInput();
        quorlin::test::click(window.get(), input);
        QTRY_VERIFY(input->hasActiveFocus());
        input->setProperty("text", QString());
        const QString typed = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        typeText(window.get(), typed);
        QCOMPARE(section->serverInput(), typed);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_VERIFY(!input->hasActiveFocus());
        QCOMPARE(state->serverURL(), server.baseUrl());

        click("saveServerButton");
        const QString stored = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        QCOMPARE(state->serverURL(), stored);
        QCOMPARE(state->toastText(), QStringLiteral("已切换服务器至 ") + stored);
        QCOMPARE(input->property("text").toString(), typed);

        // Unlike the save button, a preset overwrites the field's text, and it switches at once
        // with no separate save.
        click("localServerButton");
        QCOMPARE(input->property("text").toString(), QStringLiteral("http://127.0.0.1:2026"));
        QCOMPARE(state->serverURL(), QStringLiteral("http://127.0.0.1:2026"));

        click("defaultServerButton");
        QCOMPARE(input->property("text").toString(), section->defaultServerURL());
        QCOMPARE(state->serverURL(), section->defaultServerURL());
        QCOMPARE(state->toastText(), QStringLiteral("已切换服务器至 ") + section->defaultServerURL());
    }
};

QUORLIN_GUI_TEST_MAIN(TestProfileServerCard)
#include "tst_profile_server_card.moc"
