/*
 * Runs a content server and a client as child processes and looks at them from outside: through
 * their printed output, the server's request log and screenshots taken over a separate X
 * connection. A server has to be started first, since its port is only known from what it prints;
 * its address then goes into a profile's settings file, and the client starts with that profile's
 * environment. Waiting is done by polling through waitUntil(), which keeps the event loop turning
 * so that network replies and process output can arrive. On Wayland the client's window is found
 * by its pixels inside the compositor's X window, on X11 by its title and process id.
 */
#include "E2eSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quorlin::e2e {

// The process id keeps test programs running in parallel apart, the counter repeated calls within
// one of them: name "a" in process 4242 gives "a-4242-0", then "a-4242-1". Process ids come round
// again, so a folder left by an earlier run under the same name is removed first.
QString testDir(const QString &name)
{
    static std::atomic<int> counter{0};
    const QString root = qEnvironmentVariable("QUORLIN_TEST_TMP", QStringLiteral(QUORLIN_TEST_TMP));
    const QString dir = QStringLiteral("%1/%2-%3-%4").arg(root, name).arg(QCoreApplication::applicationPid()).arg(counter++);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

QString requestHeader(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value(QLatin1String("headers")).toObject();
    // Looking a key up in a QJsonObject is case-sensitive, so the headers are walked and compared
    // one by one. A value that is not a JSON string comes back as "".
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return QString();
}

bool onWayland()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland"));
}

bool onSoftwareRenderer()
{
    return qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
}

namespace {

// The most common colour of the pixels for which `pick(x, y)` holds, and its share of them.
template <typename Pick>
std::pair<QRgb, double> dominantColour(const QImage &image, Pick pick, int *distinct = nullptr)
{
    // The scan lines are read as 32-bit pixels, so callers convert the image to Format_RGB32
    // before they call.
    QHash<QRgb, int> counts;
    int all = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!pick(x, y))
                continue;
            // The top byte of an RGB32 pixel taken from an X server need not be 0xff. Setting it
            // keeps one visible colour from being counted as several.
            ++counts[line[x] | 0xff000000u];
            ++all;
        }
    }
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    if (distinct)
        *distinct = int(counts.size());
    // When `pick` takes no pixel the result is colour 0 with share 0.0, which avoids a division by
    // zero.
    return {best, all ? double(bestCount) / all : 0.0};
}

} // namespace

bool showsContent(const QImage &shot)
{
    if (shot.isNull())
        return false;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    int distinct = 0;
    const auto [colour, share] = dominantColour(image, [](int, int) { return true; }, &distinct);
    Q_UNUSED(colour);
    // Both limits must hold. In a 100×100 shot with 9,700 pixels of one colour the share is 0.97
    // and the shot fails; with 9,600 it is 0.96 and passes if at least 32 colours occur, the most
    // common one included.
    return share < 0.97 && distinct >= 32;
}

// The condition is tested before the clock, so it runs at least once and may already hold with a
// timeout of 0. The time it takes itself is not cut short: a slow condition can overrun
// `timeoutMs`. Since events are processed here, slots and timers of the caller's objects can run
// during the wait.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the pause keeps the loop from
        // using a whole core.
        QThread::msleep(10);
    }
    return true;
}

QJsonObject fetchJson(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    // The HTTP status is not looked at, so an error answer with a JSON object as its body is
    // returned like any other. Text that is cut off or not JSON parses to a null document and
    // gives an empty object.
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return o;
}

// ---- content server --------------------------------------------------------------------

ContentServer::ContentServer(QString workDir) : m_workDir(std::move(workDir))
{
    QDir().mkpath(m_workDir);
}

ContentServer::~ContentServer()
{
    stop();
}

QString ContentServer::executable()
{
    return QStringLiteral(QUORLIN_CONTENT_SERVER_PATH);
}

QString ContentServer::sharedMediaDir()
{
    return QStringLiteral(QUORLIN_TEST_MEDIA_DIR);
}

QString ContentServer::logPath() const
{
    return m_workDir + QStringLiteral("/requests.jsonl");
}

QString ContentServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString ContentServer::output() const
{
    // readAll() takes the bytes out of the process's buffer, so they are gathered in m_output,
    // which is mutable for this reason. Each call returns the whole text since the start, and a
    // message that arrives in two pieces can still be found.
    if (m_process)
        m_output += m_process->readAll();
    return QString::fromUtf8(m_output);
}

// A running server is stopped first, and its output and port are forgotten. Success means that the
// port has been read from the server's output, not merely that the process exists.
bool ContentServer::start(const QStringList &extraArgs, int timeoutMs)
{
    stop();
    m_output.clear();
    m_port = 0;
    // Port 0 lets the system choose a free port, so servers of parallel tests do not collide.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), logPath()};
    // A default is left out only if its option stands in `extraArgs` as an item of its own:
    // "--email", "x" replaces the default address, while "--email=x" is not recognised here and
    // the default is passed too.
    if (!extraArgs.contains(QStringLiteral("--media-dir")))
        args << QStringLiteral("--media-dir") << sharedMediaDir();
    if (!extraArgs.contains(QStringLiteral("--email")))
        args << QStringLiteral("--email") << accountEmail();
    if (!extraArgs.contains(QStringLiteral("--password")))
        args << QStringLiteral("--password") << accountPassword();
    args << extraArgs;

    m_process = std::make_unique<QProcess>();
    // output() reads standard output alone; merging the channels brings the error messages into it
    // as well.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process->setProcessEnvironment(env);
    m_process->start(executable(), args);
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(executable(), m_process->errorString());
        return false;
    }
    const bool up = waitUntil(
        [this] {
            const QString out = output();
            const qsizetype at = out.indexOf(QLatin1String("listening on 127.0.0.1:"));
            // The port is parsed only once its line is complete, or "4512" could be read from a
            // "45123" still on its way. Until then a server that has exited also ends the wait;
            // m_port is still 0 then, which the check below treats as failure.
            if (at < 0 || out.indexOf(QLatin1Char('\n'), at) < 0)
                return m_process->state() == QProcess::NotRunning;
            m_port = quint16(out.mid(at + 23, out.indexOf(QLatin1Char('\n'), at) - at - 23).trimmed().toUInt());
            return true;
        },
        timeoutMs);
    if (!up || m_port == 0) {
        // The message takes the output before stop() lets go of the process, so it shows what the
        // server said on its way down.
        m_error = QStringLiteral("the content server did not come up: %1").arg(output());
        stop();
        return false;
    }
    return true;
}

void ContentServer::stop()
{
    if (!m_process)
        return;
    // The server gets three seconds to end by itself before it is killed, and up to three more to
    // be gone.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // The last output is collected before the process object goes, so output() still answers after
    // a stop, until the next start clears it.
    m_output += m_process->readAll();
    m_process.reset();
}

bool ContentServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QList<QJsonObject> ContentServer::requests() const
{
    QList<QJsonObject> out;
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // The server may be in the middle of writing its last line. Such a fragment does not parse
        // and is skipped; as the file is read anew on each call, a later call finds the whole
        // line.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            out.append(doc.object());
    }
    return out;
}

// This is a plain text prefix: "/api/tv/film/1" also matches "/api/tv/film/12".
QList<QJsonObject> ContentServer::requestsTo(const QString &targetPrefix) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : requests())
        if (r.value(QLatin1String("target")).toString().startsWith(targetPrefix))
            out.append(r);
    return out;
}

bool ContentServer::waitForRequest(const QString &targetPrefix, int timeoutMs) const
{
    // A request logged before the call counts too, so a test waiting for a repeat has to compare
    // numbers of requests instead.
    return waitUntil([&] { return !requestsTo(targetPrefix).isEmpty(); }, timeoutMs);
}

bool ContentServer::waitForMedia(int timeoutMs)
{
    // The wait also ends when the server exits, so a crash does not use up the whole timeout. The
    // text is then looked for again to tell the two endings apart.
    return waitUntil([this] { return output().contains(QLatin1String("media ready in")) || !isRunning(); }, timeoutMs) &&
           output().contains(QLatin1String("media ready in"));
}

QString ContentServer::login(const QString &email, const QString &password) const
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("/api/tv/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("User-Agent", supportUserAgent().toUtf8());
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    QNetworkReply *reply = nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    const bool done = waitUntil([reply] { return reply->isFinished(); }, 10000);
    QString token;
    if (done) {
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        token = envelope.value(QLatin1String("data")).toObject().value(QLatin1String("token")).toString();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return token;
}

ContentServer::Title ContentServer::titleWithSources() const
{
    // Ids are asked for one after another, each request blocking for up to 10 seconds, and the
    // search stops at the first match.
    for (qint64 id = 1; id <= 60; ++id) {
        const QJsonObject d = fetchJson(baseUrl() + QStringLiteral("/api/tv/film/") + QString::number(id))
                                  .value(QLatin1String("data"))
                                  .toObject();
        if (!d.value(QLatin1String("vod_matches")).toArray().isEmpty())
            return {id, d.value(QLatin1String("film")).toObject().value(QLatin1String("title")).toString()};
    }
    return {};
}

QString ContentServer::mediaFolder() const
{
    const QString out = output();
    const QString marker = QStringLiteral("media ready in ");
    const qsizetype at = out.indexOf(marker);
    if (at < 0)
        return QString();
    // The folder ends at the first ": " after the marker: "media ready in /tmp/m: done" gives
    // "/tmp/m". While that separator has not arrived the answer is "".
    const qsizetype end = out.indexOf(QStringLiteral(": "), at);
    return end < 0 ? QString() : out.mid(at + marker.size(), end - at - marker.size());
}

// ---- client profile --------------------------------------------------------------------

ClientProfile::ClientProfile(QString root, const QString &serverUrl) : m_root(std::move(root))
{
    QDir().mkpath(configHome() + QStringLiteral("/Quorlin"));
    QDir().mkpath(cacheHome());
    QDir().mkpath(dataHome());
    setValue(QStringLiteral("quorlin.mac.server_url"), serverUrl);
}

void ClientProfile::setValue(const QString &key, const QVariant &value) const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    // The value is written to disk at once, because the client is another process and reads the
    // file itself.
    settings.sync();
}

QVariant ClientProfile::value(const QString &key) const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(key);
}

QProcessEnvironment ClientProfile::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    // The client draws into a real window on the suite's display (or, for the Wayland runs,
    // in the compositor the suite started there).
    if (!onWayland())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// ---- client process --------------------------------------------------------------------

ClientProcess::ClientProcess() = default;

ClientProcess::~ClientProcess()
{
    stop();
}

QString ClientProcess::executable()
{
    return QStringLiteral(QUORLIN_CLIENT_PATH);
}

// True means only that the process runs; its window may come much later, which is what
// waitForWindow() is for. Relative paths the client uses resolve inside the profile's folder.
bool ClientProcess::start(const ClientProfile &profile, const QStringList &args)
{
    stop();
    m_output.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(profile.environment());
    m_process->setWorkingDirectory(profile.root());
    m_process->start(executable(), args);
    return m_process->waitForStarted(5000);
}

void ClientProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_output += m_process->readAll();
    m_process.reset();
}

bool ClientProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString ClientProcess::output() const
{
    if (m_process)
        m_output += m_process->readAll();
    return QString::fromUtf8(m_output);
}

qint64 ClientProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

namespace {

// Owns one connection to the X server named by DISPLAY and closes it at the end of its scope. Pass
// it by reference: a copy would disconnect the same connection twice.
struct XConnection
{
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    XConnection()
    {
        int n = 0;
        c = xcb_connect(nullptr, &n);
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // xcb_connect() puts the display's preferred screen number in `n`, and the iterator has to
        // be stepped that far to reach it.
        for (int i = 0; i < n && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.data;
    }
    ~XConnection()
    {
        // xcb_connect() returns an object even when connecting fails, and that one has to be
        // released too, so the test here is not ok().
        if (c)
            xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c) && screen; }

    xcb_atom_t atom(const char *name) const
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    }

    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) const
    {
        // The length is counted in 4-byte units, so up to 16,384 bytes are read. A missing
        // property, or one of another type than `type`, gives an empty array.
        auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 4096), nullptr);
        QByteArray out;
        if (r && xcb_get_property_value_length(r) > 0)
            out = QByteArray(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return out;
    }
};

// A screenshot of an X window's contents.
QImage grabX11(quint32 window)
{
    XConnection x;
    if (!x.ok())
        return {};
    auto *g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
    if (!g)
        return {};
    const int w = g->width, h = g->height;
    free(g);
    auto *img = xcb_get_image_reply(
        x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(w), uint16_t(h), ~0u), nullptr);
    if (!img)
        return {};
    QImage out;
    // Only four bytes per pixel fit the RGB32 layout; a 16-bit screen gives a null image. The
    // copy() is needed because the QImage merely points into the reply, which is freed next.
    if (img->depth >= 24 && xcb_get_image_data_length(img) >= w * h * 4) {
        out = QImage(xcb_get_image_data(img), w, h, w * 4, QImage::Format_RGB32).copy();
    }
    free(img);
    return out;
}

// Where the compositor's output shows a client window: the span of the rows and of the columns
// that have at least 100 pixels unlike the output's background (the most common colour along
// its edges), so that a pointer sprite drawn over the background does not count. Empty while no
// window is shown.
QRect clientRegion(const QImage &output)
{
    const QImage image = output.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    if (w < 3 || h < 3)
        return {};
    const QRgb background =
        dominantColour(image, [w, h](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }).first;
    QList<int> rows(h, 0), columns(w, 0);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if ((line[x] | 0xff000000u) != background) {
                ++rows[y];
                ++columns[x];
            }
    }
    // This is a count of pixels in a row or column, which need not be adjacent. A 400×300 window
    // gives 400 in its rows and 300 in its columns, while a 24-pixel pointer adds at most 24 and
    // stays below the limit.
    constexpr int kMinRun = 100;
    auto span = [](const QList<int> &counts) {
        int first = -1, last = -1;
        for (int i = 0; i < counts.size(); ++i)
            if (counts[i] >= kMinRun) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return std::pair{first, last};
    };
    const auto [top, bottom] = span(rows);
    const auto [left, right] = span(columns);
    if (top < 0 || left < 0)
        return {};
    // Both corners belong to the rectangle: columns 10 to 409 make a width of 400.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The client's window cut out of the compositor's output (null while none is shown).
QImage shownClient(const QImage &output)
{
    const QRect region = output.isNull() ? QRect() : clientRegion(output);
    return region.isEmpty() ? QImage() : output.copy(region);
}

// The compositor's output window: a top-level X window named "Weston Compositor - ...".
xcb_window_t compositorOutput(const XConnection &x)
{
    const xcb_atom_t netWmName = x.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    // Only direct children of the root window are searched, which is enough on a display where no
    // window manager puts windows into frames of its own.
    auto *tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.screen->root), nullptr);
    if (!tree)
        return 0;
    xcb_window_t found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        QByteArray name = x.property(children[i], netWmName, utf8);
        if (name.isEmpty())
            name = x.property(children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        if (name.startsWith("Weston Compositor"))
            found = children[i];
    }
    free(tree);
    return found;
}

} // namespace

quint32 ClientProcess::waitForWindow(const QString &title, int timeoutMs)
{
    XConnection x;
    if (!x.ok())
        return 0;
    if (onWayland()) {
        // The client's surface appears at its full size with its first frame.
        quint32 output = 0;
        waitUntil(
            [&] {
                // A client that has exited will never show a window, so the wait ends early;
                // isRunning() is asked again below to tell this from success.
                if (!isRunning())
                    return true;
                output = compositorOutput(x);
                const QSize shown = output ? clientRegion(grabX11(output)).size() : QSize();
                return shown.width() >= 200 && shown.height() >= 200;
            },
            timeoutMs);
        return isRunning() && output && !clientRegion(grabX11(output)).isEmpty() ? output : 0;
    }
    const xcb_atom_t netWmName = x.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = x.atom("UTF8_STRING");
    const xcb_atom_t netWmPid = x.atom("_NET_WM_PID");
    const qint64 myPid = pid();
    quint32 found = 0;
    waitUntil(
        [&] {
            if (!isRunning())
                return true;
            auto *tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.screen->root), nullptr);
            if (!tree)
                return false;
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
                const xcb_window_t w = children[i];
                // A window can vanish between the listing and this request; the reply is then null
                // and the window is skipped.
                auto *attrs = xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr);
                const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
                free(attrs);
                if (!viewable)
                    continue;
                const QByteArray pidBytes = x.property(w, netWmPid, XCB_ATOM_CARDINAL);
                // A window that names another process is passed over even if its title matches.
                // One without a process id is judged by its title alone.
                if (pidBytes.size() >= 4 && *reinterpret_cast<const quint32 *>(pidBytes.constData()) != quint32(myPid))
                    continue;
                if (QString::fromUtf8(x.property(w, netWmName, utf8)) == title)
                    found = w;
            }
            free(tree);
            return found != 0;
        },
        timeoutMs);
    return found;
}

QSize ClientProcess::windowSize(quint32 window)
{
    // `window` is the compositor's output here, the id waitForWindow() gives on Wayland, so its
    // own geometry would be that of the whole output. A failed grab gives a null image and so an
    // empty size.
    if (onWayland())
        return clientRegion(grabX11(window)).size();
    XConnection x;
    if (!x.ok())
        return {};
    auto *g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
    const QSize size = g ? QSize(g->width, g->height) : QSize();
    free(g);
    return size;
}

QImage compositorShot()
{
    XConnection x;
    const xcb_window_t output = x.ok() ? compositorOutput(x) : 0;
    return output ? shownClient(grabX11(output)) : QImage();
}

QImage ClientProcess::grab(quint32 window)
{
    return onWayland() ? shownClient(grabX11(window)) : grabX11(window);
}

} // namespace quorlin::e2e
