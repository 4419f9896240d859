/*
 * Carries out four commands on a home's data file: a backup copy, compaction, a list of its
 * snapshots and the restore of one. Each command builds its own parser, returns at once when
 * readOptions hands back a status, then finds the home and its data file with homeWithDataFile and
 * returns that call's failure status when no paths come back. Compaction and restore first take
 * the home's lock through SingleInstance and holdHome and then open the file for writing. Backup
 * opens it only to read, and the snapshot list does not open it at all. A DbError thrown while the
 * database is open becomes a refusal, so Done and the success message come only after the work has
 * returned.
 */
#include "FileCommands.h"

#include "CommandParts.h"
#include "Console.h"
#include "core/program/SingleInstance.h"
#include "core/storage/DataFile.h"
#include "core/storage/Maintenance.h"
#include "core/storage/Snapshots.h"

#include <QFileInfo>

#include <algorithm>


// The target is checked with refusalToWrite before the database is opened, so a refused path never
// opens the data file. No lock is taken, because the file is only read.
int backupDataFile(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a consistent copy of a home's data file to a file outside its database folder. The copy is "
        "made whole under another name, then put in place; a file already there is replaced only then."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The copy to write."),
                                    QStringLiteral("FILE"));
    addHomeOptions(parser);
    parser.addOption(output);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    // homeWithDataFile may replace BadUsage with another status. The value is used only when no
    // paths come back.
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "backup");
    if (!paths)
        return failure;
    if (!parser.isSet(output))
        return complain(QStringLiteral("backup needs --output FILE"));
    // The output is made absolute first, so refusalToWrite, the copy and the closing message all
    // see the same full path, whatever the working folder is.
    const QString target = QFileInfo(parser.value(output)).absoluteFilePath();
    if (const QString refusal = paths->refusalToWrite(target); !refusal.isEmpty())
        return refuse(QStringLiteral("cannot write %1: %2").arg(target, refusal));
    try {
        // Only read: a home in a read-only folder is copied too.
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        Maintenance::backupDataFile(*db, target);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("The backup could not be made: %1").arg(failureText(e)));
    }
    out() << "The data file has been copied to " << target << Qt::endl;
    return Done;
}

// Unlike backup, compaction holds the home's lock and opens the file for writing.
int compactDataFile(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Compacts a home's data file while the program is not running on it. The compacted copy is checked "
        "before it replaces the file; the file as it was stays beside it with \"_old\" appended."));
    parser.addHelpOption();
    addHomeOptions(parser);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "compact");
    if (!paths)
        return failure;
    // instance stays in scope until the function returns, so whatever holdHome takes on it lasts
    // through opening, compacting and the message.
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        Maintenance::compactDataFile(db);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("The data file has not been compacted and is as it was: %1").arg(failureText(e)));
    }
    // The message names the kept original as the data file's path with "_old" appended, the name
    // the description promises.
    out() << "The data file has been compacted; the file as it was is kept as " << paths->dataFile()
          << "_old" << Qt::endl;
    return Done;
}

// Only the snapshots beside the data file are read. No lock is taken and the database is not
// opened, so no DbError is caught here.
int listSnapshots(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists the snapshots kept of a home's data file, newest first: the file's name, "
                                    "when it was taken and why, and its counts of accounts and entries."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "snapshots");
    if (!paths)
        return failure;
    // Each snapshot gives one tab-separated line, in the order Snapshots::list returns them: file
    // name, ISO time taken, reason, account count and entry count.
    for (const Snapshots::Snapshot& snapshot : Snapshots::list(paths->dataFile()))
        out() << QFileInfo(snapshot.path).fileName() << '\t' << snapshot.taken.toString(Qt::ISODate) << '\t'
              << snapshot.reason << '\t' << snapshot.accounts << '\t' << snapshot.entries << '\n';
    // The lines end in '\n' rather than Qt::endl, so the stream is flushed once here, after the
    // loop.
    out().flush();
    return Done;
}

int restoreSnapshot(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Restores a home's data file from one of its snapshots (as `snapshots` names "
                                    "it). The state it replaces is kept as a snapshot first."));
    parser.addPositionalArgument(QStringLiteral("SNAPSHOT"), QStringLiteral("The snapshot's file name."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "restore");
    if (!paths)
        return failure;
    if (parser.positionalArguments().size() != 1)
        return complain(QStringLiteral("restore needs the snapshot's name, as `snapshots` lists it"));
    // Only the file-name part of the argument is kept, so "dir/a.db" and "a.db" name the same
    // snapshot. Matching against the listed snapshots means only one that Snapshots::list returns
    // can be restored.
    const QString name = QFileInfo(parser.positionalArguments().first()).fileName();
    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(paths->dataFile());
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&](const Snapshots::Snapshot& s) { return QFileInfo(s.path).fileName() == name; });
    if (found == kept.end())
        return refuse(QStringLiteral("there is no snapshot named \"%1\"").arg(name));
    // The name is looked up before the lock is taken, so an unknown name is refused without
    // holding the home.
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    // restored is declared outside the try so the result of Snapshots::restore outlives the
    // database, which closes at the end of the try block, and is still there for the message.
    Snapshots::Snapshot restored;
    try {
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        restored = Snapshots::restore(*db, *found);
    } catch (const DbError& e) {
        return refuse(QStringLiteral("The data file has not been restored and is as it was: %1").arg(failureText(e)));
    }
    out() << "The data file has been restored from " << Snapshots::describe(restored) << Qt::endl;
    return Done;
}
