#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/SealedFile.h"

#include <QDirIterator>
#include <QTest>

#include <sqlite3.h>

namespace {

const QString Password = QStringLiteral("Tamarind-Ş3cret");
const QString Secret = QStringLiteral("Zanzibar dividend");

// Every file below a folder with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, fileBytes(file));
    }
    return files;
}

int entryCount(Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(); }

void addEntry(Database& db, int day) {
    db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, CMNT) VALUES (1, date('2030-01-01', ?), 1234567, ?)"),
            {QStringLiteral("+%1 days").arg(day), Secret});
}

} // namespace

class TestSealed : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nothingPlainReachesTheDisk();
    void opensWithPasswordAndRecoveryKeyAfterAPasswordChange();
    void refusalsLeaveTheFileUnchanged_data();
    void refusalsLeaveTheFileUnchanged();
    void failedSaveKeepsFileAndDatabaseAsTheyWere();
    void decryptingKeepsEveryRowAndTheConnection();

private:
    // A home whose data file holds the secret and is sealed under Password.
    void sealHome();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<Database> m_db;
    QString m_recoveryKey;
};

void TestSealed::init() {
    // SQLite puts its temporary files where TMPDIR says.
    m_temporary = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", m_temporary->path().toLocal8Bit());
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    sealHome();
}

void TestSealed::cleanup() {
    m_db.reset();
    m_home.reset();
    m_temporary.reset();
}

void TestSealed::sealHome() {
    ScriptedDialogs dialogs;
    m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
    addEntry(*m_db, 0);
    LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
    Encryption::encrypt(*m_db, Password, m_recoveryKey, SealedFile::Cost::least());
}

void TestSealed::nothingPlainReachesTheDisk() {
    for (int day = 1; day <= 5; ++day)
        addEntry(*m_db, day);
    {
        Transaction transaction(*m_db);
        m_db->exec(QStringLiteral("UPDATE RATE SET CMNT = ? WHERE DT = '2030-01-02'"), {Secret + QStringLiteral(" 2")});
        m_db->query(QStringLiteral("SELECT CMNT FROM RATE ORDER BY CMNT DESC, PRNCPL"));
        transaction.commit();
    }
    m_db->exec(QStringLiteral("VACUUM")); // a statement that would make a temporary file
    QMap<QString, QByteArray> written = filesBelow(m_home->path());
    written.insert(filesBelow(m_temporary->path()));
    QCOMPARE(written.keys(), QStringList{m_home->paths().dataFile()});
    QVERIFY(written.first().size() > 4096);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        for (const QByteArray& plain : {Secret.toUtf8(), QByteArray("SQLite format 3"), QByteArray("A Sample"),
                                        QByteArray("ACCOUNT"), QByteArray(reinterpret_cast<const char*>(Secret.utf16()), Secret.size() * 2)})
            QVERIFY2(!it.value().contains(plain), qPrintable(it.key() + QStringLiteral(" holds ") + plain));
    m_db.reset();
    std::unique_ptr<Database> again =
        DataFile::openSealed(m_home->paths().dataFile(), Password, DataFile::Secret::Password);
    QCOMPARE(entryCount(*again), entryCount(*DataFile::openSealed(m_home->paths().dataFile(), Password,
                                                                  DataFile::Secret::Password)));
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT LIKE 'Zanzibar%'")).toInt(), 6);
}

void TestSealed::opensWithPasswordAndRecoveryKeyAfterAPasswordChange() {
    const QString path = m_home->paths().dataFile();
    QVERIFY(DataFile::isSealed(path));
    const int entries = entryCount(*m_db);
    SealedFile changed = *m_db->seal();
    changed.changePassword(QStringLiteral("new one"));
    m_db->changeSeal(changed);
    m_db.reset();
    QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(path, Password, DataFile::Secret::Password));
    QCOMPARE(entryCount(*DataFile::openSealed(path, QStringLiteral("NEW ONE"), DataFile::Secret::Password)), entries);
    // As written down: any case, with or without the dashes, O for 0.
    for (const QString& typed : {m_recoveryKey, m_recoveryKey.toLower(), QString(m_recoveryKey).remove(QLatin1Char('-'))})
        QCOMPARE(entryCount(*DataFile::openSealed(path, typed, DataFile::Secret::RecoveryKey)), entries);
    QCOMPARE(m_recoveryKey.size(), 39);
    QVERIFY(!DataFile::openSealed(path, m_recoveryKey, DataFile::Secret::RecoveryKey)->path().isEmpty());
}

void TestSealed::refusalsLeaveTheFileUnchanged_data() {
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<int>("flipAt"); // from the end when negative; none when 0
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("told");
    const QString wrongKey = QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000");
    QTest::newRow("wrong password") << QStringLiteral("Tamarind") << false << 0 << SQLITE_AUTH << "password is wrong";
    QTest::newRow("wrong recovery key") << wrongKey << true << 0 << SQLITE_AUTH << "recovery key is wrong";
    QTest::newRow("not a recovery key") << QStringLiteral("my key") << true << 0 << SQLITE_AUTH << "32 letters";
    QTest::newRow("flipped cost") << Password << false << 12 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped salt") << Password << false << 30 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped wrapped key") << Password << false << 100 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped recovery wrap") << wrongKey << true << 180 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped data start") << Password << false << 300 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped last byte") << Password << false << -1 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped magic") << Password << false << 2 << SQLITE_NOTADB << "not";
}

void TestSealed::refusalsLeaveTheFileUnchanged() {
    QFETCH(QString, secret);
    QFETCH(bool, recovery);
    QFETCH(int, flipAt);
    QFETCH(int, code);
    QFETCH(QString, told);
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    QByteArray bytes = fileBytes(path);
    if (flipAt != 0) {
        const qsizetype at = flipAt > 0 ? flipAt : bytes.size() + flipAt;
        bytes[at] = char(bytes[at] ^ 0x10);
        writeFile(path, bytes);
    }
    const QMap<QString, QByteArray> before = filesBelow(m_home->path());
    try {
        if (code == SQLITE_NOTADB)
            DataFile(m_home->paths(), *std::make_unique<ScriptedDialogs>()).openOrCreate();
        else
            DataFile::openSealed(path, secret, recovery ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
        QFAIL("opened");
    } catch (const DbError& error) {
        QCOMPARE(error.code(), code);
        QVERIFY2(error.text().contains(told), qPrintable(error.text()));
    }
    QCOMPARE(filesBelow(m_home->path()), before);
}

void TestSealed::failedSaveKeepsFileAndDatabaseAsTheyWere() {
    const QString path = m_home->paths().dataFile();
    const QByteArray before = fileBytes(path);
    const int entries = entryCount(*m_db);
    {
        const FileSizeLimit full(before.size() / 2);
        QVERIFY_THROWS_EXCEPTION(DbError, addEntry(*m_db, 1));
        Transaction transaction(*m_db);
        addEntry(*m_db, 2);
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    }
    {
        // Work that changes nothing writes nothing, as at each start: a full disk does not stop it.
        m_db = DataFile::openSealed(path, Password, DataFile::Secret::Password);
        const FileSizeLimit full(before.size() / 2);
        m_db->exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = LST_VST"));
        Transaction unchanged(*m_db);
        m_db->exec(QStringLiteral("DELETE FROM RATE WHERE DT = '1999-01-01'"));
        unchanged.commit();
    }
    QCOMPARE(entryCount(*m_db), entries);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(m_home->paths().databaseDir()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    addEntry(*m_db, 3); // room again: the next save lands
    m_db.reset();
    QCOMPARE(entryCount(*DataFile::openSealed(path, Password, DataFile::Secret::Password)), entries + 1);
}

void TestSealed::decryptingKeepsEveryRowAndTheConnection() {
    const int entries = entryCount(*m_db);
    Encryption::decrypt(*m_db);
    QVERIFY(!m_db->seal());
    addEntry(*m_db, 9); // the same object goes on, on the plain file
    m_db.reset();
    QVERIFY(!DataFile::isSealed(m_home->paths().dataFile()));
    QCOMPARE(entryCount(*DataFile::open(m_home->paths().dataFile())), entries + 1);
}

QTEST_GUILESS_MAIN(TestSealed)
#include "tst_sealed.moc"
