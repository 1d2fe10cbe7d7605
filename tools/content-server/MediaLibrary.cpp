/*
 * Makes a fixed set of test videos by running ffmpeg as child processes and tells callers when a
 * clip can be used. start() sorts the clip names into ready, failed or queued; startMore() takes
 * clips off the queue, runEncode() makes the MP4, runSegment() cuts it for HLS, and finished()
 * records the result, answers the waiters and calls startMore() again. The work advances through
 * QProcess::finished signals, so an event loop must run. Call start() before whenReady(), because
 * an empty queue with nothing running counts as the end of the work.
 */
#include "MediaLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Bump when the clips change, so that caches made by an older server are not reused.
const char kCacheVersion[] = "media-v2";

// The playlist comes from the second ffmpeg run, so an MP4 alone means that the clip was not
// finished.
bool clipComplete(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1String("/clip.mp4")) &&
           QFileInfo::exists(folder + QLatin1String("/index.m3u8"));
}

} // namespace

// At least one job: with zero, startMore() would leave the queue alone until someone waited for a
// clip.
MediaLibrary::MediaLibrary(const QString &cacheDir, int jobs, QObject *parent)
    : QObject(parent), m_root(QDir(cacheDir).absoluteFilePath(QLatin1String(kCacheVersion))),
      m_jobs(qMax(1, jobs))
{
}

MediaLibrary::~MediaLibrary()
{
    // Stop what is still being made and drop its half-made folder.
    for (auto it = m_processes.begin(); it != m_processes.end(); ++it) {
        // Disconnect before the kill, or the finished handlers would start the next step and
        // change m_processes during this loop.
        it.value()->disconnect(this);
        it.value()->kill();
        // Wait for the process to end, at most two seconds, so that it does not write into the
        // folder while it is removed.
        it.value()->waitForFinished(2000);
        // The name must stay the same as the one built in runEncode().
        QDir(m_root + QStringLiteral("/.tmp-%1-%2").arg(it.key()).arg(QCoreApplication::applicationPid())).removeRecursively();
    }
}

QStringList MediaLibrary::clipNames()
{
    QStringList names;
    for (int n = 1; n <= kEpisodeClips; ++n)
        names << clipForEpisode(n);
    // The large clip first: it takes longest.
    names.prepend(QStringLiteral("hd1080"));
    return names;
}

QString MediaLibrary::clipForEpisode(int number)
{
    // Numbers below 1 count as 1, and 41 gives (40 % 40) + 1 = 1, so it shares the clip of episode
    // 1.
    const int n = ((qMax(1, number) - 1) % kEpisodeClips) + 1;
    return QStringLiteral("ep%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool MediaLibrary::isKnown(const QString &clip) const
{
    return clipNames().contains(clip);
}

bool MediaLibrary::isReady(const QString &clip) const
{
    return m_ready.contains(clip);
}

bool MediaLibrary::hasFailed(const QString &clip) const
{
    return m_failed.contains(clip);
}

QString MediaLibrary::clipFolder(const QString &clip) const
{
    return m_root + QLatin1Char('/') + clip;
}

void MediaLibrary::start()
{
    m_startedMs = QDateTime::currentMSecsSinceEpoch();
    QDir().mkpath(m_root);
    // Half-made clips of servers that were stopped while making them.
    const QStringList leftovers = QDir(m_root).entryList({QStringLiteral(".tmp-*")}, QDir::Dirs | QDir::Hidden);
    for (const QString &name : leftovers) {
        // The last part after a dash is the process number: ".tmp-ep01-1234" gives "1234".
        const QString pid = name.section(QLatin1Char('-'), -1);
        // A live process has a folder under /proc, so its unfinished work is left alone. A folder
        // with this process's own number also stays; runEncode() empties it before use.
        if (!QFileInfo::exists(QStringLiteral("/proc/") + pid))
            QDir(m_root + QLatin1Char('/') + name).removeRecursively();
    }
    m_ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Each name lands in exactly one place. Finished clips are looked for first, so a filled cache
    // works without ffmpeg.
    for (const QString &clip : clipNames()) {
        if (clipComplete(clipFolder(clip)))
            m_ready.insert(clip);
        else if (m_ffmpeg.isEmpty())
            m_failed.insert(clip);
        else
            m_queue.append(clip);
    }
    if (m_ffmpeg.isEmpty() && !m_failed.isEmpty())
        qWarning("ffmpeg was not found: media cannot be made");
    // Needed even with an empty queue, since startMore() also emits allDone. The signal can
    // therefore arrive before start() returns.
    startMore();
}

// The callback may run before this method returns, or later from finished(). Several callers may
// wait for the same clip.
void MediaLibrary::whenReady(const QString &clip, std::function<void(bool)> done)
{
    if (m_ready.contains(clip)) {
        done(true);
        return;
    }
    if (m_failed.contains(clip) || !isKnown(clip)) {
        done(false);
        return;
    }
    m_waiters[clip].append(std::move(done));
    // A clip that is already being made is not in the queue and just gains a waiter. A queued one
    // moves to the front, where startMore() looks.
    if (m_queue.removeOne(clip))
        m_queue.prepend(clip);
    startMore();
}

// With two jobs and two clips running, a third starts if the first in the queue has a waiter. With
// three running nothing more starts, so the limit is passed by one at most.
void MediaLibrary::startMore()
{
    // One extra job for a clip someone is waiting for, so a request never waits behind the
    // whole queue.
    while (!m_queue.isEmpty() &&
           (m_running.size() < m_jobs || (m_running.size() == m_jobs && m_waiters.contains(m_queue.first())))) {
        const QString clip = m_queue.takeFirst();
        // The clip stays in this set through both ffmpeg runs and a retry without text, so it
        // counts as one job until finished().
        m_running.insert(clip);
        runEncode(clip, true);
    }
    if (m_queue.isEmpty() && m_running.isEmpty() && !m_reported) {
        m_reported = true;
        emit allDone(m_made, int(m_failed.size()), QDateTime::currentMSecsSinceEpoch() - m_startedMs);
    }
}

// Builds the ffmpeg command from the clip name alone: "ep07" gives number 7, pattern 7 % 5 = 2,
// hue 7 * 47 = 329 degrees and a tone of 220 + 105 = 325 Hz.
QStringList MediaLibrary::encodeArguments(const QString &clip, bool withText, const QString &out) const
{
    const bool hd = clip == QLatin1String("hd1080");
    const int number = hd ? 0 : clip.mid(2).toInt();
    const int fps = hd ? 30 : 24;
    const int seconds = hd ? 20 : kClipSeconds;
    static const char *patterns[] = {"testsrc2", "testsrc", "smptehdbars", "testsrc2", "rgbtestsrc"};
    const QString pattern = hd ? QStringLiteral("testsrc2") : QString::fromLatin1(patterns[number % 5]);
    const QString size = hd ? QStringLiteral("1920x1080") : QStringLiteral("640x360");
    QString video = QStringLiteral("%1=size=%2:rate=%3:duration=%4").arg(pattern, size).arg(fps).arg(seconds);
    if (!hd)
        video += QStringLiteral(",hue=h=%1").arg((number * 47) % 360);
    if (withText) {
        const QString label = hd ? QStringLiteral("1080P") : QStringLiteral("EP %1").arg(number, 2, 10, QLatin1Char('0'));
        const int big = hd ? 260 : 110;
        const int small = hd ? 72 : 30;
        video += QStringLiteral(",drawtext=font=Sans:text='%1':fontsize=%2:fontcolor=white:borderw=5:"
                                "x=(w-tw)/2:y=(h-th)/2-%3")
                     .arg(label).arg(big).arg(big / 4);
        // The backslash keeps ffmpeg from reading the colon as the end of the option.
        // QString::arg() leaves "%{" alone because no digit follows the percent sign.
        video += QStringLiteral(",drawtext=font=Sans:text='%{pts\\:hms}':fontsize=%1:fontcolor=white:borderw=3:"
                                "x=(w-tw)/2:y=h-th-%2")
                     .arg(small).arg(small);
    }
    const QString audio = QStringLiteral("sine=frequency=%1:duration=%2").arg(220 + number * 15).arg(seconds);
    // A keyframe interval equal to the frame rate, with scene cuts off, puts a keyframe at each
    // full second. runSegment() copies the streams and can cut only at keyframes.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), video,
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), audio,
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("superfast"),
            QStringLiteral("-crf"), hd ? QStringLiteral("28") : QStringLiteral("32"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-g"), QString::number(fps), QStringLiteral("-keyint_min"), QString::number(fps),
            QStringLiteral("-sc_threshold"), QStringLiteral("0"),
            QStringLiteral("-threads"), hd ? QStringLiteral("8") : QStringLiteral("2"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("48k"),
            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-shortest"),
            QStringLiteral("-movflags"), QStringLiteral("+faststart"), out};
}

void MediaLibrary::runEncode(const QString &clip, bool withText)
{
    const QString tmp = m_root + QStringLiteral("/.tmp-%1-%2").arg(clip).arg(QCoreApplication::applicationPid());
    // Also clears what a failed first try with text left behind.
    QDir(tmp).removeRecursively();
    QDir().mkpath(tmp);
    auto *proc = new QProcess(this);
    proc->setProcessChannelMode(QProcess::MergedChannels);
    m_processes.insert(clip, proc);
    connect(proc, &QProcess::finished, this, [this, proc, clip, tmp, withText](int code, QProcess::ExitStatus status) {
        // Remove the entry first: the next step stores its own process under the same clip name.
        m_processes.remove(clip);
        proc->deleteLater();
        if (status == QProcess::NormalExit && code == 0) {
            runSegment(clip, tmp);
        } else if (withText) {
            // drawtext needs a font through fontconfig; a plain pattern still tells episodes apart.
            qWarning("ffmpeg failed on %s with text (%s); trying without", qPrintable(clip),
                     proc->readAll().left(300).constData());
            runEncode(clip, false);
        } else {
            qWarning("ffmpeg failed on %s: %s", qPrintable(clip), proc->readAll().left(300).constData());
            QDir(tmp).removeRecursively();
            finished(clip, false);
        }
    });
    proc->start(m_ffmpeg, encodeArguments(clip, withText, tmp + QLatin1String("/clip.mp4")));
}

void MediaLibrary::runSegment(const QString &clip, const QString &tmp)
{
    auto *proc = new QProcess(this);
    proc->setProcessChannelMode(QProcess::MergedChannels);
    // Relative file names keep the temporary path out of the playlist, which must still work after
    // the folder is renamed.
    proc->setWorkingDirectory(tmp);
    m_processes.insert(clip, proc);
    connect(proc, &QProcess::finished, this, [this, proc, clip, tmp](int code, QProcess::ExitStatus status) {
        m_processes.remove(clip);
        proc->deleteLater();
        bool ok = status == QProcess::NormalExit && code == 0 && clipComplete(tmp);
        if (ok) {
            const QString target = clipFolder(clip);
            // The rename fails when the target folder already has files in it. The clip then
            // counts as made if that folder is complete.
            if (!QDir().rename(tmp, target)) {
                // Another server sharing the cache finished the same clip first.
                ok = clipComplete(target);
                QDir(tmp).removeRecursively();
            }
        } else {
            qWarning("ffmpeg could not segment %s: %s", qPrintable(clip), proc->readAll().left(300).constData());
            QDir(tmp).removeRecursively();
        }
        if (ok)
            ++m_made;
        finished(clip, ok);
    });
    proc->start(m_ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("clip.mp4"),
                           QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("hls"),
                           QStringLiteral("-hls_time"), QStringLiteral("4"),
                           QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
                           QStringLiteral("-hls_segment_filename"), QStringLiteral("seg%03d.ts"),
                           QStringLiteral("index.m3u8")});
}

void MediaLibrary::finished(const QString &clip, bool ok)
{
    m_running.remove(clip);
    if (ok)
        m_ready.insert(clip);
    else
        m_failed.insert(clip);
    // The result is stored and the list taken out before the calls, so a callback may call
    // whenReady() again and is answered at once.
    const auto waiters = m_waiters.take(clip);
    for (const auto &w : waiters)
        w(ok);
    startMore();
}
