#pragma once

#include "DbError.h"
#include "SealedFile.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

class PageCheck;
class WriterLock;

// One row of a fast read: typed columns straight from the engine.
class SqlRow {
public:
    explicit SqlRow(void* statement) : m_statement(statement) {}
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The stored UTF-8 bytes, valid until the next row.
    QByteArrayView utf8(int column) const;

private:
    void* m_statement;
};

// The one connection to a data file. Every value reaches SQL as a bound
// parameter; every failure throws DbError.
class Database {
public:
    // Opens an existing file for reading and writing; never creates one.
    static std::unique_ptr<Database> open(const QString& path);
    // Opens an existing file that is only to be read: nothing can change it.
    static std::unique_ptr<Database> openReadOnly(const QString& path);
    // Creates a new, empty file; fails if the path exists.
    static std::unique_ptr<Database> create(const QString& path);
    // A database that lives in memory only and goes with the connection.
    static std::unique_ptr<Database> createInMemory();
    // A database in memory holding a SQLite image, as a snapshot keeps it.
    static std::unique_ptr<Database> fromImage(const QByteArray& image);
    // Another file of ours only to be read, such as a snapshot or a synced
    // copy: plain SQLite, or encrypted under `seal`'s file key. Throws DbError.
    static std::unique_ptr<Database> openCopy(const QString& path, const SealedFile* seal);
    // A copy of this database in memory: what is done to it never reaches the file.
    std::unique_ptr<Database> copyInMemory();
    // An encrypted data file at `path` holding the SQLite image. The plain
    // database lives in memory only; each commit seals the whole of it into
    // the file before it counts as done (see replaceFileWhole).
    // `fileStart`: the first bytes of the file as read, which tell each save
    // apart (a fresh nonce each); a save refuses to replace a file that no
    // longer starts so, as another program saved it meanwhile.
    static std::unique_ptr<Database> openSealed(const QString& path, const SealedFile& seal, const QByteArray& image,
                                                const QByteArray& fileStart);
    // The file encrypted under the seal from now on, written at once; this
    // object stays the same database. Throws DbError; the file is then as it was.
    void sealWith(const SealedFile& seal);
    // The same with `image` as the content, in place of this database's.
    void sealWith(const SealedFile& seal, const QByteArray& image);
    // The file written as plain SQLite again and opened as such. Throws DbError.
    void unseal();
    // The content replaced by a SQLite image, in one step. Throws DbError;
    // the file and the content are then as they were.
    void replaceContent(const QByteArray& image);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const { return m_path; }
    // The encryption of the file; nullptr for a plain SQLite file.
    const SealedFile* seal() const { return m_seal ? &*m_seal : nullptr; }
    // A changed key wrapping (password, shown user): sealed into the file
    // now, or inside a transaction by its commit (and undone by its rollback).
    void changeSeal(const SealedFile& seal);
    // The database as one SQLite file image, with what this connection's
    // open transaction has changed.
    QByteArray image();

    void exec(const QString& sql, const QVariantList& params = {});
    // A forward-only query positioned before its first row.
    QSqlQuery query(const QString& sql, const QVariantList& params = {});
    // A statement prepared once and run many times with run().
    QSqlQuery prepare(const QString& sql);
    void run(QSqlQuery& statement, const QVariantList& params);
    // Reads many rows without the cost of a QVariant a value.
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(const SqlRow&)>& visit);
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // An encrypted file's saves under `lock` from now on, taken before the
    // file was read: a companion's whole read-change-write is one writer's.
    void holdWriterLock(std::unique_ptr<WriterLock> lock);
    // Opened only to read: every change fails.
    bool isReadOnly() const;
    // True inside a transaction (or savepoint).
    bool inTransaction() const;
    // Closes and opens the connection again; a transaction left open ends
    // without its changes.
    void reopen();
    // Fails unless the file can be written (permissions, read-only folder or mount).
    void checkWritable();
    // Every page of the file scanned for damage in another thread while this
    // connection reads on. Each change and each copy of the data waits for
    // the scan, and none is made once it found damage.
    void checkPagesAlongside();
    // Waits for that scan; throws DbError (SQLITE_CORRUPT) when it found damage.
    void awaitPageCheck();
    // State a part of the program keeps with this connection between its
    // uses, made on first use and dropped whenever the content is replaced
    // or the connection made anew.
    template <class State>
    State& keptState() {
        std::shared_ptr<void>& kept = m_keptStates[std::type_index(typeid(State))];
        if (!kept)
            kept = std::make_shared<State>();
        return *static_cast<State*>(kept.get());
    }

private:
    friend class Transaction;
    Database(const QString& path, const QString& uriMode);
    // Points the connection at a file or memory; the engine's handle and our collation come with it.
    void connectTo(const QString& uri);
    // The image copied into this connection's database through the engine's backup.
    void load(const QByteArray& image);
    void setMemoryPragmas();
    // Seals the image into the file; throws DbError, leaving the file as it was.
    void persist();
    // The encrypted file replaced by `bytes`, one writer at a time, unless
    // another program saved it since it was read here (SQLITE_BUSY).
    void writeSealedFile(const QByteArray& bytes);
    // Begins or ends a transaction: never itself wrapped in one.
    void control(const QString& sql);
    void setConnectionPragmas();
    [[noreturn]] void fail(const QSqlQuery& q) const;

    QString m_path;
    QString m_connection;
    void* m_handle = nullptr; // the engine's own, for forEachRow
    std::optional<SealedFile> m_seal;
    // Of the content an encrypted file holds now; a save that would write the same is skipped.
    QByteArray m_persistedDigest;
    // How the encrypted file began when last read or written here.
    QByteArray m_fileStart;
    std::unique_ptr<WriterLock> m_heldWriterLock;
    std::unique_ptr<PageCheck> m_pageCheck;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_keptStates;
};

// A write transaction (BEGIN IMMEDIATE), or a savepoint inside one already
// open: rolled back when it goes out of scope without commit(), so every exit
// path either lands all or nothing.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_nested;
    std::optional<SealedFile> m_sealBefore;
    bool m_open = true;
};
