#pragma once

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

    // What the scan found: "ok" for a sound file, else the first fault or
    // why the file could not be read. Waits for the scan.
    QString result();

private:
    std::future<QString> m_scan;
    std::optional<QString> m_result;
};
