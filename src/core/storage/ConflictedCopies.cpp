#include "ConflictedCopies.h"

#include "Database.h"
#include "DbError.h"
#include "core/money/Dates.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

DataFileSummary summariseDataFile(const QString& path) {
    DataFileSummary summary{path, QFileInfo(path).lastModified(), std::nullopt, std::nullopt};
    try {
        // Read only: a copy is the user's to keep or drop, never ours to change.
        const std::unique_ptr<Database> db = Database::openReadOnly(path);
        summary.accounts = db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM <> '|'")).toLongLong();
        summary.entries = db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toLongLong();
    } catch (const DbError&) {
        // Not one of ours, or damaged: told without counts.
    }
    return summary;
}

std::vector<DataFileSummary> conflictedCopies(const QString& dataFile) {
    const QFileInfo file(dataFile);
    const QString stem = file.completeBaseName();
    static const QString marks[] = {QStringLiteral(".sync-conflict-"), QStringLiteral("conflicted copy")};
    std::vector<DataFileSummary> copies;
    for (const QFileInfo& other : file.dir().entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = other.fileName();
        if (name == file.fileName() || !name.startsWith(stem, Qt::CaseInsensitive))
            continue;
        if (std::any_of(std::begin(marks), std::end(marks),
                        [&name](const QString& mark) { return name.contains(mark, Qt::CaseInsensitive); }))
            copies.push_back(summariseDataFile(other.absoluteFilePath()));
    }
    std::sort(copies.begin(), copies.end(),
              [](const DataFileSummary& a, const DataFileSummary& b) { return a.modified < b.modified; });
    return copies;
}

namespace {

QString counted(qint64 count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 %2").arg(count).arg(many);
}

QString summaryLine(const DataFileSummary& file) {
    QString line = QStringLiteral("%1 — changed %2 %3")
                       .arg(QDir::toNativeSeparators(file.path), shortDateText(file.modified.date()),
                            file.modified.time().toString(QStringLiteral("HH:mm")));
    if (file.accounts && file.entries)
        line += QStringLiteral(", %1, %2").arg(counted(*file.accounts, QStringLiteral("account"), QStringLiteral("accounts")),
                                               counted(*file.entries, QStringLiteral("entry"), QStringLiteral("entries")));
    else
        line += QStringLiteral(", not readable as a data file");
    return line;
}

} // namespace

QString conflictedCopiesText(const DataFileSummary& dataFile, const std::vector<DataFileSummary>& copies) {
    QStringList lines{summaryLine(dataFile)};
    for (const DataFileSummary& copy : copies)
        lines << summaryLine(copy);
    return QStringLiteral("Beside the data file are copies that a sync tool made when the file was changed in two "
                          "places at once. The program opens the data file only; nothing was merged.\n\n%1\n\nTo "
                          "keep a copy's changes, close the program, compare the files, and put the one to keep in "
                          "the data file's place.")
        .arg(lines.join(QStringLiteral("\n\n")));
}
