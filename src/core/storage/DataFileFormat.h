#pragma once

// How our SQLite files identify themselves (PRAGMA application_id and
// user_version), so another program's file is never taken for ours.
namespace DataFileFormat {
inline constexpr int ApplicationId = 0x54616D4C; // "TamL"
// Accounts, entries and the settings row with ShowAtStartup only.
inline constexpr int BaseSchema = 1;
// With login, reminder, detail, currency and net-balance columns.
inline constexpr int DetailSchema = 2;
// Account names compared through a stored key instead of a collation that
// only this program had.
inline constexpr int NameKeySchema = 3;
// With each account's last import, so that it can be undone, and its import profiles.
inline constexpr int ImportSchema = 4;
// With the indexes accounts are compared with.
inline constexpr int BenchmarkSchema = 5;
inline constexpr int CurrentSchema = BenchmarkSchema;
} // namespace DataFileFormat
