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
#include <QProcess>
#include <QSettings>
#include <QtTest>

using namespace quorlin::test;

namespace {

const QString helper = QStringLiteral(QUORLIN_HELPER);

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

void runClear(const QString &file, const QString &service)
{
    QProcess p;
    p.start(helper, {"clear", file, service});
    p.waitForFinished(30000);
}

QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

class PersistenceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session with a secret store (run through scripts/test.sh)");
    }

    void survivesKill()
    {
        const QString dir = freshTestDir("persist_kill");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-kill";
        const QString token = "tok-" + QString::number(QDateTime::currentMSecsSinceEpoch());
        TestHttpServer server;
        server.route("POST", "/api/tv/auth/login",
                     Reply::json(envelope(QJsonObject{{"token", token}, {"member", QJsonObject{{"id", 1}, {"email", "m@example.org"}}}})));
        server.route("POST", "/api/tv/favorites/toggle", Reply::json(envelope(QJsonObject{{"favorited", true}})));
        server.route("POST", "/api/member/history/sync", [](const Request &r) {
            return Reply::json(envelope(QJsonObject{{"items", QJsonDocument::fromJson(r.body).object().value("items")}}));
        });

        QProcess writer;
        writer.start(helper, {"write", file, server.baseUrl(), service});
        QVERIFY(writer.waitForStarted(5000));
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n') && timer.elapsed() < 30000 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(200);
            out += writer.readAllStandardOutput();
        }
        const QJsonObject ready = QJsonDocument::fromJson(out.trimmed()).object();
        QVERIFY2(ready.value("ready").toBool(), out.constData());
        QVERIFY(ready.value("persistent").toBool());
        writer.kill(); // SIGKILL: no orderly shutdown
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QJsonObject back = runRead(file, service);
        QCOMPARE(back.value("server").toString(), server.baseUrl());
        QCOMPARE(back.value("token").toString(), token);
        QVERIFY(back.value("foundStored").toBool()); // from the secret store
        QCOMPARE(back.value("member").toString(), QString("m@example.org"));
        QCOMPARE(back.value("favorites").toArray(), QJsonArray({"收藏二", "收藏一"}));
        QCOMPARE(back.value("history").toArray().size(), 1);
        QCOMPARE(back.value("history").toArray()[0].toObject().value("progress").toDouble(), 321.5);
        QCOMPARE(back.value("search").toArray(), QJsonArray({"单个词"}));

        QFile settings(file);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray bytes = settings.readAll();
        QVERIFY(bytes.contains("quorlin.mac.server_url"));
        QVERIFY(!bytes.contains(token.toUtf8()));
        QVERIFY(!bytes.contains("auth_token"));

        runClear(file, service);
        QCOMPARE(runRead(file, service).value("token").toString(), QString());
    }

    void legacyTokenMovesAfterConfirmedWrite()
    {
        const QString dir = freshTestDir("persist_legacy");
        const QString file = dir + "/Quorlin.conf";
        const QString service = "QuorlinTest-persist-legacy";
        runClear(file, service);
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.auth_token", "legacy-token");

        const QJsonObject first = runRead(file, service);
        QCOMPARE(first.value("token").toString(), QString("legacy-token"));
        QVERIFY(!first.value("foundStored").toBool());
        QVERIFY(!QSettings(file, QSettings::IniFormat).contains("quorlin.mac.auth_token"));
        const QJsonObject second = runRead(file, service);
        QCOMPARE(second.value("token").toString(), QString("legacy-token"));
        QVERIFY(second.value("foundStored").toBool());
        runClear(file, service);
    }

    void missingSecretStore()
    {
        // Without a reachable secret store the run is logged out within the time-out, and a token
        // found under the old key is used but stays where it is.
        const QString dir = freshTestDir("persist_missing");
        const QString file = dir + "/Quorlin.conf";
        QSettings(file, QSettings::IniFormat).setValue("quorlin.mac.auth_token", "legacy-token");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir + "/no-bus");
        QElapsedTimer timer;
        timer.start();
        const QJsonObject back = runRead(file, "QuorlinTest-persist-missing", env, 2000);
        QVERIFY(timer.elapsed() < 20000);
        QVERIFY(!back.value("persistent").toBool());
        if (back.value("timedOut").toBool())
            QCOMPARE(back.value("token").toString(), QString());
        else
            QCOMPARE(back.value("token").toString(), QString("legacy-token"));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("quorlin.mac.auth_token").toString(), QString("legacy-token"));
    }

    void nativeSettingsFile()
    {
        const QString dir = freshTestDir("persist_native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(helper, {"native"});
        QVERIFY(p.waitForFinished(10000));
        const QString reported = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object().value("file").toString();
        QCOMPARE(reported, dir + "/Quorlin/Quorlin.conf");
        QCOMPARE(QSettings(reported, QSettings::IniFormat).value("quorlin.mac.server_url").toString(), QString("https://native.example"));
        QCOMPARE(QFile::permissions(reported) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void firstRequestWaitsForToken()
    {
        const QString service = "QuorlinTest-persist-first";
        {
            TokenStore writer(service, "auth_token");
            QCoro::waitFor(writer.ready());
            QVERIFY(QCoro::waitFor(writer.store("kept")));
        }
        TestHttpServer server;
        server.route("GET", "/api/tv/channels", Reply::json(envelope(QJsonObject())));
        const QString dir = freshTestDir("persist_first");
        auto *tokens = new TokenStore(service, "auth_token");
        auto *store = new LocalStore(dir + "/Quorlin.conf", tokens);
        tokens->setParent(store);
        store->setServerURL(server.baseUrl());
        QuorlinClient client(store);
        QVERIFY(!tokens->isLoaded());
        QVERIFY(QCoro::waitFor(client.getChannels()).ok());
        QCOMPARE(server.requests().value(0).header("Authorization"), QByteArray("Bearer kept"));
        store->setAuthToken({});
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
        tokens.store("a");
        tokens.store("");
        tokens.store("c");
        QCoro::waitFor(tokens.flushed());
        TokenStore reader(service, "auth_token");
        QCoro::waitFor(reader.ready());
        QCOMPARE(reader.token(), QString("c"));
        QVERIFY(QCoro::waitFor(reader.store("")));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
