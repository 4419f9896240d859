/*
 * Takes an exclusive advisory flock on a hidden ".<name>.writer" file beside the data file's
 * resolved path. It polls every 50 ms until the lock is free or the wait is used up. It then
 * writes the holder's process id and application name into the file, so a program left waiting can
 * say who holds it. The lock lasts as long as the object keeps its handle open.
 */
#include "WriterLock.h"

#include "DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Beside the file the data file's name stands for, so that homes reaching it through a link share it.
QString lockFileOf(const QString& dataFile) {
    const QFileInfo info(dataFile);
    // canonicalFilePath resolves links but returns an empty string for a file that does not exist
    // yet, so a new data file falls back to its absolute path.
    const QString real = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QFileInfo target(real);
    // Example: "/home/u/data.mdb" gives "/home/u/.data.mdb.writer".
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".writer");
}

QString holderOf(int handle) {
    char bytes[256];
    // pread reads from offset 0 without moving the file offset and leaves room below 256 bytes; a
    // failed read (-1) is treated as an empty file.
    const ssize_t read = ::pread(handle, bytes, sizeof bytes - 1, 0);
    const QList<QByteArray> lines = QByteArray(bytes, read > 0 ? qsizetype(read) : 0).split('\n');
    // A file without a newline, or with an empty first line, gives no usable holder, for instance
    // while the holder is still truncating it.
    if (lines.size() < 2 || lines[0].isEmpty())
        return QStringLiteral("another program");
    // Example: "1234\nLedger\n" reads as "Ledger (process 1234)".
    return QStringLiteral("%1 (process %2)").arg(QString::fromUtf8(lines[1]), QString::fromUtf8(lines[0]));
}

} // namespace

WriterLock::WriterLock(const QString& dataFile, int waitMilliseconds) {
    const QString path = lockFileOf(dataFile);
    // O_NOFOLLOW refuses a link placed at the lock path, and O_CLOEXEC keeps child processes from
    // inheriting, and so holding, the lock.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // ENOSPC becomes SQLITE_FULL so a caller can tell a full disk from a lock that cannot be
    // opened.
    if (handle < 0)
        throw DbError(errno == ENOSPC ? SQLITE_FULL : SQLITE_CANTOPEN,
                      QStringLiteral("The lock %1 that keeps two programs from saving the data file at once could "
                                     "not be made (%2).")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    // Only the sleeps are counted. With the default 10000 the lock is tried 201 times over 200
    // sleeps; with 0 it is tried once and then the constructor throws.
    for (int waited = 0; ::flock(handle, LOCK_EX | LOCK_NB) != 0; waited += 50) {
        if (waited >= waitMilliseconds) {
            // The holder is read before the handle is closed, because holderOf needs it.
            const QString holder = holderOf(handle);
            ::close(handle);
            throw DbError(SQLITE_BUSY, QStringLiteral("The data file is being saved by %1, which has not finished "
                                                      "in %2 seconds; nothing was saved. Try again when it has.")
                                           .arg(holder)
                                           .arg(waitMilliseconds / 1000));
        }
        QThread::msleep(50);
    }
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QCoreApplication::applicationName().toUtf8() + '\n';
    // Truncating first stops a shorter id from leaving bytes of the previous holder. A failed
    // write is ignored, since the text is only read back to name the holder.
    if (::ftruncate(handle, 0) == 0)
        (void)::pwrite(handle, holder.constData(), size_t(holder.size()), 0);
    // The handle is stored only once the lock is held; each throw above closes it itself, because
    // a constructor that throws gets no destructor call.
    m_handle = handle;
}

WriterLock::~WriterLock() {
    // Closing the file lets the lock go; the file stays for the next writer.
    ::close(m_handle);
}
