#pragma once

#include <QString>

// A data file of the older schema at path, as the first version of the
// program left it: two accounts (one named with an apostrophe), three entries.
void makeOlderFile(const QString& path);
