#pragma once

#include "SealedFile.h"

#include <QStringList>

// The copies of the data file a home keeps beside it: the snapshots, the
// file as it was before the last compaction ("_old") and the copies a sync
// tool left. When the file's encryption is turned on or off or its key
// changes, they follow it, so that no copy in the home is in another form
// than the data file.
namespace HomeCopies {

QStringList list(const QString& dataFile);

struct Outcome {
    int converted = 0;
    // Ours (snapshots, "_old") that could not be read or rewritten: removed.
    QStringList removed;
    // A sync tool's copies that could not be read or rewritten: the user's, never removed.
    QStringList leftAsTheyWere;
    // Why the last of those could not be rewritten, as the system said it.
    QString cause;
    // What happened to the copies, in words; "" when there was nothing to tell.
    QString text() const;
};

// Every copy read as it is (plain, or sealed under `from`) and written again
// under `to` (plain when nullptr), each in one step, with its time kept.
Outcome convert(const QString& dataFile, const SealedFile* from, const SealedFile* to);
// Every copy still plain sealed under `seal`, as an encryption cut short
// left them; only the first bytes of the others are read.
Outcome sealPlainCopies(const QString& dataFile, const SealedFile& seal);

} // namespace HomeCopies
