#pragma once

#include <QString>

// The form in which account names are compared: Unicode NFC, then case
// folded. The data file keeps it beside each name under a UNIQUE constraint,
// so any SQLite tool sees the same rule the program applies.
QString accountNameKey(const QString& name);
