#pragma once

#include <QString>

#include <optional>

// One running copy per home, held by an advisory lock on a file that names
// the process and its computer. The lock goes with the process, so one left
// behind by a copy that crashed, or an empty or unreadable file, is taken
// over; one naming another computer is not. Taking it writes a few bytes and
// syncs nothing.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // nullopt once this copy holds the lock; otherwise why it cannot: a live
    // copy here, a copy on another computer, or a lock file that cannot be made.
    std::optional<QString> acquire();

private:
    QString m_path;
    int m_handle = -1;
};
