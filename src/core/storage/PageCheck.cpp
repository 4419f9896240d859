/*
 * Checks every page of a data file with SQLite's quick_check, on a read-only connection of its
 * own, in a thread that std::async starts at construction. fault() waits for that thread once and
 * keeps its answer, since a future yields its value only once. The destructor waits for a scan
 * still running.
 */
#include "PageCheck.h"

#include "Collation.h"

#include <sqlite3.h>

namespace {

// As long as the window's own connection waits for a lock.
constexpr int BusyWaitMs = 5000;

std::optional<DbError> scanPages(const QByteArray& path) {
    sqlite3* handle = nullptr;
    std::optional<DbError> fault;
    // The caseless collation is registered before the scan, so schema entries that name it can be
    // read. A handle still null after a failed open means SQLite could not allocate the connection
    // at all.
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        !addCaselessCollation(handle)) {
        fault = handle ? DbError(sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)))
                       : DbError(SQLITE_NOMEM, QStringLiteral("out of memory"));
    } else {
        sqlite3_busy_timeout(handle, BusyWaitMs);
        sqlite3_stmt* statement = nullptr;
        // quick_check(1) stops at the first problem, so its one row is either "ok" or that
        // problem's text, which becomes the reported damage.
        if (sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const QString found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (found != QLatin1String("ok"))
                fault = DbError::damagedFile(found);
        } else {
            fault = DbError(sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return fault;
}

} // namespace

PageCheck::PageCheck(const QString& path) : m_scan(std::async(std::launch::async, scanPages, path.toUtf8())) {}

PageCheck::~PageCheck() {
    if (m_scan.valid())
        m_scan.wait();
}

// The outer optional is empty until the scan has been collected; later calls return the kept
// answer without touching the future.
std::optional<DbError> PageCheck::fault() {
    if (!m_fault)
        m_fault = m_scan.get();
    return *m_fault;
}
