/*
 * File-system helpers for saves that outlast a kill or a power cut. They can fsync a file or its
 * folder, and find the file a link names. replaceFileWhole writes bytes to a private ".saving"
 * file beside the target, syncs it, renames it over the target and syncs the folder.
 * removeUnfinishedSave drops such a ".saving" file left by a save killed before its rename. Both
 * work on the resolved path, so a linked data file is saved where the link points and the link
 * stays.
 */
#include "Files.h"

#include "DbError.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool syncFolderOf(const QString& file) {
    // The folder is opened read-only just to fsync it, which is what makes a rename inside it
    // lasting.
    const int folder = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    // errno is kept across close, which may change it, so callers see the cause of the fsync
    // failure.
    const int error = errno;
    ::close(folder);
    errno = error;
    return synced;
}

bool syncFile(const QString& file) {
    const int handle = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    const int error = errno;
    ::close(handle);
    errno = error;
    return synced;
}

namespace {
QString unfinishedSaveOf(const QString& path) { return path + QStringLiteral(".saving"); }
} // namespace

QString writtenPath(const QString& path) {
    const QFileInfo info(path);
    // A dangling link does not exist(), so the link's own path is returned and a save then puts a
    // file in the link's place.
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

void removeUnfinishedSave(const QString& path) {
    // Only a file a save left: a link or a folder of that name is not ours to remove.
    const QString building = unfinishedSaveOf(writtenPath(path));
    struct stat found {};
    // lstat does not follow links, so S_ISREG holds only for a regular file of that name.
    if (::lstat(QFile::encodeName(building).constData(), &found) == 0 && S_ISREG(found.st_mode))
        QFile::remove(building);
}

void replaceFileWhole(const QString& given, const QByteArray& bytes) {
    const QString path = writtenPath(given);
    const QString building = unfinishedSaveOf(path);
    const QByteArray name = QFile::encodeName(building);
    // What a save left is replaced; anything else there is never followed nor removed.
    struct stat found {};
    if (::lstat(name.constData(), &found) == 0) {
        if (!S_ISREG(found.st_mode))
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("The file %1 could not be saved: %2 is in the way, and it "
                                                          "is a link or a folder, not a file a save left. Move it "
                                                          "away, then try again.")
                                               .arg(path, building));
        ::unlink(name.constData());
    }
    // Each failure removes the temporary file and throws; ENOSPC maps to SQLITE_FULL so a full
    // disk is told apart from other I/O errors.
    const auto failed = [&](const QString& step, int cause) {
        ::unlink(name.constData());
        throw DbError(cause == ENOSPC ? SQLITE_FULL : SQLITE_IOERR,
                      QStringLiteral("The file %1 could not be %2 (%3).")
                          .arg(path, step, QString::fromLocal8Bit(std::strerror(cause))));
    };
    // O_EXCL and O_NOFOLLOW fail if anything took that name after the unlink above, so no link is
    // ever followed; mode 0600 keeps the file private.
    const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        failed(QStringLiteral("written"), errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle, bytes.constData() + done, size_t(bytes.size() - done));
        // A write interrupted by a signal is retried; a short write loops for the bytes still
        // left.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero-byte write sets no errno, so it is reported as a full disk.
            const int cause = written < 0 ? errno : ENOSPC;
            ::close(handle);
            failed(QStringLiteral("written"), cause);
        }
        done += written;
    }
    // Synced before the rename, so the target name never points at data that is not yet on the
    // disk.
    if (::fsync(handle) != 0) {
        const int cause = errno;
        ::close(handle);
        failed(QStringLiteral("written to the disk"), cause);
    }
    if (::close(handle) != 0)
        failed(QStringLiteral("written"), errno);
    if (std::rename(name.constData(), QFile::encodeName(path).constData()) != 0)
        failed(QStringLiteral("put in place"), errno);
    // By now the rename has put the new file in place; the unlink in failed finds no temporary
    // name and changes nothing.
    if (!syncFolderOf(path))
        failed(QStringLiteral("written to the disk (its folder could not be synced, so it may not outlast a power "
                              "cut)"),
               errno);
}
