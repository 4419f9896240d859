#include "DataFile.h"

#include "DataFileFormat.h"
#include "Files.h"
#include "SchemaUpgrade.h"
#include "core/accounts/SampleAccount.h"

#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

DataFile::DataFile(const HomePaths& paths, Dialogs& dialogs)
    : m_paths(paths), m_dialogs(dialogs) {}

std::unique_ptr<Database> DataFile::openOrCreate() {
    const QFileInfo file(m_paths.dataFile());
    // A link to nowhere would have the new file made outside the home.
    if (file.isSymLink() && !file.exists())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The data file %1 is a link to %2, which does not exist.")
                                           .arg(file.filePath(), file.symLinkTarget()));
    // Existence, not openability, decides: a file that fails to open is
    // reported, never replaced.
    if (!file.exists())
        createDataFile();
    return open(m_paths.dataFile());
}

std::unique_ptr<Database> DataFile::open(const QString& path) {
    if (isSealed(path))
        throw DbError(SQLITE_AUTH, QStringLiteral("The data file is encrypted: it opens only with its password."));
    std::unique_ptr<Database> db = Database::open(path);
    verify(*db, Check::Schema);
    db->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db->checkWritable();
    db->checkPagesAlongside();
    return db;
}

QByteArray DataFile::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The data file %1 could not be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw DbError(SQLITE_IOERR, QStringLiteral("The data file %1 could not be read: %2").arg(path, file.errorString()));
    return bytes;
}

std::unique_ptr<Database> DataFile::unlock(const QString& path, const QString& secret, Secret kind) {
    const QByteArray bytes = readFile(path);
    return openUnlocked(path, bytes, kind == Secret::Password ? SealedFile::unlockWithPassword(bytes, secret)
                                                              : SealedFile::unlockWithRecoveryKey(bytes, secret));
}

std::unique_ptr<Database> DataFile::openUnlocked(const QString& path, const QByteArray& bytes, const SealedFile& seal) {
    QByteArray image = seal.open(bytes);
    std::unique_ptr<Database> db = Database::openSealed(path, seal, image, bytes);
    wipe(image);
    return db;
}

namespace {

// A save a kill cut short leaves its journal, which a reader that may not write
// cannot roll back: a writer's first read does, where the folder may be written.
void rollBackLeftSave(const QString& path) {
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    try {
        Database::open(path)->scalar(QStringLiteral("PRAGMA schema_version"));
    } catch (const DbError&) {
        // The reader tells what stops it.
    }
}

} // namespace

std::unique_ptr<Database> DataFile::openToRead(const QString& path, const QString& password) {
    if (!isSealed(path))
        rollBackLeftSave(path);
    std::unique_ptr<Database> db =
        isSealed(path) ? unlock(path, password, Secret::Password) : Database::openReadOnly(path);
    verify(*db, Check::Schema);
    return db;
}

std::unique_ptr<Database> DataFile::openSealed(const QString& path, const QString& secret, Secret kind) {
    const QByteArray bytes = readFile(path);
    return openSealed(path, bytes, kind == Secret::Password ? SealedFile::unlockWithPassword(bytes, secret)
                                                            : SealedFile::unlockWithRecoveryKey(bytes, secret));
}

std::unique_ptr<Database> DataFile::openSealed(const QString& path, const QByteArray& bytes, const SealedFile& seal) {
    std::unique_ptr<Database> db = openUnlocked(path, bytes, seal);
    verify(*db);
    // A read-only file is refused as a plain one is, not replaced by the first save. Opened to
    // write (and closed unwritten), as the engine tries a plain file: the system's own answer.
    const int probe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (probe >= 0)
        ::close(probe);
    if (probe < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        throw DbError(SQLITE_READONLY, QStringLiteral("The data file %1 is read-only, so no change could be saved.")
                                           .arg(path));
    // Each save is a new file beside it, renamed over it.
    const QFileInfo folder(QFileInfo(writtenPath(path)).absolutePath());
    if (!folder.isWritable())
        throw DbError(SQLITE_READONLY, QStringLiteral("The folder %1 cannot be written (read-only, or no permission), "
                                                      "so no change could be saved.")
                                           .arg(folder.absoluteFilePath()));
    return db;
}

QString DataFile::shownUser(const QString& path) {
    try {
        return SealedFile::shownUserOf(readFile(path).left(4096));
    } catch (const DbError&) {
        return {}; // the opening tells what is wrong
    }
}

namespace {

// Every table, column, index, view and trigger, as one text a line.
QStringList schemaOf(Database& db) {
    QStringList lines;
    QSqlQuery q = db.query(QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema "
                                          "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (q.next())
        lines << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString().simplified()}
                     .join(QLatin1Char('|'));
    return lines;
}

// Never asked anything: the reference files are built from the program's own data.
class NoDialogs : public Dialogs {
public:
    Answer message(const Message& message) override { return message.defaultButton; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

// The schema this version of the program writes for a schema version, built
// once in memory: nothing is written to the disk for it.
const QStringList& expectedSchema(int version) {
    static QHash<int, QStringList> schemas;
    if (!schemas.contains(version)) {
        std::unique_ptr<Database> db = Database::createInMemory();
        DataFile::createBaseSchema(*db);
        NoDialogs dialogs;
        if (version > DataFileFormat::BaseSchema)
            SchemaUpgrade(*db, dialogs).runSteps(version);
        schemas.insert(version, schemaOf(*db));
    }
    return schemas[version];
}

// What sets one schema apart from another, object by object: "view
// Q_LatestAcctBlnce is missing, trigger wipe is not one of ours".
QString schemaDifference(const QStringList& found, const QStringList& expected) {
    const auto byObject = [](const QStringList& lines) {
        QMap<QString, QString> objects;
        for (const QString& line : lines)
            objects.insert(line.section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ') + line.section(QLatin1Char('|'), 1, 1),
                           line);
        return objects;
    };
    const QMap<QString, QString> have = byObject(found);
    const QMap<QString, QString> want = byObject(expected);
    QStringList told;
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        if (!have.contains(it.key()))
            told << it.key() + QStringLiteral(" is missing");
        else if (have.value(it.key()) != it.value())
            told << it.key() + QStringLiteral(" differs");
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (!want.contains(it.key()))
            told << it.key() + QStringLiteral(" is not one of ours");
    return told.join(QStringLiteral(", "));
}

} // namespace

void DataFile::verify(Database& db, Check check) {
    const int applicationId = db.scalar(QStringLiteral("PRAGMA application_id")).toInt();
    const int version = db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (applicationId != DataFileFormat::ApplicationId || version < DataFileFormat::BaseSchema)
        throw DbError(SQLITE_NOTADB, QStringLiteral("The file is not a Tamarindledger data file."));
    if (version > DataFileFormat::CurrentSchema)
        throw DbError(SQLITE_NOTADB,
                      QStringLiteral("The file was written by a newer version of Tamarindledger."));
    // A scan of every page: what is only read fails on a damaged page when it reaches it.
    if (check == Check::Whole)
        if (const QString found = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
            found != QLatin1String("ok"))
            throw DbError::damagedFile(found);
    // Nothing added or changed: no trigger or view of another's runs on our data.
    if (const QStringList found = schemaOf(db); found != expectedSchema(version))
        throw DbError(SQLITE_CORRUPT, QStringLiteral("The file's tables, indexes, views or triggers are not those "
                                                     "Tamarindledger makes (%1); it is refused as it is.")
                                          .arg(schemaDifference(found, expectedSchema(version))));
}

bool DataFile::refusedAsDamagedOrChanged(const DbError& error) { return error.code() == SQLITE_CORRUPT; }

void DataFile::createDataFile() {
    // Built under a temporary name and renamed when complete, so a crash
    // midway never leaves a half-made file where the data file belongs.
    const QString building = m_paths.dataFile() + QStringLiteral(".new");
    QFile::remove(building);
    try {
        std::unique_ptr<Database> db = Database::create(building);
        Transaction transaction(*db);
        createBaseSchema(*db);
        db->exec(QStringLiteral("INSERT INTO APPLICATION (ShowAtStartup) VALUES (-1)"));
        SampleAccount sample(*db);
        sample.load();
        SchemaUpgrade(*db, m_dialogs).runSteps();
        transaction.commit();
    } catch (const DbError&) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        throw;
    }
    QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(building, m_paths.dataFile())) {
        QFile::remove(building);
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The new data file could not be put in place."));
    }
    syncFolderOf(m_paths.dataFile());
}

void DataFile::createBaseSchema(Database& db) {
    db.exec(QStringLiteral("PRAGMA application_id = %1").arg(DataFileFormat::ApplicationId));
    db.exec(QStringLiteral(
        "CREATE TABLE ACCOUNT ("
        " ACCT_KY INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ACCT_NM TEXT NOT NULL COLLATE NOCASE_UNICODE UNIQUE"
        "  CHECK (length(ACCT_NM) BETWEEN 1 AND 100),"
        " LST_VST INTEGER NOT NULL DEFAULT 0 CHECK (LST_VST IN (-1, 0))"
        ") STRICT"));
    db.exec(QStringLiteral(
        "CREATE TABLE RATE ("
        " DT TEXT NOT NULL CHECK (date(julianday(DT)) IS DT),"
        " ACCT_KY INTEGER NOT NULL REFERENCES ACCOUNT (ACCT_KY),"
        " PRNCPL INTEGER,"
        " BLNCE INTEGER,"
        " RT TEXT CHECK (length(RT) BETWEEN 1 AND 50),"
        " FLG REAL,"
        " RT_FLG TEXT CHECK (length(RT_FLG) <= 50),"
        " CMNT TEXT CHECK (length(CMNT) <= 255),"
        " PRIMARY KEY (ACCT_KY, DT)"
        ") STRICT, WITHOUT ROWID"));
    db.exec(QStringLiteral(
        "CREATE TABLE APPLICATION ("
        " ShowAtStartup INTEGER NOT NULL DEFAULT 0 CHECK (ShowAtStartup IN (-1, 0))"
        ") STRICT"));
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(DataFileFormat::BaseSchema));
}
