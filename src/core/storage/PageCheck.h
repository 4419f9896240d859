#pragma once

#include "DbError.h"

#include <QString>

#include <future>
#include <optional>

// A scan of every page of a data file (SQLite's quick_check) on a read-only
// connection of its own, in another thread, so the file's first reads need
// not wait for it.
class PageCheck {
public:
    explicit PageCheck(const QString& path);
    // Waits for the scan if it is still running (a destroyed check waits too).
    ~PageCheck();
    PageCheck(const PageCheck&) = delete;
    PageCheck& operator=(const PageCheck&) = delete;

    // Waits for the scan: nothing for a sound file; else the damage found
    // (SQLITE_CORRUPT), or why the file could not be scanned (locked by
    // another program past the wait, unreadable).
    std::optional<DbError> fault();

private:
    std::future<std::optional<DbError>> m_scan;
    std::optional<std::optional<DbError>> m_fault;
};
