#pragma once

#include "Database.h"
#include "core/program/Dialogs.h"
#include "core/program/HomePaths.h"

#include <memory>

// Opens the data file of a home, or creates it with the current schema, the
// settings row and the sample account when there is none.
class DataFile {
public:
    DataFile(const HomePaths& paths, Dialogs& dialogs);

    // Throws DbError when the file cannot be opened, is not one of ours, is
    // damaged or cannot be written; such a file is left untouched.
    std::unique_ptr<Database> openOrCreate();

    // Opens an existing data file, refusing one that is not ours, is damaged
    // or cannot be written. Throws DbError; SQLITE_AUTH when it is encrypted.
    static std::unique_ptr<Database> open(const QString& path);

    // What opens an encrypted data file.
    enum class Secret { Password, RecoveryKey };
    // Opens an existing data file only to read it, plain or encrypted (then
    // with its password): refused when not ours or not of our schema, but
    // neither scanned whole for damage (a damaged page fails when read, as
    // damaged) nor tried for writing. Nothing is written. Throws DbError.
    static std::unique_ptr<Database> openToRead(const QString& path, const QString& password = {});
    // Opens an encrypted data file as open() does a plain one. Throws
    // DbError: SQLITE_AUTH for a wrong password or key, SQLITE_CORRUPT for a
    // damaged file, which is left untouched.
    static std::unique_ptr<Database> openSealed(const QString& path, const QString& secret, Secret kind);
    // The same for a file's bytes whose key `seal` has unlocked already.
    static std::unique_ptr<Database> openSealed(const QString& path, const QByteArray& bytes, const SealedFile& seal);
    // The whole file; throws DbError naming the cause.
    static QByteArray readFile(const QString& path);
    // The database of an encrypted file, unchecked: for the file check.
    static std::unique_ptr<Database> unlock(const QString& path, const QString& secret, Secret kind);
    static bool isSealed(const QString& path) { return SealedFile::isSealedFile(path); }
    // The user name an encrypted file shows in its login box; "" for none.
    static QString shownUser(const QString& path);

    // The older schema: ACCOUNT, RATE and APPLICATION with ShowAtStartup.
    static void createBaseSchema(Database& db);

    // Throws DbError unless the file is ours, of a version this program
    // knows, of exactly the schema that version has and, checked whole, undamaged.
    enum class Check { Whole, Schema };
    static void verify(Database& db, Check check = Check::Whole);
    // Whether verify refused the file as damaged or of another schema: the
    // file check can then tell what is wrong with it.
    static bool refusedAsDamagedOrChanged(const DbError& error);

private:
    void createDataFile();
    // The database of an encrypted file whose bytes `seal` unlocked, unchecked.
    static std::unique_ptr<Database> openUnlocked(const QString& path, const QByteArray& bytes, const SealedFile& seal);

    const HomePaths& m_paths;
    Dialogs& m_dialogs;
};
