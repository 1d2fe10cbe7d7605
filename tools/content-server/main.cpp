// quorlin-content-server: a local content service for the client's end-to-end tests and the
// demo run. Listens on 127.0.0.1 only. See --help.

#include "Catalogue.h"
#include "ContentService.h"
#include "HttpServer.h"
#include "MediaLibrary.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ends with status 2, apart from the 1 that --prepare-media uses for failed clips. std::exit does
// not destroy the locals of main(), so the calls to die() must stay ahead of media->start(), when
// no ffmpeg is running yet.
[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "quorlin-content-server: %s\n", qPrintable(message));
    std::exit(2);
}

// Global because a signal handler gets nothing but the signal number. The handler writes to end 1
// and the event loop reads from end 0.
int g_signalPipe[2] = {-1, -1};

// A signal can interrupt the program at any point, even inside malloc, so the handler does no more
// than write(), which is allowed there. The real work happens in the notifier.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop, so half-made clips are cleaned away and ffmpeg stops.
void quitOnSignals(QCoreApplication *app)
{
    // Without the socket pair the handlers are not installed, and the signals keep their default
    // effect of ending the process.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char c;
        // Take the byte out, or the notifier would fire again for the same signal.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    // Installed last, when the socket pair and its reader exist. A signal that arrives before the
    // event loop runs waits as a byte in the socket.
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

// The flush matters when stdout is a pipe: the C library would otherwise hold the line back, and a
// program waiting for it would see nothing.
void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

// Goes from checks to work: options are read and validated, the catalogue is loaded, and only then
// are the media library, the service and the listener set up. A bad option therefore stops the
// program before anything is written to the media folder.
int main(int argc, char *argv[])
{
    // Artwork is drawn into images only; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set above it. A
    // value already set by the user is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorlin-content-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local content service for the Quorlin client: catalogue, resource sites, members, media."));
    parser.addHelpOption();
    // The default is text and goes through the same check as a port typed by the user.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Port on 127.0.0.1 (0 picks a free one). Default 2026."),
                                  QStringLiteral("port"), QStringLiteral("2026"));
    // A path that starts with ":/" is read from the resources built into the program, so no file
    // is needed by default.
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QStringLiteral("Catalogue file (JSON)."),
                                       QStringLiteral("file"), QStringLiteral(":/content-server/catalogue.json"));
    // Has no default here; an empty value is replaced further down by a folder in the user's cache
    // location.
    const QCommandLineOption mediaDir(QStringLiteral("media-dir"),
                                      QStringLiteral("Folder in which the clips are made and kept."),
                                      QStringLiteral("dir"));
    const QCommandLineOption noMedia(QStringLiteral("no-media"), QStringLiteral("Make and serve no clips."));
    const QCommandLineOption prepareMedia(QStringLiteral("prepare-media"),
                                          QStringLiteral("Make the missing clips, then exit (status 1 when one failed)."));
    const QCommandLineOption mediaJobs(QStringLiteral("media-jobs"), QStringLiteral("ffmpeg runs at once."),
                                       QStringLiteral("n"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("E-mail of the test account."),
                                   QStringLiteral("email"), QStringLiteral("demo@quorlin.local"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password of the test account."),
                                      QStringLiteral("password"), QStringLiteral("quorlin2026"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Append every request as one JSON line to this file."),
                                 QStringLiteral("file"));
    const QCommandLineOption latency(QStringLiteral("latency"),
                                     QStringLiteral("Delay answers to paths matching PATTERN (glob, '*' spans '/')."),
                                     QStringLiteral("PATTERN=MS"));
    const QCommandLineOption fail(QStringLiteral("fail"),
                                  QStringLiteral("Answer paths matching PATTERN with this HTTP status and an error envelope."),
                                  QStringLiteral("PATTERN=STATUS"));
    const QCommandLineOption malformed(QStringLiteral("malformed"),
                                       QStringLiteral("Answer paths matching PATTERN with a cut-off JSON body."),
                                       QStringLiteral("PATTERN"));
    const QCommandLineOption hang(QStringLiteral("hang"), QStringLiteral("Never answer paths matching PATTERN."),
                                  QStringLiteral("PATTERN"));
    const QCommandLineOption hangSite(QStringLiteral("hang-site"),
                                      QStringLiteral("The search of this resource site never answers."),
                                      QStringLiteral("key"));
    const QCommandLineOption anonymousHistory(
        QStringLiteral("anonymous-history"),
        QStringLiteral("Send the test account's history as the home feed's continue-watching list to everyone."));
    const QCommandLineOption emptyMember(QStringLiteral("empty-member"),
                                         QStringLiteral("Start the test account without history and favourites."));
    const QCommandLineOption versionCode(QStringLiteral("version-code"),
                                         QStringLiteral("Build number of the offered client version. Default 2."),
                                         QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption versionName(QStringLiteral("version-name"),
                                         QStringLiteral("Name of the offered client version. Default 1.0.2."),
                                         QStringLiteral("name"), QStringLiteral("1.0.2"));
    const QCommandLineOption siteLatency(QStringLiteral("site-latency"),
                                         QStringLiteral("Delay the search and item answers of this resource site."),
                                         QStringLiteral("KEY=MS"));
    const QCommandLineOption failSite(QStringLiteral("fail-site"),
                                      QStringLiteral("Answer the search and item requests of this resource site with this HTTP status."),
                                      QStringLiteral("KEY=STATUS"));
    const QCommandLineOption channelSize(QStringLiteral("channel-size"),
                                         QStringLiteral("The channel at PATH holds N titles (made-up ones after its own)."),
                                         QStringLiteral("PATH=N"));
    const QCommandLineOption sourcelessTitle(QStringLiteral("sourceless-title"),
                                             QStringLiteral("Add one title, on a shelf and in its channel, that no resource site carries."));
    const QCommandLineOption extraSites(QStringLiteral("extra-sites"),
                                        QStringLiteral("Add N resource sites after the catalogue's own, each carrying every title."),
                                        QStringLiteral("n"));
    const QCommandLineOption versionPlatform(QStringLiteral("version-platform"),
                                             QStringLiteral("Offer the client version for this platform (repeatable; default mac only)."),
                                             QStringLiteral("platform"));
    const QCommandLineOption sequels(QStringLiteral("sequels"),
                                     QStringLiteral("Give every title a second item on each of its sites, \"<title> 续篇\" (12 episodes)."));
    // An option missing from both lists would be rejected as unknown by process(), so a new option
    // has to be added to one of them.
    parser.addOptions({siteLatency, failSite, channelSize, sourcelessTitle, extraSites, sequels, versionPlatform});
    parser.addOptions({port, catalogue, mediaDir, noMedia, prepareMedia, mediaJobs, email, password, log, latency, fail, malformed,
                       hang, hangSite, anonymousHistory, emptyMember, versionCode, versionName});
    // Ends the program by itself for --help and for unknown options.
    parser.process(app);
    quitOnSignals(&app);

    bool ok = false;
    const int portNumber = parser.value(port).toInt(&ok);
    // 0 is allowed and asks the system for a free port. The upper limit makes the later cast to
    // quint16 lossless.
    if (!ok || portNumber < 0 || portNumber > 65535)
        die(QStringLiteral("bad port \"%1\"").arg(parser.value(port)));

    ServiceOptions options;
    // MemberStore::login() trims the address it is sent but not the stored one, so blanks left
    // here would make each login fail. The password is taken as typed.
    options.email = parser.value(email).trimmed();
    options.password = parser.value(password);
    if (options.email.isEmpty() || options.password.isEmpty())
        die(QStringLiteral("the test account needs an e-mail and a password"));
    // values() returns the value of each use of the option, so several sites can be named.
    options.hangingSites = parser.values(hangSite);
    options.anonymousHistory = parser.isSet(anonymousHistory);
    options.emptyMember = parser.isSet(emptyMember);
    options.versionCode = parser.value(versionCode).toInt(&ok);
    if (!ok)
        die(QStringLiteral("bad version code \"%1\"").arg(parser.value(versionCode)));
    options.versionName = parser.value(versionName);
    // "KEY=N" with N an integer in [low, high].
    auto keyed = [](const QCommandLineOption &option, const QString &value, int low, int high) {
        // Splitting at the last equals sign lets the key contain one: "a=b=5" gives the key "a=b"
        // and the number 5.
        const int eq = value.lastIndexOf(QLatin1Char('='));
        bool good = false;
        // With no equals sign, or with nothing before it, the number is not parsed and good stays
        // false, so the check below rejects the value.
        const int n = eq > 0 ? value.mid(eq + 1).trimmed().toInt(&good) : 0;
        if (!good || n < low || n > high)
            die(QStringLiteral("--%1: expected KEY=N (N from %2 to %3), got \"%4\"")
                    .arg(option.names().constLast()).arg(low).arg(high).arg(value));
        // Reached only with a number in range, because die() does not return.
        return std::pair<QString, int>(value.left(eq).trimmed(), n);
    };
    for (const QString &value : parser.values(siteLatency)) {
        // At most 600000 ms, which is ten minutes.
        const auto [key, ms] = keyed(siteLatency, value, 0, 600000);
        options.siteLatency.insert(key, ms);
    }
    for (const QString &value : parser.values(failSite)) {
        // Only error statuses are accepted, 400 to 599; a value such as 200 ends the program with
        // a message.
        const auto [key, status] = keyed(failSite, value, 400, 599);
        options.siteFailure.insert(key, status);
    }
    for (const QString &value : parser.values(versionPlatform)) {
        if (value.trimmed().isEmpty())
            die(QStringLiteral("--version-platform: empty platform"));
        options.versionPlatforms << value.trimmed();
    }
    CatalogueExtras extras;
    for (const QString &value : parser.values(channelSize)) {
        const auto [path, n] = keyed(channelSize, value, 0, 100000);
        extras.channelSizes.insert(path, n);
    }
    extras.sourcelessTitle = parser.isSet(sourcelessTitle);
    extras.sequels = parser.isSet(sequels);
    // Read only when given, so the default in CatalogueExtras stays in force otherwise. Text that
    // is not a number and counts outside 0 to 200 are refused.
    if (parser.isSet(extraSites)) {
        extras.extraSites = parser.value(extraSites).toInt(&ok);
        if (!ok || extras.extraSites < 0 || extras.extraSites > 200)
            die(QStringLiteral("bad number of extra sites \"%1\"").arg(parser.value(extraSites)));
    }
    // Pairs each fault option with its kind, so that one loop can parse all four. The rules land
    // in options.faults in the order of this table, and within one kind in command-line order,
    // whatever the mix on the command line.
    const std::pair<const QCommandLineOption *, FaultRule::Kind> faultOptions[] = {
        {&hang, FaultRule::Kind::Hang},
        {&fail, FaultRule::Kind::Status},
        {&malformed, FaultRule::Kind::Malformed},
        {&latency, FaultRule::Kind::Latency}};
    for (const auto &[option, kind] : faultOptions) {
        for (const QString &value : parser.values(*option)) {
            FaultRule rule;
            QString error;
            // parse() supplies the reason, and the message puts the long option name in front,
            // which is the last of the option's names.
            if (!FaultRule::parse(kind, value, &rule, &error))
                die(QStringLiteral("--%1: %2").arg(option->names().constLast(), error));
            options.faults.append(rule);
        }
    }

    Catalogue cat;
    QString error;
    // The extras are added to a loaded catalogue, so extend() is skipped when load() fails. Both
    // report through the same error text.
    if (!cat.load(parser.value(catalogue), &error) || !cat.extend(extras, &error))
        die(error);

    // Stays null with --no-media, so later uses have to check it.
    MediaLibrary *media = nullptr;
    if (!parser.isSet(noMedia)) {
        QString dir = parser.value(mediaDir);
        if (dir.isEmpty())
            dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/quorlin-content-server");
        // Half the processor threads, kept between 1 and 8: 12 threads give 6 jobs, a single one
        // gives 0 raised to 1, and 32 give 16 cut to 8.
        int jobs = qBound(1, QThread::idealThreadCount() / 2, 8);
        // A number given by the user is not capped at 8. Text that is not a number reads as 0 and
        // becomes 1.
        if (parser.isSet(mediaJobs))
            jobs = qMax(1, parser.value(mediaJobs).toInt());
        // Owned by the application object, so leaving main() runs its destructor, which stops
        // ffmpeg and removes unfinished folders. The service is a later local and is destroyed
        // before it.
        media = new MediaLibrary(dir, jobs, &app);
        // Connect before start(), which can emit allDone itself when there is nothing to make.
        QObject::connect(media, &MediaLibrary::allDone, &app, [media](int made, int failed, qint64 ms) {
            say(QStringLiteral("media ready in %1: %2 made, %3 failed, %4 ms")
                    .arg(media->cacheFolder()).arg(made).arg(failed).arg(ms));
        });
    }

    if (parser.isSet(prepareMedia)) {
        if (!media)
            die(QStringLiteral("--prepare-media and --no-media exclude each other"));
        // Queued, because allDone may come from inside start(), before the event loop runs, and an
        // exit() at that moment would have no effect. The queued call is delivered once exec() is
        // running, and its status becomes the result of the program.
        QObject::connect(media, &MediaLibrary::allDone, &app, [](int, int failed, qint64) {
            QCoreApplication::exit(failed > 0 ? 1 : 0);
        }, Qt::QueuedConnection);
        media->start();
        return app.exec();
    }

    // The catalogue is moved into the service, so cat must not be used after this line.
    ContentService service(std::move(cat), options, media);
    if (parser.isSet(log) && !service.openLog(parser.value(log), &error))
        die(error);

    // The handler keeps a reference to the service, which must outlive the server. Locals are
    // destroyed in reverse order, so the service has to be declared first.
    HttpServer server([&service](const HttpRequest &r, HttpResponder respond) { service.handle(r, std::move(respond)); });
    if (!server.listen(quint16(portNumber)))
        die(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(portNumber).arg(server.errorString()));
    // Set after listen(), because with port 0 the real number is known only then.
    // MemberStore::profile() shows why the base matters: it builds full image addresses from such
    // a text.
    service.setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    // Printed once the port is open, so a test can wait for this line, read the port from it and
    // connect.
    say(QStringLiteral("listening on 127.0.0.1:%1").arg(server.port()));
    // Started after the last check that can end the program. The clips are then made in the
    // background while the event loop runs.
    if (media)
        media->start();
    return app.exec();
}
