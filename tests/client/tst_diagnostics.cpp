// The developer diagnostics (quorlin.http, quorlin.store, quorlin.player): silent until a rule
// turns them on, and then naming what failed without any secret or member data: failing
// requests carry a known token, password, e-mail, keyword, title and server text, and none of
// them may reach a line.
#include "ClientTestSupport.h"
#include "Diagnostics.h"
#include "MpvSession.h"
#include "TestStore.h"
#include "TokenStore.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

using namespace quorlin::test;

namespace {

// Each planted value is distinctive, so finding it in a captured line can only mean that it came
// through from the test's own input. The keyword and title mix Chinese characters with ASCII,
// which makes them look different once percent-encoded.
const QString token = QStringLiteral("tok-LEAK-7f3a");
const QString email = QStringLiteral("leak.me@example.com");
const QString password = QStringLiteral("pa55-LEAK-word");
const QString keyword = QStringLiteral("关键词LEAK");
const QString title = QStringLiteral("片名LEAK");
const QByteArray serverText = "SERVER-LEAK-TEXT 密码错误";

// Qt calls a message handler on whichever thread logs, so every access to capturedLines takes this
// mutex.
QMutex linesMutex;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

// Lines of the categories under test are kept as "category: message" and go no further. Everything
// else is passed on to the handler that was installed before, so ordinary test output still
// appears.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The context's category pointer may be null, and then an empty string stands in and the
    // message is forwarded.
    const QLatin1String category(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("quorlin."))) {
        QMutexLocker lock(&linesMutex);
        capturedLines << category + QStringLiteral(": ") + message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Returns a copy made under the lock, so callers can loop over it while other threads go on
// logging.
QStringList lines()
{
    QMutexLocker lock(&linesMutex);
    return capturedLines;
}

// Every line holding text, and what of the secrets any line holds.
QStringList leaks(const QStringList &secrets)
{
    // One entry is added per pair of line and secret, so a line holding two secrets is reported
    // twice. An empty list means that nothing leaked, and comparing with it prints the offending
    // lines on failure.
    QStringList found;
    for (const QString &line : lines()) {
        for (const QString &secret : secrets) {
            // Ignoring case also catches percent-encoding written with lower-case hex digits, such
            // as %e5 for %E5.
            if (line.contains(secret, Qt::CaseInsensitive))
                found << secret + QStringLiteral(" in \"") + line + QLatin1Char('"');
        }
    }
    return found;
}

bool anyLineHas(const QString &text)
{
    for (const QString &line : lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace

class TestDiagnostics : public QObject
{
    Q_OBJECT

    static QStringList secrets()
    {
        // The percent-encoded forms catch a keyword or title copied from a URL. The ASCII start of
        // the server text still matches if the rest was cut or decoded wrongly. The last three
        // entries forbid query strings altogether, whatever their values are.
        return {token,
                email,
                password,
                keyword,
                QString::fromUtf8(QUrl::toPercentEncoding(keyword)),
                title,
                QString::fromUtf8(QUrl::toPercentEncoding(title)),
                QString::fromUtf8(serverText),
                QStringLiteral("SERVER-LEAK"),
                QStringLiteral("q="),
                QStringLiteral("title="),
                QStringLiteral("?")};
    }

    // Failing calls of every kind: a refused login, an error status with a text body, an
    // envelope that refuses, a closed connection and an answer that is no JSON.
    static void driveFailingCalls(TestHttpServer &server, TestClient &t)
    {
        // The routes must be in place before the calls below. A failed QVERIFY in this helper
        // returns only from the helper, so the calling test is marked as failed but still runs its
        // own comparisons.
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(R"({"code":401,"msg":")" + serverText + R"("})", 401));
        server.route("GET", "/api/tv/search", Reply::text(serverText, 500));
        server.route("GET", "/api/tv/film", Reply::json(R"({"code":500,"msg":")" + serverText + R"("})"));
        server.route("GET", "/api/tv/channels", Reply::close());
        server.route("POST", "/api/tv/vod/parse", Reply::text(serverText));
        t.store->setAuthToken(token);

        // The order of these calls fixes the order of the expected lines in
        // failedRequestsNameMethodPathAndStatusOnly. Each call is waited for before the next
        // starts, so their lines cannot interleave.
        QVERIFY(!QCoro::waitFor(t.client->loginWithPassword(email, password)).ok());
        QVERIFY(!QCoro::waitFor(t.client->searchFilms(keyword, 1, 20)).ok());
        QVERIFY(!QCoro::waitFor(t.client->getFilmDetail(titleCard(0, QString(), title))).ok());
        QVERIFY(!QCoro::waitFor(t.client->getChannels()).ok());
        QVERIFY(!QCoro::waitFor(
                     t.client->parseVod(QStringLiteral("site"), QStringLiteral("http://a.test/v.m3u8?title=") + title))
                     .ok());
    }

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(capture); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init()
    {
        // Lines left by an earlier test would break the exact comparisons, so every test starts
        // with an empty list.
        QMutexLocker lock(&linesMutex);
        capturedLines.clear();
    }
    // Filter rules are global to the process. Resetting them after every test keeps the silent
    // test independent of the order in which tests run.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void silentUntilARuleTurnsThemOn()
    {
        for (const QLoggingCategory *category : {&quorlinHttp(), &quorlinStore(), &quorlinPlayer()}) {
            QVERIFY2(!category->isDebugEnabled() && !category->isInfoEnabled() && !category->isWarningEnabled(),
                     category->categoryName());
        }
        TestHttpServer server;
        TestClient t(server, QStringLiteral("diagnostics_silent"));
        driveFailingCalls(server, t);
        // The same calls produce five lines once a rule is set, so an empty list here shows that
        // the defaults hold them back.
        QCOMPARE(lines(), QStringList());
    }

    void failedRequestsNameMethodPathAndStatusOnly()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorlin.*=true"));
        TestHttpServer server;
        TestClient t(server, QStringLiteral("diagnostics_http"));
        driveFailingCalls(server, t);

        // The whole list is compared, so an extra, missing or reordered line fails too. The film
        // line says HTTP 200 although its body carries code 500, because the transport status is
        // what gets named. The closed connection has no status, so its transport error is named
        // instead.
        const QStringList expected = {
            QStringLiteral("quorlin.http: POST /api/tv/auth/login failed: HTTP 401, refused by the server"),
            QStringLiteral("quorlin.http: GET /api/tv/search failed: HTTP 500, refused by the server"),
            QStringLiteral("quorlin.http: GET /api/tv/film failed: HTTP 200, refused by the server"),
            QStringLiteral("quorlin.http: GET /api/tv/channels failed: transport RemoteHostClosedError"),
            QStringLiteral("quorlin.http: POST /api/tv/vod/parse failed: HTTP 200, answer is no JSON object"),
        };
        QCOMPARE(lines(), expected);
        QCOMPARE(leaks(secrets()), QStringList());
    }

    void secretStoreOperationsNameTheOperationOnly()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorlin.*=true"));
        const QString service = QStringLiteral("QuorlinTest-diagnostics");
        {
            // The writer goes out of scope before the reader is created under the same service and
            // key, so the reader has to fetch the token from the store and cannot share the
            // writer's state.
            TokenStore writer(service, QStringLiteral("auth_token"));
            writer.setJobTimeout(std::chrono::seconds(20));
            QCoro::waitFor(writer.store(token));
        }
        TokenStore reader(service, QStringLiteral("auth_token"));
        reader.setJobTimeout(std::chrono::seconds(20));
        QCoro::waitFor(reader.ready());
        // This last call has to yield the delete line checked below, and it also keeps the test
        // entry from staying behind. It follows ready() so that the read comes first.
        QCoro::waitFor(reader.store(QString()));

        // Only the start of each line is matched, since the text after the operation may vary with
        // the outcome. On failure, all captured lines are printed.
        QVERIFY2(anyLineHas(QStringLiteral("quorlin.store: secret store write")), qPrintable(lines().join('\n')));
        QVERIFY2(anyLineHas(QStringLiteral("quorlin.store: secret store read")), qPrintable(lines().join('\n')));
        QVERIFY2(anyLineHas(QStringLiteral("quorlin.store: secret store delete")), qPrintable(lines().join('\n')));
        QCOMPARE(leaks({token}), QStringList());
    }

    void mpvEventsAndErrorsLeaveTheAddressOut()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quorlin.*=true"));
        TestHttpServer server;
        server.route("GET", "/media/missing-LEAK.mp4", Reply::withStatus(404));
        MpvSession player(MpvSession::Output::Headless);
        // The spy has to exist before load() is called, or a failure signalled early would be
        // missed.
        QSignalSpy failed(&player, &MpvSession::failed);
        // The address carries a marker in both the file name and the query, so a line quoting
        // either part is caught.
        const QString address = server.baseUrl(QStringLiteral("/media/missing-LEAK.mp4?token=") + token);
        // A non-zero result only shows that the load was accepted. The 404 surfaces later through
        // the failed signal, and wait() runs the event loop for up to 30 seconds until it arrives.
        QVERIFY(player.load(address, 0) != 0);
        QVERIFY(failed.wait(30000));

        QVERIFY2(anyLineHas(QStringLiteral("quorlin.player: mpv event start-file")), qPrintable(lines().join('\n')));
        QVERIFY2(anyLineHas(QStringLiteral("quorlin.player: mpv could not play the file: ")),
                 qPrintable(lines().join('\n')));
        // The address is checked piece by piece, because a line could quote just the host or the
        // scheme. The scheme text also matches the category name quorlin.http, so this test must
        // capture no line from that category.
        QCOMPARE(leaks({token, QStringLiteral("missing-LEAK"), QStringLiteral("127.0.0.1"), QStringLiteral("http")}),
                 QStringList());
    }
};

int main(int argc, char **argv)
{
    // The categories' own defaults are under test: no rules from the environment.
    qunsetenv("QT_LOGGING_RULES");
    qunsetenv("QT_LOGGING_CONF");
    // Both variables are cleared before the application object exists, because Qt reads its
    // logging configuration during start-up and would already have applied them.
    QCoreApplication app(argc, argv);
    TestDiagnostics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diagnostics.moc"
