#pragma once

#include "SealedFile.h"

#include <QStringList>

#include <vector>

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

// Every copy read as it is (plain, or sealed under `from` or one of the
// `earlier` keys) and written again under `to` (plain when nullptr), each in
// one step, with its time kept. A plain copy that cannot be sealed is removed,
// unless a sync tool's; a sealed one that cannot be read is left as it is.
Outcome convert(const QString& dataFile, const SealedFile* from, const SealedFile* to,
                const std::vector<SealedFile>& earlier = {});
// The keys of copies sealed under an earlier key that `password` opens, as
// when a plain file put in place of an encrypted one is encrypted again: one
// key derivation for each password wrapping found. Slow; touches no database.
std::vector<SealedFile> earlierKeys(const QString& dataFile, const QString& password);
// Every copy still plain sealed under `seal`, as an encryption cut short
// left them; only the first bytes of the others are read.
Outcome sealPlainCopies(const QString& dataFile, const SealedFile& seal);

} // namespace HomeCopies
