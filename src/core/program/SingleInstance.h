#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

// One running copy per home. A lock left behind by a copy that crashed, or
// one that is empty or unreadable, is taken over: no live copy owns it.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile);
    // nullopt once this copy holds the lock; otherwise why it cannot: a live
    // copy here, a copy on another computer, or a lock file that cannot be made.
    std::optional<QString> acquire();

private:
    QString m_path;
    QLockFile m_lock;
};
