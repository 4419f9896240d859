#include "Database.h"

#include "Collation.h"
#include "PageCheck.h"
#include "WriterLock.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUrl>

#include <sodium.h>
#include <sqlite3.h>

#include <cstring>

namespace {

// Gives each Database its own Qt connection name, such as "tamarind-0" and then "tamarind-1",
// because Qt keeps connections in one registry for the whole process, keyed by name.
QAtomicInt connectionCounter;

// Qt hands the engine handle back inside a QVariant; it is read as a pointer only when the type
// name is exactly "sqlite3*", and otherwise nullptr is returned.
sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// Uses the engine's own message when there is one, and the native code, so a DbError carries the
// SQLite result code that callers test.
DbError errorOf(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return DbError(e.nativeErrorCode().toInt(), text);
}

} // namespace

// The absolute path names the same file whatever the current folder is; uriMode becomes the URI's
// mode parameter.
Database::Database(const QString& path, const QString& uriMode)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_connection(QStringLiteral("tamarind-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // A throwing constructor gets no destructor call, so the registered connection name is removed
    // here before rethrowing.
    try {
        connectTo(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + uriMode);
    } catch (const DbError&) {
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

void Database::connectTo(const QString& uri) {
    // Kept states belong to the old connection. The handle is cleared before opening, so a failed
    // open leaves no stale engine handle behind.
    m_keptStates.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    m_handle = nullptr;
    db.setDatabaseName(uri);
    // Makes the driver read the name as a file: URI, so the "?mode=" part takes effect.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        throw errorOf(db.lastError());
    sqlite3* handle = handleOf(db);
    // Collations belong to one engine connection, so each new handle gets the caseless one; when
    // it cannot be added, the connection is closed and the open is refused.
    if (!addCaselessCollation(handle)) {
        db.close();
        throw DbError(SQLITE_ERROR, QStringLiteral("The SQLite driver gives no engine handle."));
    }
    m_handle = handle;
}

std::unique_ptr<Database> Database::open(const QString& path) {
    // Mode "rw" never creates a file: a missing one fails to open.
    std::unique_ptr<Database> db(new Database(path, QStringLiteral("rw")));
    db->setConnectionPragmas();
    return db;
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path) {
    std::unique_ptr<Database> db(new Database(path, QStringLiteral("ro")));
    db->exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    return db;
}

std::unique_ptr<Database> Database::create(const QString& path) {
    // Checked first because mode "rwc" would open an existing file as well.
    if (QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The file already exists."));
    std::unique_ptr<Database> db(new Database(path, QStringLiteral("rwc")));
    db->setConnectionPragmas();
    db->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    return db;
}

std::unique_ptr<Database> Database::createInMemory() {
    // Mode "memory" keeps the database in this connection's memory, so it goes when the connection
    // closes.
    std::unique_ptr<Database> db(new Database(QStringLiteral("in-memory"), QStringLiteral("memory")));
    db->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return db;
}

std::unique_ptr<Database> Database::copyInMemory() {
    std::unique_ptr<Database> copy = createInMemory();
    auto* target = static_cast<sqlite3*>(copy->m_handle);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", static_cast<sqlite3*>(m_handle), "main");
    if (!backup)
        throw DbError(sqlite3_errcode(target), QString::fromUtf8(sqlite3_errmsg(target)));
    // One step of -1 copies every page; sqlite3_backup_finish reports any failure of that step.
    sqlite3_backup_step(backup, -1);
    if (const int result = sqlite3_backup_finish(backup); result != SQLITE_OK)
        throw DbError(result, QString::fromUtf8(sqlite3_errstr(result)));
    return copy;
}

void Database::load(const QByteArray& image) {
    // The image is taken in by a connection of its own, then copied over,
    // so this database stays an ordinary one whose image shows uncommitted pages too.
    sqlite3* loader = nullptr;
    // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed here too.
    if (sqlite3_open_v2(":memory:", &loader, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(loader);
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while reading the data file."));
    }
    // Closes the loader on every throw below; the buffer belongs to the loader once it is
    // deserialised with FREEONCLOSE.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closeLoader(loader, sqlite3_close);
    // The buffer comes from sqlite3_malloc64 because FREEONCLOSE has the engine free it with
    // sqlite3_free.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(quint64(image.size())));
    if (!buffer)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while reading the data file."));
    std::memcpy(buffer, image.constData(), size_t(image.size()));
    if (const int result = sqlite3_deserialize(loader, "main", buffer, image.size(), image.size(),
                                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        result != SQLITE_OK)
        throw DbError(result, QString::fromUtf8(sqlite3_errmsg(loader)));
    sqlite3_backup* backup = sqlite3_backup_init(static_cast<sqlite3*>(m_handle), "main", loader, "main");
    if (!backup)
        throw DbError(sqlite3_errcode(static_cast<sqlite3*>(m_handle)),
                      QString::fromUtf8(sqlite3_errmsg(static_cast<sqlite3*>(m_handle))));
    // Kept states refer to the content that is about to be replaced, so they are dropped first.
    m_keptStates.clear();
    sqlite3_backup_step(backup, -1);
    // A SQLITE_NOTADB image is reported as SQLITE_CORRUPT, so callers treat bytes that hold no
    // database as a damaged file.
    if (const int result = sqlite3_backup_finish(backup); result != SQLITE_OK)
        throw DbError(result == SQLITE_NOTADB ? SQLITE_CORRUPT : result,
                      QStringLiteral("The file holds no readable database: %1").arg(QString::fromUtf8(sqlite3_errstr(result))));
}

void Database::setMemoryPragmas() {
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    // Sorting and temporary tables stay in memory too: nothing plain reaches the disk.
    exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

std::unique_ptr<Database> Database::fromImage(const QByteArray& image) {
    std::unique_ptr<Database> db = createInMemory();
    db->load(image);
    db->setMemoryPragmas();
    return db;
}

QByteArray Database::image() {
    // Waits for the page scan first, so no copy is made of data found damaged.
    awaitPageCheck();
    sqlite3_int64 size = 0;
    // Flags 0 make the engine return a fresh copy that the caller owns; it is wiped with
    // sodium_memzero before it is freed, so the plain bytes do not linger in freed memory.
    unsigned char* bytes = sqlite3_serialize(static_cast<sqlite3*>(m_handle), "main", &size, 0);
    if (!bytes)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while copying the database."));
    QByteArray image(reinterpret_cast<const char*>(bytes), qsizetype(size));
    sodium_memzero(bytes, size_t(size));
    sqlite3_free(bytes);
    return image;
}

void Database::setConnectionPragmas() {
    // These touch no page of the file, so they are safe before it is known to be ours.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    // With FULL, the engine syncs each commit to disk before the commit returns.
    exec(QStringLiteral("PRAGMA synchronous = FULL"));
    // Temporary tables and sorts make no scratch file.
    exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

Database::~Database() {
    {
        // The QSqlDatabase copy must be gone before removeDatabase, which otherwise finds the
        // connection still in use; that is why it sits in its own block.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void Database::reopen() {
    // Memory holds an encrypted file's only plain copy: a new connection would lose it.
    if (m_seal)
        throw DbError(SQLITE_MISUSE, QStringLiteral("The encrypted data file cannot be opened again while in use."));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // databaseName holds the whole URI with its mode, so the new connection opens in the same
    // mode.
    connectTo(db.databaseName()); // whatever transaction was open ends with the connection
    setConnectionPragmas();
}

void Database::fail(const QSqlQuery& q) const {
    const DbError error = errorOf(q.lastError());
    // The engine's "disk I/O error" hides what the system said: full, too large, no permission.
    const int primary = error.code() & 0xff;
    // The system error number behind the engine's last failure is added as strerror's text in
    // brackets.
    const int cause = m_handle ? sqlite3_system_errno(static_cast<sqlite3*>(m_handle)) : 0;
    if (cause != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
        throw DbError(error.code(), error.text() + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(cause)) +
                                        QLatin1Char(')'));
    throw error;
}

QSqlQuery Database::prepare(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Forward-only stops Qt from keeping rows for moving backwards.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    return q;
}

void Database::run(QSqlQuery& statement, const QVariantList& params) {
    // Qt binds positions from 0 here, while forEachRow binds from 1.
    for (qsizetype i = 0; i < params.size(); ++i)
        statement.bindValue(int(i), params[i]);
    // Inside a transaction, the Transaction has already waited for the scan and will seal on
    // commit, so only a lone statement needs this.
    if ((m_seal || m_pageCheck) && !inTransaction()) {
        const QVariant handle = statement.result()->handle();
        auto* raw = handle.isValid() ? *static_cast<sqlite3_stmt* const*>(handle.constData()) : nullptr;
        // No statement handle counts as no change.
        const bool changes = raw && !sqlite3_stmt_readonly(raw);
        if (changes)
            awaitPageCheck();
        // A change outside a transaction is sealed into the file like any commit.
        if (m_seal) {
            const QString sql = statement.lastQuery().trimmed();
            // VACUUM runs outside any transaction; its result is sealed once done.
            if (sql.startsWith(QLatin1String("VACUUM"), Qt::CaseInsensitive)) {
                if (!statement.exec())
                    fail(statement);
                // VACUUM INTO writes a different file and leaves this content unchanged, so there
                // is nothing to seal.
                if (!sql.contains(QLatin1String(" INTO "), Qt::CaseInsensitive))
                    persist();
                return;
            }
            if (changes) {
                // If the statement fails, the Transaction's destructor rolls it back and the file
                // stays unwritten.
                Transaction transaction(*this);
                if (!statement.exec())
                    fail(statement);
                transaction.commit();
                return;
            }
        }
    }
    if (!statement.exec())
        fail(statement);
}

QSqlQuery Database::query(const QString& sql, const QVariantList& params) {
    QSqlQuery q = prepare(sql);
    run(q, params);
    return q;
}

void Database::exec(const QString& sql, const QVariantList& params) { query(sql, params); }

void Database::control(const QString& sql) {
    // Runs the statement without run(), so BEGIN, COMMIT and SAVEPOINT are never wrapped in a
    // Transaction, whose constructor itself calls control.
    QSqlQuery statement = prepare(sql);
    if (!statement.exec())
        fail(statement);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = query(sql, params);
    // Also null when the first value is NULL, so "no row" and "NULL" look alike.
    return q.next() ? q.value(0) : QVariant();
}

void Database::checkWritable() {
    // Rewriting the schema cookie with its own value touches page 1 and the
    // journal, so a read-only file, folder or mount fails here and not later.
    Transaction t(*this);
    const QVariant version = scalar(QStringLiteral("PRAGMA user_version"));
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version.toInt()));
}

// Replaces any scan that is already running.
void Database::checkPagesAlongside() { m_pageCheck = std::make_unique<PageCheck>(m_path); }

void Database::awaitPageCheck() {
    if (!m_pageCheck)
        return;
    // A scan that found damage is kept, so every later change or copy throws again; a scan that
    // found none is dropped, and later calls return at once.
    if (const std::optional<DbError> fault = m_pageCheck->fault())
        throw *fault;
    m_pageCheck.reset();
}

// sqlite3_db_readonly gives -1 when there is no "main", so only 1 counts as read-only.
bool Database::isReadOnly() const { return sqlite3_db_readonly(static_cast<sqlite3*>(m_handle), "main") == 1; }

// Autocommit is off only inside BEGIN or a savepoint.
bool Database::inTransaction() const { return sqlite3_get_autocommit(static_cast<sqlite3*>(m_handle)) == 0; }

// The seal is kept as it was, so a changeSeal inside the transaction can be undone on rollback;
// only the outer transaction waits for the scan.
Transaction::Transaction(Database& db) : m_db(db), m_nested(db.inTransaction()), m_sealBefore(db.m_seal) {
    if (!m_nested)
        m_db.awaitPageCheck();
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here and not at the first
    // write. Savepoints of the same name unwind from the newest.
    m_db.control(m_nested ? QStringLiteral("SAVEPOINT nested") : QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    // Keys changed inside go back with the rest.
    m_db.m_seal = m_sealBefore;
    try {
        if (m_nested) {
            // ROLLBACK TO leaves the savepoint open, so RELEASE follows; the outer transaction
            // goes on.
            m_db.control(QStringLiteral("ROLLBACK TO nested"));
            m_db.control(QStringLiteral("RELEASE nested"));
        } else {
            m_db.control(QStringLiteral("ROLLBACK"));
        }
    } catch (const DbError&) {
        // Mostly the engine already rolled back (a failed commit or I/O
        // error). If not, a fresh connection ends the transaction, so no
        // later write lands inside it.
        if (!m_nested && m_db.inTransaction()) {
            try {
                m_db.reopen();
            } catch (const DbError&) {
                // The next statement reports the failure.
            }
        }
    }
}

void Transaction::commit() {
    // An encrypted file is written before the commit, so a failed write
    // leaves the database as the file is: the transaction rolls back.
    if (!m_nested && m_db.m_seal)
        m_db.persist();
    // m_open stays true until the commit succeeds, so after a failed COMMIT the destructor rolls
    // back and restores the seal.
    m_db.control(m_nested ? QStringLiteral("RELEASE nested") : QStringLiteral("COMMIT"));
    m_open = false;
}

bool SqlRow::isNull(int column) const {
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(m_statement), column) == SQLITE_NULL;
}

qint64 SqlRow::integer(int column) const {
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(m_statement), column);
}

double SqlRow::real(int column) const {
    return sqlite3_column_double(static_cast<sqlite3_stmt*>(m_statement), column);
}

QByteArrayView SqlRow::utf8(int column) const {
    auto* statement = static_cast<sqlite3_stmt*>(m_statement);
    // The text is read before its byte count, so the count is that of the UTF-8 form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(statement, column));
}

QString SqlRow::text(int column) const {
    // As stored (UTF-8), converted once: the engine's own UTF-16 copy would be a second.
    auto* statement = static_cast<sqlite3_stmt*>(m_statement);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

void Database::forEachRow(const QString& sql, const QVariantList& params,
                          const std::function<void(const SqlRow&)>& visit) {
    // Uses the engine's statement directly, with no QSqlQuery and no QVariant for each value.
    auto* handle = static_cast<sqlite3*>(m_handle);
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        // Engine parameters are counted from 1.
        const int index = int(i) + 1;
        // NULL, double and QString keep their type; anything else is bound through toLongLong, so
        // true binds as 1. Strings go as UTF-16 of size()*2 bytes, copied by SQLITE_TRANSIENT.
        if (p.isNull())
            sqlite3_bind_null(raw, index);
        else if (p.typeId() == QMetaType::Double)
            sqlite3_bind_double(raw, index, p.toDouble());
        else if (p.typeId() == QMetaType::QString)
            sqlite3_bind_text16(raw, index, p.toString().utf16(), int(p.toString().size() * 2),
                                SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(raw, index, p.toLongLong());
    }
    // One SqlRow serves every row, since it only reads the statement's current row.
    const SqlRow row(raw);
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW)
        visit(row);
    // Any end other than SQLITE_DONE throws; the unique_ptr finalises the statement either way.
    if (step != SQLITE_DONE)
        throw DbError(sqlite3_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
}
