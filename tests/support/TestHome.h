#pragma once

#include "core/program/HomePaths.h"

#include <QByteArray>
#include <QDate>
#include <QTemporaryDir>

#include <sys/resource.h>

// A fresh, empty home in a temporary folder, with the locale fixed to en_US,
// and a configuration folder of its own outside it.
class TestHome {
public:
    TestHome();
    HomePaths paths() const { return HomePaths(m_dir.path(), configDir()); }
    QString path() const { return m_dir.path(); }
    QString configDir() const { return m_config.path(); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
};

// The fixed "today" of the tests.
inline QDate testToday() { return QDate(2026, 3, 15); }

QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// The permission bits of a file or folder, as in 0600.
int unixMode(const QString& path);

// A full disk, as this process sees it while this lives: no file it writes
// grows past the limit (and the write fails instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
};

// File permissions bind root too while this lives: the thread's file-system
// user becomes "nobody" (root ignores permissions, and CI runs as root). The
// tree is handed to that user so only the permissions a test sets count.
class UnprivilegedFiles {
public:
    explicit UnprivilegedFiles(const QString& tree);
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    bool m_switched = false;
};
