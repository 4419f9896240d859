/*
 * Keeps one copy of the program on a home. acquire opens the lock file, tries an exclusive
 * non-blocking flock and reads the host left on it. Once the lock is held and the host is this one
 * or none, it rewrites the file with this process's pid, name and host. The descriptor stays open
 * in m_handle to hold the lock; the destructor removes the file, then closes it.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The computer named on the lock's third line ("pid\nprogram\nhost\n"); "" when none can be read.
QString hostOf(int handle) {
    char bytes[512];
    // Reads at most 511 bytes from offset 0, whatever the file position; anything later is
    // ignored.
    const ssize_t read = ::pread(handle, bytes, sizeof bytes - 1, 0);
    if (read <= 0)
        return {};
    const QList<QByteArray> lines = QByteArray(bytes, qsizetype(read)).split('\n');
    return lines.size() >= 3 ? QString::fromUtf8(lines[2]).trimmed() : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString& lockFile) : m_path(lockFile) {}

SingleInstance::~SingleInstance() {
    if (m_handle < 0)
        return;
    QFile::remove(m_path);
    ::close(m_handle);
}

std::optional<QString> SingleInstance::acquire() {
    // O_NOFOLLOW refuses a symbolic link in the lock's place with ELOOP; mode 0600 applies only
    // when the file is created.
    const int handle = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0) {
        if (errno == EISDIR || errno == ELOOP)
            return QStringLiteral("The lock file %1 cannot be read or replaced; a folder of that name may be in its "
                                  "place.")
                .arg(m_path);
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return QStringLiteral("The lock file %1 could not be made: its folder is read-only or not yours.")
                .arg(m_path);
        return QStringLiteral("The lock file %1 could not be made; the disk may be full.").arg(m_path);
    }
    const bool held = ::flock(handle, LOCK_EX | LOCK_NB) == 0;
    // Read even when the lock is refused, so the message can name another computer.
    const QString host = hostOf(handle);
    const QString here = QSysInfo::machineHostName();
    // A lock taken here is still given back when the file names another computer; an empty host,
    // as from an empty file, counts as this one.
    if (!held || (!host.isEmpty() && host != here)) {
        ::close(handle);
        if (!host.isEmpty() && host != here)
            return QStringLiteral("The data of this home is in use by Tamarindledger on the computer %1. If it is "
                                  "not running there, delete the file %2 to take it over.")
                .arg(host, m_path);
        return QStringLiteral("Tamarindledger is already running.");
    }
    // Ours now: what was there is a dead copy's, or nothing readable.
    const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n' + here.toUtf8() + '\n';
    // Truncated first so a longer earlier content leaves no tail after the three new lines.
    if (::ftruncate(handle, 0) != 0 || ::pwrite(handle, owner.constData(), size_t(owner.size()), 0) != owner.size()) {
        ::close(handle);
        return QStringLiteral("The lock file %1 could not be made; the disk may be full.").arg(m_path);
    }
    m_handle = handle;
    return std::nullopt;
}
