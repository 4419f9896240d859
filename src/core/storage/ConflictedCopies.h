#pragma once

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
};
DataFileSummary summariseDataFile(const QString& path);

// The copies of the data file that sync tools leave beside it when two
// machines changed it at once, as they name them ("….sync-conflict-…",
// "… (Ann's conflicted copy …)", "… conflicted copy …"); oldest first.
std::vector<DataFileSummary> conflictedCopies(const QString& dataFile);

// What the user is told at start when there are such copies: each file with
// its date and counts, and that nothing was merged.
QString conflictedCopiesText(const DataFileSummary& dataFile, const std::vector<DataFileSummary>& copies);
