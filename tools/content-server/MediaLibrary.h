#pragma once

// The clips the server streams, made once with ffmpeg into a cache folder and reused by every
// later start: forty short 640x360 episodes (each its own test pattern, tint, tone and a
// burned-in episode number and running time) and one 1080p clip. Every clip exists as an MP4
// with a keyframe every second and as an HLS playlist with 4-second segments.
//
// Each clip is made in a private temporary folder and renamed into place when complete, so
// several servers may share one cache folder and a half-made clip is never served.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QProcess;

class MediaLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEpisodeClips = 40;
    static constexpr int kClipSeconds = 24;

    MediaLibrary(const QString &cacheDir, int jobs, QObject *parent = nullptr);
    ~MediaLibrary() override;

    // Starts making the missing clips. Without ffmpeg nothing is made and every clip stays
    // unavailable.
    void start();

    static QStringList clipNames();
    // The clip of an episode number counted from 1 ("ep01" … "ep40", wrapping around).
    static QString clipForEpisode(int number);

    bool isKnown(const QString &clip) const;
    bool isReady(const QString &clip) const;
    bool hasFailed(const QString &clip) const;
    QString clipFolder(const QString &clip) const;
    QString cacheFolder() const { return m_root; }

    // Calls `done(true)` once the clip is ready (at once when it already is), or
    // `done(false)` when it cannot be made. A clip someone waits for is made next.
    void whenReady(const QString &clip, std::function<void(bool)> done);

signals:
    void allDone(int made, int failed, qint64 elapsedMs);

private:
    void startMore();
    void runEncode(const QString &clip, bool withText);
    void runSegment(const QString &clip, const QString &tmp);
    void finished(const QString &clip, bool ok);
    QStringList encodeArguments(const QString &clip, bool withText, const QString &out) const;

    QString m_root;
    QString m_ffmpeg;
    int m_jobs;
    QList<QString> m_queue;
    QSet<QString> m_running;
    QHash<QString, QProcess *> m_processes;
    QSet<QString> m_ready;
    QSet<QString> m_failed;
    QHash<QString, QList<std::function<void(bool)>>> m_waiters;
    int m_made = 0;
    qint64 m_startedMs = 0;
    bool m_reported = false;
};
