#pragma once

#include <QString>

// The writers of an encrypted data file one at a time, across programs and
// across homes that share its folder: each save reads, changes and replaces
// the whole file, so two at once would lose one. An advisory lock on a file
// beside the data file's real path, naming its holder. It goes with the
// process, so one left by a program that crashed is taken over.
class WriterLock {
public:
    // Waits up to `waitMilliseconds`, then throws DbError (SQLITE_BUSY)
    // naming the program that holds it.
    explicit WriterLock(const QString& dataFile, int waitMilliseconds = 10000);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int m_handle = -1;
};
