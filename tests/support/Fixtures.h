#pragma once

#include "core/exchange/ImportProfiles.h"

#include <QString>

// A data file of the older schema at path, as the first version of the
// program left it: two accounts (one named with an apostrophe), three entries.
void makeOlderFile(const QString& path);

// A profile for "Tag|Wert|Notiz" files, whose columns no guess finds:
// day-first dates, decimal commas, date, amount and comment.
ImportProfiles::Profile pipedBankProfile();
