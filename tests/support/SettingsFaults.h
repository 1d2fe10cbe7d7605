#pragma once

// Real faults of the settings folder, for tests of writes that fail. Tests run as root, and
// root writes a read-only file all the same, so these break the folder itself:
//
//   FolderReplacedByFile gone(dir);   // dir holds the settings file
//   gone.apply();                     // dir is now a plain file; the folder waits aside
//   ... a write fails (a new file cannot be made in dir) ...
//   gone.repair();                    // the folder, as it was, is back
//
//   FullDisk disk(dir);               // dir becomes a small tmpfs of its own (needs root with
//   if (!disk.mounted()) QSKIP(...);  // the right to mount; skip without it)
//   ... put the settings file in dir ...
//   disk.fill();                      // no byte left
//   ... a write fails ...
//   disk.free();
//
// Header-only, like the rest of tests/support's store helpers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quorlin::test {

class FolderReplacedByFile
{
public:
    explicit FolderReplacedByFile(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}
    ~FolderReplacedByFile() { repair(); }
    FolderReplacedByFile(const FolderReplacedByFile &) = delete;
    FolderReplacedByFile &operator=(const FolderReplacedByFile &) = delete;

    bool apply()
    {
        if (m_applied)
            return true;
        QDir(aside()).removeRecursively();
        if (!QDir().rename(m_folder, aside()))
            return false;
        QFile file(m_folder);
        if (!file.open(QIODevice::WriteOnly)) {
            QDir().rename(aside(), m_folder);
            return false;
        }
        file.write("not a folder\n");
        m_applied = true;
        return true;
    }

    void repair()
    {
        if (!m_applied)
            return;
        QFile::remove(m_folder);
        QDir().rename(aside(), m_folder);
        m_applied = false;
    }

    // Where a file of the folder is while the fault lasts.
    QString path(const QString &name) const { return (m_applied ? aside() : m_folder) + QLatin1Char('/') + name; }

private:
    QString aside() const { return m_folder + QStringLiteral(".aside"); }

    QString m_folder;
    bool m_applied = false;
};

class FullDisk
{
public:
    explicit FullDisk(QString folder, qint64 bytes = 512 * 1024) : m_folder(QDir::cleanPath(std::move(folder)))
    {
        const QByteArray path = QFile::encodeName(m_folder);
        ::umount2(path.constData(), MNT_DETACH); // left over from a run that did not end
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }

    // Writes a filler file until the file system has no room left; true when it is full.
    bool fill()
    {
        const QByteArray path = QFile::encodeName(filler());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 1 << 20; ++i) {
            // A block that fits only in part is written in part; the next one fails.
            if (::write(fd, block.constData(), block.size()) < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        ::close(fd);
        return full;
    }

    void free() { QFile::remove(filler()); }

private:
    QString filler() const { return m_folder + QStringLiteral("/filler"); }

    QString m_folder;
    bool m_mounted = false;
};

} // namespace quorlin::test
