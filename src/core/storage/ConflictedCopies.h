#pragma once

#include "Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A data file, or a copy of it, as told to the user: when it last changed
// and how much it holds (nothing where it cannot be read).
struct DataFileSummary {
    QString path;
    QDateTime modified;
    std::optional<qint64> accounts;
    std::optional<qint64> entries;
    // Plain while the data file is encrypted: readable by anyone who gets it.
    bool plainBesideEncrypted = false;
};
// Plain copies are read as they are, encrypted ones under `seal` (the data
// file's own, which a synced copy shares); nothing is ever written to them.
DataFileSummary summariseDataFile(const QString& path, const SealedFile* seal);

// The copies of the data file that sync tools leave beside it when two
// machines changed it at once, as they name them ("….sync-conflict-…",
// "… (Ann's conflicted copy …)", "… conflicted copy …"); oldest first.
std::vector<DataFileSummary> conflictedCopies(const QString& dataFile, const SealedFile* seal);

// What the user is told at start when there are such copies: each file with
// its date and counts, and that nothing was merged.
QString conflictedCopiesText(const DataFileSummary& dataFile, const std::vector<DataFileSummary>& copies);

// How a copy differs from the data file in one account, matched by name;
// entries are matched by date and differ in amounts, check mark or comment.
struct AccountDifference {
    QString account;
    qint64 entriesInDataFile = 0;
    qint64 entriesInCopy = 0;
    QDate latestInDataFile;
    QDate latestInCopy;
    qint64 onlyInDataFile = 0;
    qint64 onlyInCopy = 0;
    qint64 changed = 0;
    bool inDataFile = false;
    bool inCopy = false;
    bool same() const { return inDataFile && inCopy && onlyInDataFile == 0 && onlyInCopy == 0 && changed == 0; }
};
// Every account of either file, in name order. Throws DbError.
std::vector<AccountDifference> compareWithCopy(Database& dataFile, Database& copy);
