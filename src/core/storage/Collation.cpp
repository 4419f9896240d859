/*
 * Registers a caseless SQLite collation that compares UTF-16 text through Qt, so names in any
 * script match without regard to case.
 */
#include "Collation.h"

#include <QStringView>
#include <sqlite3.h>

namespace {

int compareCaseless(void*, int lenA, const void* a, int lenB, const void* b) {
    // SQLite passes lengths in bytes; halving gives UTF-16 code units.
    const QStringView left(static_cast<const char16_t*>(a), lenA / 2);
    const QStringView right(static_cast<const char16_t*>(b), lenB / 2);
    return left.compare(right, Qt::CaseInsensitive);
}

} // namespace

bool addCaselessCollation(sqlite3* handle) {
    return handle && sqlite3_create_collation_v2(handle, "NOCASE_UNICODE", SQLITE_UTF16, nullptr,
                                                 compareCaseless, nullptr) == SQLITE_OK;
}
