#include "PageCheck.h"

#include "Collation.h"

#include <sqlite3.h>

namespace {

QString scanPages(const QByteArray& path) {
    sqlite3* handle = nullptr;
    QString found;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !addCaselessCollation(handle)) {
        found = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory");
    } else {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            found =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            found = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return found;
}

} // namespace

PageCheck::PageCheck(const QString& path)
    : m_scan(std::async(std::launch::async, scanPages, path.toUtf8())) {}

PageCheck::~PageCheck() {
    if (m_scan.valid())
        m_scan.wait();
}

QString PageCheck::result() {
    if (!m_result)
        m_result = m_scan.get();
    return *m_result;
}
