#pragma once

#include "core/exchange/ImportProfiles.h"

#include <QString>

class TestHome;

// A data file of the older schema at path, as the first version of the
// program left it: two accounts (one named with an apostrophe), three entries.
void makeOlderFile(const QString& path);

// A profile for "Tag|Wert|Notiz" files, whose columns no guess finds:
// day-first dates, decimal commas, date, amount and comment.
ImportProfiles::Profile pipedBankProfile();

// A home whose sample account holds about 4,200 entries with long comments,
// beside the free pages of 1,800 deleted ones.
void makeLargeHome(const TestHome& home);
// A page among the large home's entries overwritten with zeros, as a failing
// disk leaves one; its number.
int zeroPageAmongEntries(const QString& dataFile);
