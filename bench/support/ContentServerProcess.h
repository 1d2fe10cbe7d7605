#pragma once

// The local content server as a child process of a benchmark: started on a free port with the
// given options; gives "http://127.0.0.1:PORT" once it listens, or "" when the executable is
// missing or did not start within 20 s. stopContentServer ends it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace quorlin::bench {

inline QString startContentServer(QProcess &server, const QString &executable, const QStringList &options)
{
    if (!QFile::exists(executable))
        return {};
    server.setProgram(executable);
    server.setArguments(QStringList{"--port", "0"} + options);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    QByteArray out;
    QElapsedTimer t;
    t.start();
    static const QRegularExpression listening(QStringLiteral("listening on (127\\.0\\.0\\.1:[0-9]+)"));
    while (t.elapsed() < 20000 && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        out += server.readAll();
        const auto m = listening.match(QString::fromUtf8(out));
        if (m.hasMatch())
            return QStringLiteral("http://") + m.captured(1);
    }
    return {};
}

#ifdef QUORLIN_BINARY_DIR
// The content server of this build (QUORLIN_BINARY_DIR/bin).
inline QString startContentServer(QProcess &server, const QStringList &options)
{
    return startContentServer(server, QStringLiteral(QUORLIN_BINARY_DIR "/bin/quorlin-content-server"), options);
}
#endif

// Stops a server started by startContentServer (nothing when it is not running).
inline void stopContentServer(QProcess &server)
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.kill();
    server.waitForFinished(2000);
}

} // namespace quorlin::bench
