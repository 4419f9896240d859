/*
 * Takes, lists, prunes, checks and restores copies of the data file in a "snapshots" folder beside
 * it. take writes a sealed or plain image whose name holds the time, reason and counts, then
 * prunes through list, which parses those names newest first. inspect and restore both go through
 * openChecked, which opens the copy under the file's seal and checks it fully in memory before
 * anything changes. restore keeps the current login and takes a "restore" snapshot of the state it
 * replaces before swapping the content.
 */
#include "Snapshots.h"

#include "DataFile.h"
#include "Files.h"
#include "core/money/Dates.h"
#include "core/program/CountText.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace Snapshots {

namespace {

// The reason that prune counts against DailyKept and takeDailyIfDue looks for.
const QString Daily = QStringLiteral("daily");
const QString Suffix = QStringLiteral(".snapshot");
// 20261213-201500-123_import_3-1204.snapshot
const QRegularExpression NamePattern(QStringLiteral("^(\\d{8}-\\d{6}-\\d{3})_([a-z]+)_(\\d+)-(\\d+)\\.snapshot$"));
// Digits of fixed width, so the order of names as text is the order in time, which list's sort
// relies on.
const QString TakenFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

int count(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

// list gives newest first, so a counter passes its limit only at older files. With eight daily
// snapshots, the oldest reaches daily = 8 > 7 and is removed. Every other reason shares the one
// events count.
void prune(const QString& dataFile) {
    int daily = 0;
    int events = 0;
    for (const Snapshot& snapshot : list(dataFile)) {
        const bool isDaily = snapshot.reason == Daily;
        if ((isDaily ? ++daily : ++events) > (isDaily ? DailyKept : EventsKept))
            QFile::remove(snapshot.path);
    }
}

bool hasLogin(Database& db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('APPLICATION') WHERE name = 'PWD'")).toInt() == 1;
}

// The login (and with it the key an encrypted file opens with) is the
// user's now, whatever the snapshot held: one from before the login would
// otherwise ask for a user it does not know.
void keepLogin(Database& db, Database& restored) {
    // A file whose APPLICATION table lacks the PWD column is left as restored.
    if (!hasLogin(db) || !hasLogin(restored))
        return;
    QSqlQuery now = db.query(QStringLiteral("SELECT USR, PWD, ShowUSR FROM APPLICATION"));
    if (!now.next())
        return;
    // With no WHERE clause, every row of the restored table takes the current values.
    restored.exec(QStringLiteral("UPDATE APPLICATION SET USR = ?, PWD = ?, ShowUSR = ?"),
                  {now.value(0), now.value(1), now.value(2)});
}

} // namespace

void removeUnfinished(const QString& dataFile) {
    removeUnfinishedSave(dataFile);
    const QDir folder(folderOf(dataFile));
    // Each "name.snapshot.saving" left in the folder is passed on as "name.snapshot".
    for (const QString& name : folder.entryList({QLatin1Char('*') + Suffix + QStringLiteral(".saving")}, QDir::Files))
        removeUnfinishedSave(folder.filePath(name.chopped(int(QStringLiteral(".saving").size()))));
}

QString folderOf(const QString& dataFile) { return QFileInfo(dataFile).absolutePath() + QStringLiteral("/snapshots"); }

std::vector<Snapshot> list(const QString& dataFile) {
    std::vector<Snapshot> found;
    const QDir folder(folderOf(dataFile));
    for (const QString& name : folder.entryList({QLatin1Char('*') + Suffix}, QDir::Files)) {
        const QRegularExpressionMatch match = NamePattern.match(name);
        // Files that do not match the pattern are neither listed nor pruned.
        if (!match.hasMatch())
            continue;
        found.push_back({folder.filePath(name), QDateTime::fromString(match.captured(1), TakenFormat), match.captured(2),
                         match.captured(3).toInt(), match.captured(4).toInt()});
    }
    // All paths share the folder and then begin with the timestamp, so descending path order is
    // newest first.
    std::sort(found.begin(), found.end(), [](const Snapshot& a, const Snapshot& b) { return a.path > b.path; });
    return found;
}

void take(Database& db, const QString& reason, const QDateTime& now) {
    if (!QFileInfo::exists(db.path()))
        return; // a database in memory only: nothing to keep
    const QString folder = folderOf(db.path());
    if (!QDir().mkpath(folder))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The folder %1 could not be made, so no snapshot was kept.").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const int accounts = count(db, QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM <> '|'"));
    const int entries = count(db, QStringLiteral("SELECT count(*) FROM RATE"));
    // The first arg fills %1 to %3. Then 3 accounts and 1204 entries give "_import_3-1204" before
    // the suffix.
    const QString target = QStringLiteral("%1/%2_%3_%4-%5%6")
                               .arg(folder, now.toString(TakenFormat), reason)
                               .arg(accounts)
                               .arg(entries)
                               .arg(Suffix);
    // The image works inside a transaction too, where the work it guards has begun.
    QByteArray image = db.image();
    // The file is sealed under the data file's key when it has one, and plain otherwise.
    replaceFileWhole(target, db.seal() ? db.seal()->seal(image) : image);
    wipe(image);
    // Pruning comes after the write, so the new snapshot counts toward the limit.
    prune(db.path());
}

void takeDailyIfDue(Database& db, const QDateTime& now) {
    // Goes by calendar date: a daily snapshot taken earlier today, at any time, stops a second
    // one.
    for (const Snapshot& snapshot : list(db.path()))
        if (snapshot.reason == Daily && snapshot.taken.date() == now.date())
            return;
    take(db, Daily, now);
}

namespace {

// The snapshot's database in memory, checked whole: every page and index, and every reference.
std::unique_ptr<Database> openChecked(Database& db, const Snapshot& snapshot) {
    const std::unique_ptr<Database> copy = Database::openCopy(snapshot.path, db.seal());
    DataFile::verify(*copy);
    // integrity_check(1) gives "ok" or only the first problem found.
    if (const QString found = copy->scalar(QStringLiteral("PRAGMA integrity_check(1)")).toString();
        found != QLatin1String("ok"))
        throw DbError::damagedFile(found);
    // Gives the first offending table, or null when every reference holds.
    if (const QVariant broken = copy->scalar(QStringLiteral("SELECT \"table\" FROM pragma_foreign_key_check"));
        !broken.isNull())
        throw DbError::damagedFile(QStringLiteral("rows of %1 refer to rows that are not there").arg(broken.toString()));
    QByteArray image = copy->image();
    // Rebuilding from the image gives a database in memory that is separate from the snapshot's
    // file.
    std::unique_ptr<Database> restored = Database::fromImage(image);
    wipe(image);
    return restored;
}

// Counts come from the content, so a renamed file still shows what it really holds.
Snapshot counted(Database& content, Snapshot snapshot) {
    snapshot.accounts = count(content, QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM <> '|'"));
    snapshot.entries = count(content, QStringLiteral("SELECT count(*) FROM RATE"));
    return snapshot;
}

} // namespace

Snapshot inspect(Database& db, const Snapshot& snapshot) { return counted(*openChecked(db, snapshot), snapshot); }

Snapshot restore(Database& db, const Snapshot& snapshot, const QDateTime& now) {
    const std::unique_ptr<Database> restored = openChecked(db, snapshot);
    keepLogin(db, *restored);
    // This runs after the checks and before the content changes, so a failure in either leaves the
    // data file untouched.
    take(db, QStringLiteral("restore"), now);
    QByteArray image = restored->image();
    db.replaceContent(image);
    wipe(image);
    return counted(*restored, snapshot);
}

// countText picks the singular or the plural word for each count.
QString describe(const Snapshot& snapshot) {
    return QStringLiteral("%1 %2, %3: %4, %5")
        .arg(shortDateText(snapshot.taken.date()), snapshot.taken.time().toString(QStringLiteral("HH:mm")),
             snapshot.reason, countText(snapshot.accounts, QStringLiteral("account"), QStringLiteral("accounts")),
             countText(snapshot.entries, QStringLiteral("entry"), QStringLiteral("entries")));
}

} // namespace Snapshots
