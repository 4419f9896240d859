#pragma once

struct sqlite3;

// Account names are unique without regard to case for every script, which
// SQLite's own NOCASE (ASCII only) cannot give: every connection to a data
// file needs this collation, NOCASE_UNICODE. False when it could not be added.
bool addCaselessCollation(sqlite3* handle);
