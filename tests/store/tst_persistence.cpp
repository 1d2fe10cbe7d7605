// What the client keeps survives a killed process: address, member, token (in the secret
// store, never in the settings file), favourites, history and search terms. Runs against the
// real Secret Service of the suite's private D-Bus session; each test uses a service of its own.
#include "TestStore.h"
#include "TokenStore.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace quorlin::test;

namespace {

// The build has to define QUORLIN_HELPER as a string literal, the path of the program these tests
// start.
const QString helper = QStringLiteral(QUORLIN_HELPER);

// Reads the state in a process of its own, so nothing held in this process's memory can stand in
// for what was really stored. The helper answers with one JSON object. A run over 30 s or output
// that is not JSON gives an empty object, whose fields read as "" or false. jobTimeoutMs is handed
// to the helper and should stay below those 30 s.
QJsonObject runRead(const QString &file, const QString &service, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                    int jobTimeoutMs = 10000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(helper, {"read", file, service, QString::number(jobTimeoutMs)});
    if (!p.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
}

// Serves as preparation as well as tidying up: the secret store outlives a single test process, so
// a token from an earlier run may still be there.
void runClear(const QString &file, const QString &service)
{
    QProcess p;
    p.start(helper, {"clear", file, service});
    p.waitForFinished(30000);
}

// Leaves a token in the secret store as a previous run would have ("" deletes it).
void storeToken(const QString &service, const QString &token)
{
    // The writer lives only inside this function, so what a later process finds comes from the
    // secret store.
    TokenStore writer(service, "auth_token");
    QCoro::waitFor(writer.ready());
    // QVERIFY returns from the function it stands in. On failure the test is marked as failed, but
    // the caller continues after storeToken.
    QVERIFY(QCoro::waitFor(writer.store(token)));
}

// Wraps data in the answer form the test server's routes use, with code 0 beside it.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

// Most tests follow one pattern: plant a state with storeToken or a plain QSettings, let the
// helper run as a separate process, then judge its JSON answer and the file. The setting keys are
// spelled out here rather than taken from LocalStore, so renaming a key, which would orphan the
// values users have stored, makes these tests fail.
class PersistenceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, including the few tests that would manage
        // without the bus.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session with a secret store (run through scripts/test.sh)");
    }

    void survivesKill()
    {
        const QString dir = freshTestDir("persist_kill");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-kill";
        // The time in milliseconds makes the token new in each run, so one left in the secret
        // store by an earlier run cannot pass for it.
        const QString token = "tok-" + QString::number(QDateTime::currentMSecsSinceEpoch());
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", token}, {"member", QJsonObject{{"id", 1}, {"email", "m@example.org"}}}})));
        server.route("POST", "/api/tv/favorites/toggle", Reply::json(envelope(QJsonObject{{"favorited", true}})));
        // Echoes the posted items, so the answer brings no history of the server's own.
        server.route("POST", "/api/member/history/sync", [](const Request &r) {
            return Reply::json(envelope(QJsonObject{{"items", QJsonDocument::fromJson(r.body).object().value("items")}}));
        });

        QProcess writer;
        writer.start(helper, {"write", file, server.baseUrl(), service});
        QVERIFY(writer.waitForStarted(5000));
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        // The helper prints one line when it has finished writing. The line may arrive in pieces,
        // so the output is collected until a newline appears, the process ends or 30 s have
        // passed. In the last two cases the parse below yields no "ready" and the check prints
        // what did arrive.
        while (!out.contains('\n') && timer.elapsed() < 30000 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(200);
            out += writer.readAllStandardOutput();
        }
        const QJsonObject ready = QJsonDocument::fromJson(out.trimmed()).object();
        QVERIFY2(ready.value("ready").toBool(), out.constData());
        // The token must have reached the secret store; a token held in memory would be lost with
        // the kill.
        QVERIFY(ready.value("persistent").toBool());
        writer.kill(); // SIGKILL: no orderly shutdown
        QVERIFY(writer.waitForFinished(5000));
        // CrashExit shows that the signal ended the process and that it had not already left in an
        // orderly way, which would make the test meaningless.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QJsonObject back = runRead(file, service);
        QCOMPARE(back.value("server").toString(), server.baseUrl());
        QCOMPARE(back.value("token").toString(), token);
        QVERIFY(back.value("foundStored").toBool()); // from the secret store
        QCOMPARE(back.value("member").toString(), QString("m@example.org"));
        // Comparing arrays checks the order of the favourites as well as their presence.
        QCOMPARE(back.value("favorites").toArray(), QJsonArray({"收藏二", "收藏一"}));
        QCOMPARE(back.value("history").toArray().size(), 1);
        // A value with a fraction shows that progress is not rounded to whole numbers on the way
        // to the file and back.
        QCOMPARE(back.value("history").toArray()[0].toObject().value("progress").toDouble(), 321.5);
        QCOMPARE(back.value("search").toArray(), QJsonArray({"单个词"}));

        QFile settings(file);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray bytes = settings.readAll();
        // This positive check gives the next two their weight: an empty file would hold no token
        // either.
        QVERIFY(bytes.contains("quorlin.mac.server_url"));
        QVERIFY(!bytes.contains(token.toUtf8()));
        // The name is searched for without its prefix, which covers the old key
        // "quorlin.mac.auth_token" as well.
        QVERIFY(!bytes.contains("auth_token"));

        runClear(file, service);
        // After clearing, yet another process must find no token, so the deletion has reached the
        // stores and not just the helper's memory.
        QCOMPARE(runRead(file, service).value("token").toString(), QString());
    }

    void legacyTokenMovesAfterConfirmedWrite()
    {
        const QString dir = freshTestDir("persist_legacy");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-legacy";
        // The test needs an empty secret store; a token from an aborted run would be found first
        // and the old key would not be used.
        runClear(file, service);
        // The temporary QSettings is destroyed at the end of the statement and saves the value, so
        // the helper started next can read it.
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.auth_token", "legacy-token");

        const QJsonObject first = runRead(file, service);
        QCOMPARE(first.value("token").toString(), QString("legacy-token"));
        // The secret store had nothing when this run loaded, so the token came from the old key.
        QVERIFY(!first.value("foundStored").toBool());
        // The old key is gone by the end of the first run, which leaves the secret store as the
        // sole place the second run can get the token from.
        QVERIFY(!QSettings(file, QSettings::IniFormat).contains("quorlin.mac.auth_token"));
        // The first member refresh of that run caches the member.
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.member", R"({"id":1,"email":"m@example.org"})");
        // The member planted above matters here: a stored token without a member is treated as
        // left over from a logout and deleted at start.
        const QJsonObject second = runRead(file, service);
        QCOMPARE(second.value("token").toString(), QString("legacy-token"));
        QVERIFY(second.value("foundStored").toBool());
        runClear(file, service);
    }

    void missingSecretStore()
    {
        // A secret store that cannot be reached fails at once, long before the read's time-out:
        // a token found under the old key is used for this run and stays where it is.
        const QString dir = freshTestDir("persist_missing");
        const QString file = dir + "/Quorlin.conf";
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.auth_token", "legacy-token");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The path lies in this test's directory and nothing listens there, so connecting fails
        // instead of hanging.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus");
        QElapsedTimer timer;
        timer.start();
        // The helper may wait 20 s for the store while the check allows 10 s in total, so a pass
        // cannot be a time-out that was simply sat through.
        const QJsonObject back = runRead(file, "QuorlinTest-persist-missing", env, 20000);
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!back.value("timedOut").toBool());
        QVERIFY(!back.value("persistent").toBool());
        QCOMPARE(back.value("token").toString(), QString("legacy-token"));
        // The secret store confirmed no write, so the old key holds the only lasting copy and has
        // to stay.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("quorlin.mac.auth_token").toString(), QString("legacy-token"));
    }

    // Both rows must end with the same visible state; they differ in how the helper gets there, by
    // an immediate failure or by running into its time-out.
    void noTokenHidesTheCachedMember_data()
    {
        QTest::addColumn<bool>("silentStore");
        QTest::newRow("secret store refuses") << false;
        QTest::newRow("secret store never answers") << true;
    }

    void noTokenHidesTheCachedMember()
    {
        // Without a token for this run the shared state shows no member; the cached record stays.
        QFETCH(bool, silentStore);
        const QString dir = freshTestDir(silentStore ? "persist_nomember_silent" : "persist_nomember_refused");
        const QString file = dir + "/Quorlin.conf";
        const QString member = R"({"id":1,"email":"cached@example.org"})";
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.member", member);
        QLocalServer silent; // accepts the connection and never says a word
        // The same path serves both rows. Without the listener the connection fails at once; with
        // it the connection is made but no answer comes.
        const QString bus = dir + "/bus";
        if (silentStore)
            QVERIFY(silent.listen(bus));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
        // The helper runs while this thread keeps accepting for the silent store.
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        p.start(helper, {"read", file, "QuorlinTest-persist-nomember", "1500"});
        // qWaitFor runs this thread's event loop, which QLocalServer needs to accept connections.
        // runRead blocks in waitForFinished, so it is not used here.
        QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000));
        const qint64 elapsed = timer.elapsed();
        const QJsonObject back = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
        QCOMPARE(back.value("timedOut").toBool(), silentStore);
        // The helper was given 1500 ms. The bound of 1400 leaves some room for timer inaccuracy
        // and still proves that it waited for the answer rather than failing early.
        if (silentStore)
            QVERIFY2(elapsed >= 1400, qPrintable(QString::number(elapsed)));
        QCOMPARE(back.value("token").toString(), QString());
        // shownMember is what the user would see, member is the cached record. One must be empty
        // while the other is still there.
        QCOMPARE(back.value("shownMember").toString(), QString());
        QCOMPARE(back.value("member").toString(), QString("cached@example.org"));
        // The stored text is compared as a whole, so rewriting the record in another form would
        // fail too.
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("quorlin.mac.member").toString(), member);
    }

    // The counterpart to the tests without a token: with a token in the secret store and a cached
    // member, the member is shown. It guards against a rule so strict that it hides the member in
    // the normal case.
    void storedTokenWithMemberShowsIt()
    {
        const QString dir = freshTestDir("persist_shown");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-shown";
        storeToken(service, "live");
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.member", R"({"id":1,"email":"m@example.org"})");
        const QJsonObject back = runRead(file, service);
        QCOMPARE(back.value("token").toString(), QString("live"));
        QCOMPARE(back.value("shownMember").toString(), QString("m@example.org"));
        runClear(file, service);
    }

    void leftoverOfAFailedLogoutIsDeleted()
    {
        // A logout removes the member first; when the secret store then failed to delete the
        // token, the next start finds a token without a member and deletes it before use.
        const QString dir = freshTestDir("persist_leftover");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-leftover";
        storeToken(service, "left-behind");
        // No member is planted, which is what marks the token as a leftover. The address is a
        // loopback one, so a request from this run would stay on the machine.
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.server_url", "http://127.0.0.1:9");
        const QJsonObject back = runRead(file, service);
        QCOMPARE(back.value("token").toString(), QString());
        QCOMPARE(back.value("shownMember").toString(), QString());
        // A new reader asks the secret store itself. The helper's empty token alone would not show
        // whether the entry was deleted or merely ignored.
        TokenStore reader(service, "auth_token");
        QCoro::waitFor(reader.ready());
        QCOMPARE(reader.token(), QString());
        QVERIFY(!reader.foundStored());
    }

    void legacyKeyEmptiedWhenSecretStoreHoldsToken()
    {
        const QString dir = freshTestDir("persist_legacy_both");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-legacy-both";
        storeToken(service, "in-store");
        {
            // The block destroys this object and so saves both values before the helper starts.
            // The member is needed, or the stored token would be deleted as a leftover.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue("quorlin.mac.auth_token", "old-in-clear");
            settings.setValue("quorlin.mac.member", R"({"id":1,"email":"m@example.org"})");
        }
        const QJsonObject back = runRead(file, service);
        // When both places hold a token, the secret store's wins and the old one is dropped, not
        // copied over it.
        QCOMPARE(back.value("token").toString(), QString("in-store"));
        QVERIFY(back.value("foundStored").toBool());
        QCOMPARE(back.value("legacy").toString(), QString());
        // Reading the raw bytes also catches the old token if it were still in the file under some
        // other key.
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("old-in-clear"));
        runClear(file, service);
    }

    void refreshDuringLogoutDoesNotUndoIt()
    {
        const QString service = "QuorlinTest-persist-refresh";
        // An empty token deletes the entry, so the test starts from a secret store without one.
        storeToken(service, {});
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", "tok"}, {"member", QJsonObject{{"id", 1}, {"email", "m@example.org"}}}})));
        // The delay holds the member's answer back for 1500 ms so that the logout can finish in
        // between. The different address, "late", would give the late answer away if it were
        // stored.
        server.route("GET", "/api/tv/auth/me", Reply::json(envelope(QJsonObject{{"id", 1}, {"email", "late@example.org"}})).delay(1500));
        server.route("POST", "/api/tv/auth/logout", Reply::json(envelope(QJsonObject())));
        const QString dir = freshTestDir("persist_refresh");
        const QString file = dir + "/Quorlin.conf";
        {
            auto *tokens = new TokenStore(service, "auth_token");
            auto *store = new LocalStore(file, tokens);
            tokens->setParent(store);
            store->setServerURL(server.baseUrl());
            QuorlinClient client(store);
            QVERIFY(QCoro::waitFor(client.loginWithPassword("m@example.org", "pw")).ok());
            // The coroutine starts running at the call and is kept unfinished in this variable;
            // awaiting it here would let the refresh complete before the logout.
            QCoro::Task<std::optional<MemberProfile>> refresh = client.refreshMember();
            // The logout must not begin until the server has the request. Otherwise the refresh
            // might not have been sent at all, and the case would not be tested.
            QVERIFY(QTest::qWaitFor([&] { return !server.requests("GET", "/api/tv/auth/me").isEmpty(); }, 5000));
            QCoro::waitFor(client.logout());
            // The answer arrives after the session has ended, so the refresh must report no member
            // and leave the store as the logout left it.
            const std::optional<MemberProfile> late = QCoro::waitFor(std::move(refresh));
            QVERIFY(!late);
            QVERIFY(!store->member());
            QCOMPARE(store->authToken(), QString());
            // The deletion runs asynchronously; without this wait the helper below could still
            // read the token from the secret store.
            QCoro::waitFor(tokens->flushed());
        }
        const QJsonObject back = runRead(file, service);
        QCOMPARE(back.value("token").toString(), QString());
        QCOMPARE(back.value("member").toString(), QString());
        QCOMPARE(back.value("shownMember").toString(), QString());
    }

    // One and two terms are separate rows because QSettings writes a string list with a single
    // element to an INI file like a plain string. The comma in the second term is the separator of
    // such lists, so it must not split the term.
    void storedFormsOfOtherWriters_data()
    {
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one term") << "one" << QStringList{"旧词"};
        QTest::newRow("two terms") << "two" << QStringList{"旧词", "second, with comma"};
    }

    void storedFormsOfOtherWriters()
    {
        // Values another writer stored as data and as a string list read like the store's own.
        QFETCH(QString, terms);
        QFETCH(QStringList, expected);
        const QString dir = freshTestDir("persist_forms_" + terms);
        const QString file = dir + "/Quorlin.conf";
        QProcess p;
        // The helper plays the other writer; the store in this process then reads the file it
        // leaves.
        p.start(helper, {"forms", file, terms});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        LocalStore store(file, TokenStore::inMemory());
        store.tokenStore()->setParent(&store);
        // value_or turns a missing member into an empty one, so the comparison fails with a
        // message instead of value() throwing.
        QCOMPARE(store.member().value_or(MemberProfile()).email, QString("bytes@example.org"));
        QCOMPARE(store.watchHistory().size(), 1);
        QCOMPARE(store.watchHistory().value(0).title, QString("旧记录"));
        QCOMPARE(store.watchHistory().value(0).progress, 12.5);
        QCOMPARE(store.favorites().size(), 1);
        QCOMPARE(store.favorites().value(0).title, QString("旧收藏"));
        QCOMPARE(store.searchHistory(), expected);
        store.addSearchHistory("新词");
        // Adding a term keeps those read from the other form, in their order and behind the new
        // one.
        QCOMPARE(store.searchHistory(), QStringList{"新词"} + expected);
    }

    void nativeSettingsFile()
    {
        const QString dir = freshTestDir("persist_native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // On Linux QSettings takes the user's settings directory from this variable, so the helper
        // works inside the test directory and leaves the real settings alone.
        env.insert("XDG_CONFIG_HOME", dir);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(helper, {"native"});
        QVERIFY(p.waitForFinished(10000));
        const QString reported = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object().value("file").toString();
        // The helper reports the path it used; it must be the organisation folder and application
        // file under the redirected directory.
        QCOMPARE(reported, dir + "/Quorlin/Quorlin.conf");
        QCOMPARE(QSettings(reported, QSettings::IniFormat).value("quorlin.mac.server_url").toString(), QString("https://native.example"));
        QCOMPARE(QFile::permissions(reported) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void firstRequestWaitsForToken()
    {
        const QString service = "QuorlinTest-persist-first";
        storeToken(service, "kept");
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::json(envelope(QJsonObject())));
        const QString dir = freshTestDir("persist_first");
        // The member keeps the stored token from being deleted as a leftover of a logout.
        QSettings(dir + "/Quorlin.conf", QSettings::IniFormat).setValue("quorlin.mac.member", R"({"id":1})");
        auto *tokens = new TokenStore(service, "auth_token");
        auto *store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(server.baseUrl());
        QuorlinClient client(store);
        // The token must still be on its way at this point. Had it been loaded already, the
        // request would carry it without any waiting and the test would prove nothing.
        QVERIFY(!tokens->isLoaded());
        QVERIFY(QCoro::waitFor(client.getChannels()).ok());
        // The first request already carries the stored token, so the client held it back until
        // loading was done.
        QCOMPARE(server.requests().value(0).header("Authorization"), QByteArray("Bearer kept"));
        store->setAuthToken({});
        // store() was only started by setAuthToken; the new reader must not look before the
        // deletion is complete.
        QCoro::waitFor(tokens->flushed());
        TokenStore reader(service, "auth_token");
        QCoro::waitFor(reader.ready());
        QCOMPARE(reader.token(), QString());
        QVERIFY(!reader.foundStored());
    }

    void writesKeepTheirOrder()
    {
        const QString service = "QuorlinTest-persist-order";
        TokenStore tokens(service, "auth_token");
        QCoro::waitFor(tokens.ready());
        // The three writes are started without waiting for each other, so they are pending
        // together. If the deletion in the middle finished last, the reader would find no token;
        // if "a" did, it would find the oldest one.
        tokens.store("a");
        tokens.store("");
        tokens.store("c");
        QCoro::waitFor(tokens.flushed());
        TokenStore reader(service, "auth_token");
        QCoro::waitFor(reader.ready());
        QCOMPARE(reader.token(), QString("c"));
        // Removes the entry again, so the next run starts without it.
        QVERIFY(QCoro::waitFor(reader.store("")));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
