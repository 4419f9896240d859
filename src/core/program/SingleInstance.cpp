#include "SingleInstance.h"

#include <QSysInfo>

SingleInstance::SingleInstance(const QString& lockFile) : m_path(lockFile), m_lock(lockFile) {
    // Only a dead owner makes a lock stale, however old it is.
    m_lock.setStaleLockTime(0);
}

std::optional<QString> SingleInstance::acquire() {
    if (m_lock.tryLock(0))
        return std::nullopt;
    if (m_lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        if (!m_lock.getLockInfo(&pid, &host, &application)) {
            // Empty or unreadable: no copy can be its owner.
            if (m_lock.removeStaleLockFile() && m_lock.tryLock(0))
                return std::nullopt;
            return QStringLiteral("The lock file %1 cannot be read or replaced; a folder of that name may be in its "
                                  "place.")
                .arg(m_path);
        }
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            return QStringLiteral("The data of this home is in use by Tamarindledger on the computer %1. If it is not "
                                  "running there, delete the file %2 to take it over.")
                .arg(host, m_path);
        return QStringLiteral("Tamarindledger is already running.");
    }
    if (m_lock.error() == QLockFile::PermissionError)
        return QStringLiteral("The lock file %1 could not be made: its folder is read-only or not yours.").arg(m_path);
    return QStringLiteral("The lock file %1 could not be made; the disk may be full.").arg(m_path);
}
