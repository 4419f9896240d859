#include "SingleInstance.h"

SingleInstance::SingleInstance(const QString& lockFile) : m_lock(lockFile) {
    // Only a dead owner makes a lock stale, however old it is.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire() { return m_lock.tryLock(0); }
