/*
 * Finds the copies that sync tools leave beside the data file, summarises each for the user, and
 * compares one copy with the data file account by account. conflictedCopies picks the files by
 * name, and summariseDataFile opens each read only to count its accounts and entries.
 * conflictedCopiesText turns the summaries into the start-up message. compareWithCopy reads both
 * databases through readEntries into maps keyed by case-folded account name and then by date, and
 * merges them into one AccountDifference per name.
 */
#include "ConflictedCopies.h"

#include "Database.h"
#include "DbError.h"
#include "core/money/Dates.h"
#include "core/program/CountText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

DataFileSummary summariseDataFile(const QString& path, const SealedFile* seal) {
    // The last field is set when a seal is passed but this file is not sealed.
    DataFileSummary summary{path, QFileInfo(path).lastModified(), std::nullopt, std::nullopt,
                            seal && !SealedFile::isSealedFile(path)};
    try {
        // Read only: a copy is the user's to keep or drop, never ours to change.
        const std::unique_ptr<Database> db = Database::openCopy(path, seal);
        // If the second query fails, accounts stays set but entries stays empty, and summaryLine
        // then shows no counts.
        summary.accounts = db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM <> '|'")).toLongLong();
        summary.entries = db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toLongLong();
    } catch (const DbError&) {
        // Not one of ours, or damaged: told without counts.
    }
    return summary;
}

std::vector<DataFileSummary> conflictedCopies(const QString& dataFile, const SealedFile* seal) {
    const QFileInfo file(dataFile);
    const QString stem = file.completeBaseName();
    static const QString marks[] = {QStringLiteral(".sync-conflict-"), QStringLiteral("conflicted copy")};
    std::vector<DataFileSummary> copies;
    for (const QFileInfo& other : file.dir().entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString name = other.fileName();
        // Apart from the data file itself, a candidate must start with its stem, case ignored.
        // completeBaseName drops only the last suffix, so data.db gives data.
        if (name == file.fileName() || !name.startsWith(stem, Qt::CaseInsensitive))
            continue;
        if (std::any_of(std::begin(marks), std::end(marks),
                        [&name](const QString& mark) { return name.contains(mark, Qt::CaseInsensitive); }))
            copies.push_back(summariseDataFile(other.absoluteFilePath(), seal));
    }
    // Sorting by QDateTime puts the oldest change first.
    std::sort(copies.begin(), copies.end(),
              [](const DataFileSummary& a, const DataFileSummary& b) { return a.modified < b.modified; });
    return copies;
}

namespace {

QString summaryLine(const DataFileSummary& file) {
    QString line = QStringLiteral("%1 — changed %2 %3")
                       .arg(QDir::toNativeSeparators(file.path), shortDateText(file.modified.date()),
                            file.modified.time().toString(QStringLiteral("HH:mm")));
    if (file.accounts && file.entries)
        line += QStringLiteral(", %1, %2").arg(countText(*file.accounts, QStringLiteral("account"), QStringLiteral("accounts")),
                                               countText(*file.entries, QStringLiteral("entry"), QStringLiteral("entries")));
    else
        line += QStringLiteral(", not readable as a data file");
    if (file.plainBesideEncrypted)
        line += QStringLiteral(", not encrypted: anyone who gets it reads it");
    return line;
}

} // namespace

QString conflictedCopiesText(const DataFileSummary& dataFile, const std::vector<DataFileSummary>& copies) {
    QStringList lines{summaryLine(dataFile)};
    for (const DataFileSummary& copy : copies)
        lines << summaryLine(copy);
    return QStringLiteral("Beside the data file are copies that a sync tool made when the file was changed in two "
                          "places at once. The program opens the data file only; nothing was merged.\n\n%1\n\nCompare "
                          "the copies with the data file now? They are only read, never changed.")
        .arg(lines.join(QStringLiteral("\n\n")));
}

namespace {

// Per account (case-folded name): the entries by date, each as the text of
// what the user keeps in it.
struct AccountEntries {
    QString name;
    std::map<QString, QString> byDate;
};
using FileEntries = std::map<QString, AccountEntries>;

FileEntries readEntries(Database& db) {
    FileEntries accounts;
    db.forEachRow(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT WHERE ACCT_NM <> '|'"), {}, [&](const SqlRow& row) {
        const QString name = row.text(0);
        // Case-folded keys let names that differ only in case meet. The name shown is the last one
        // read for that key.
        accounts[name.toCaseFolded()].name = name;
    });
    db.forEachRow(QStringLiteral("SELECT a.ACCT_NM, r.DT, quote(r.PRNCPL), quote(r.BLNCE), quote(r.FLG), "
                                 "quote(r.CMNT) FROM RATE r JOIN ACCOUNT a ON a.ACCT_KY = r.ACCT_KY "
                                 "WHERE a.ACCT_NM <> '|'"),
                  {}, [&](const SqlRow& row) {
                      // quote() renders NULL and empty text differently, and the 0x1f separator
                      // keeps the four fields from running into each other, so one text stands for
                      // the whole entry.
                      accounts[row.text(0).toCaseFolded()].byDate[row.text(1)] =
                          QStringList{row.text(2), row.text(3), row.text(4), row.text(5)}.join(QChar(0x1f));
                  });
    return accounts;
}

QDate latest(const AccountEntries& account) {
    // rbegin is the greatest date text. ISO dates sort as text in date order, so that is the
    // latest; an account with no entries gives a null date.
    return account.byDate.empty() ? QDate() : QDate::fromString(account.byDate.rbegin()->first, Qt::ISODate);
}

} // namespace

std::vector<AccountDifference> compareWithCopy(Database& dataFile, Database& copy) {
    const FileEntries ours = readEntries(dataFile);
    const FileEntries theirs = readEntries(copy);
    std::map<QString, AccountDifference> byKey;
    for (const auto& [key, account] : ours) {
        AccountDifference& difference = byKey[key];
        difference.account = account.name;
        difference.inDataFile = true;
        difference.entriesInDataFile = qint64(account.byDate.size());
        difference.latestInDataFile = latest(account);
    }
    for (const auto& [key, account] : theirs) {
        AccountDifference& difference = byKey[key];
        // When both files have the account, the name from the data file is kept.
        if (difference.account.isEmpty())
            difference.account = account.name;
        difference.inCopy = true;
        difference.entriesInCopy = qint64(account.byDate.size());
        difference.latestInCopy = latest(account);
        static const std::map<QString, QString> none;
        const auto mine = ours.find(key);
        // An account only in the copy is compared against an empty map, so each of its entries
        // counts as only in the copy.
        const std::map<QString, QString>& mineByDate = mine == ours.end() ? none : mine->second.byDate;
        for (const auto& [date, values] : account.byDate) {
            const auto match = mineByDate.find(date);
            if (match == mineByDate.end())
                ++difference.onlyInCopy;
            else if (match->second != values)
                ++difference.changed;
        }
        // Dates in both files are the copy's entries less those only in the copy; the rest of the
        // data file's entries are only there. For example, 5 in the data file and 4 in the copy
        // with 1 only there give 3 shared and 2 only in the data file.
        difference.onlyInDataFile = difference.entriesInDataFile - (difference.entriesInCopy - difference.onlyInCopy);
    }
    // Accounts absent from the copy never reach the loop above, so all their entries are only in
    // the data file.
    for (auto& [key, difference] : byKey)
        if (!difference.inCopy)
            difference.onlyInDataFile = difference.entriesInDataFile;
    std::vector<AccountDifference> differences;
    // The list follows std::map order, which is by case-folded name.
    for (auto& [key, difference] : byKey)
        differences.push_back(difference);
    return differences;
}
