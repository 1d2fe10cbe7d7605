#pragma once

// End-to-end support: the local content server as a child process on a free port, a
// temporary client profile whose settings name that server, and the client executable
// started on that profile under the suite's display.
//
//   quorlin::e2e::ContentServer server(quorlin::e2e::testDir("my-test"));
//   QVERIFY2(server.start({"--latency", "api/tv/home=300"}), qPrintable(server.errorString()));
//   quorlin::e2e::ClientProfile profile(server.workDir() + "/profile", server.baseUrl());
//   quorlin::e2e::ClientProcess client;
//   QVERIFY(client.start(profile));
//   QVERIFY(client.waitForWindow(QStringLiteral("澜映"), 20000));
//
// Tests that play media should also require the CTest fixture "quorlin_media" (see
// tests/e2e/CMakeLists.txt), which makes the clips once before any test needs them.

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QSize>
#include <QVariant>

#include <functional>
#include <memory>

namespace quorlin::e2e {

// A fresh, empty folder below QUORLIN_TEST_TMP, unique to this process and name.
QString testDir(const QString &name);

// A header of a logged request, found by name in any letter case ("" when absent).
QString requestHeader(const QJsonObject &request, const QString &name);

// Whether the client under test runs as a native Wayland client (QT_QPA_PLATFORM=wayland, in
// the weston that scripts/test.sh starts as a window on the suite's X display).
bool onWayland();

// Whether the client under test draws with Qt Quick's software adaptation
// (QT_QUICK_BACKEND=software, as on a desktop without OpenGL). scripts/test.sh runs these runs
// after the others, one at a time: the client's window has the X display to itself.
bool onSoftwareRenderer();

// On Wayland: what the compositor shows of the client's window (frame included), cut out of
// the compositor's output window on the X display; a null image while it shows none.
QImage compositorShot();

// Whether a screenshot shows a drawn window rather than one flat colour (a black or empty
// window): a good share of its pixels differ from its most common colour, in many colours.
bool showsContent(const QImage &shot);

// Waits up to `timeoutMs` for `condition`, running the event loop in between.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// The JSON object a GET of `url` answers with (10 s at most; empty on failure), for reading
// what a server holds independently of the client under test.
QJsonObject fetchJson(const QString &url);

class ContentServer
{
public:
    explicit ContentServer(QString workDir);
    ~ContentServer();
    ContentServer(const ContentServer &) = delete;
    ContentServer &operator=(const ContentServer &) = delete;

    // Starts the server on a free port with the request log in workDir() and the shared
    // test clips folder, plus `extraArgs` (e.g. "--fail", "api/tv/home=500"; "--no-media").
    bool start(const QStringList &extraArgs = {}, int timeoutMs = 20000);
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QString output() const;  // what the server printed so far (stdout and stderr)

    quint16 port() const { return m_port; }
    QString baseUrl() const;  // "http://127.0.0.1:PORT"
    QString workDir() const { return m_workDir; }
    QString logPath() const;

    // The request log: one object per request (time, method, target, headers, body).
    QList<QJsonObject> requests() const;
    // Requests whose target (path and query) starts with `targetPrefix`, e.g. "/api/tv/home".
    QList<QJsonObject> requestsTo(const QString &targetPrefix) const;
    bool waitForRequest(const QString &targetPrefix, int timeoutMs) const;
    // Waits until the server reports its clips made.
    bool waitForMedia(int timeoutMs);
    // The folder holding one folder per clip (clip.mp4, index.m3u8, segNNN.ts), once the
    // server has reported its clips made; "" before.
    QString mediaFolder() const;

    // Logs the test account in (blocking, 10 s at most) and gives the bearer token, "" on
    // failure. The request goes out with the User-Agent supportUserAgent(), so that checks of
    // the client's own requests can leave it out.
    QString login(const QString &email = accountEmail(), const QString &password = accountPassword()) const;
    static QString supportUserAgent() { return QStringLiteral("quorlin-e2e-support"); }

    // A catalogue title that resource sites carry (its detail lists matches), the first of
    // ids 1 to 60; id 0 when none does.
    struct Title
    {
        qint64 id = 0;
        QString title;
    };
    Title titleWithSources() const;

    static QString executable();
    static QString sharedMediaDir();
    // The test account the server is started with unless "--email"/"--password" are given.
    static QString accountEmail() { return QStringLiteral("e2e@quorlin.local"); }
    static QString accountPassword() { return QStringLiteral("e2e-secret"); }

private:
    QString m_workDir;
    std::unique_ptr<QProcess> m_process;
    mutable QByteArray m_output;
    quint16 m_port = 0;
    QString m_error;
};

// A client profile in its own folder: XDG config, cache and data homes, with the settings
// file Quorlin/Quorlin.conf naming the server address.
class ClientProfile
{
public:
    ClientProfile(QString root, const QString &serverUrl);

    QString root() const { return m_root; }
    QString configHome() const { return m_root + QStringLiteral("/config"); }
    QString cacheHome() const { return m_root + QStringLiteral("/cache"); }
    QString dataHome() const { return m_root + QStringLiteral("/data"); }
    QString settingsPath() const { return configHome() + QStringLiteral("/Quorlin/Quorlin.conf"); }

    // Stores one more settings value (e.g. a watch history as JSON text) before the start.
    void setValue(const QString &key, const QVariant &value) const;
    QVariant value(const QString &key) const;

    // The environment of a client on this profile: the caller's own (display, session bus)
    // with the three XDG homes replaced.
    QProcessEnvironment environment() const;

private:
    QString m_root;
};

// The client executable as a child process.
class ClientProcess
{
public:
    ClientProcess();
    ~ClientProcess();
    ClientProcess(const ClientProcess &) = delete;
    ClientProcess &operator=(const ClientProcess &) = delete;

    bool start(const ClientProfile &profile, const QStringList &args = {});
    void stop();
    bool isRunning() const;
    QString output() const;
    qint64 pid() const;

    // Waits for a mapped top-level window of this process titled `title` on the display;
    // gives its X window id, 0 on time-out. On Wayland the compositor shows no titles to
    // other clients: this waits for the compositor's output window (an X window) to show a
    // window of at least the client's minimum size, and gives the output window's id.
    quint32 waitForWindow(const QString &title, int timeoutMs);
    // The window's size in pixels, or an empty size. On Wayland: the size of the client's
    // window (with the frame Qt draws around it) inside the compositor's output.
    static QSize windowSize(quint32 window);
    // A screenshot of the window's contents; on Wayland, of the client's window (with its
    // frame) cut out of the compositor's output.
    static QImage grab(quint32 window);

    static QString executable();

private:
    std::unique_ptr<QProcess> m_process;
    mutable QByteArray m_output;
};

} // namespace quorlin::e2e
