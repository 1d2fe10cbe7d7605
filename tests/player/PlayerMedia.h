#pragma once

// Media for the player tests, made with ffmpeg when a test starts: a short MP4 (faststart, a
// keyframe every second, a test picture and a tone) and the same clip cut into an HLS playlist
// with one-second segments. Every run of a test makes its media in a folder of its own below
// the folder its environment names (QUORLIN_TEST_TMP, else the system's temporary folder),
// removed when the run ends: two runs at once never touch each other's files.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace playertest {

// This run's own folder for media and scratch files.
inline QString runDir()
{
    static QTemporaryDir dir = [] {
        const QString root = qEnvironmentVariable("QUORLIN_TEST_TMP", QDir::tempPath());
        QDir().mkpath(root);
        return QTemporaryDir(root + QStringLiteral("/player-run-XXXXXX"));
    }();
    return dir.path();
}

struct Media
{
    QString dir;
    bool ok = false;
};

inline bool runFfmpeg(const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes clip.mp4 and hls/index.m3u8 (+ hls/segNNN.ts) of the given length and picture size.
inline Media makeMedia(const QString &name, double seconds, const QString &size = "320x180",
                       int fps = 25)
{
    Media m;
    if (runDir().isEmpty())
        return m;
    m.dir = runDir() + "/" + name;
    QDir(m.dir).removeRecursively();
    QDir().mkpath(m.dir + "/hls");
    const QString t = QString::number(seconds);
    const QString g = QString::number(fps);
    m.ok = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + g, "-f", "lavfi",
                      "-i", "sine=frequency=440:sample_rate=48000", "-t", t, "-c:v", "libx264",
                      "-preset", "ultrafast", "-g", g, "-keyint_min", g, "-pix_fmt", "yuv420p",
                      "-c:a", "aac", "-b:a", "64k", "-movflags", "+faststart", "clip.mp4"},
                     m.dir)
           && runFfmpeg({"-i", "clip.mp4", "-c", "copy", "-f", "hls", "-hls_time", "1",
                         "-hls_playlist_type", "vod", "-hls_segment_filename", "hls/seg%03d.ts",
                         "hls/index.m3u8"},
                        m.dir);
    return m;
}

} // namespace playertest
