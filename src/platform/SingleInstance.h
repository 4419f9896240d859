#pragma once

#include <QLockFile>
#include <QString>

// One running copy per home. A lock left behind by a copy that crashed is
// taken over, since its process no longer exists.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile);
    // False when another live copy holds the lock.
    bool acquire();

private:
    QLockFile m_lock;
};
