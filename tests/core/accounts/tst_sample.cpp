/*
 * Tests SampleAccount, which creates an account and fills its RATE rows from a text file of
 * bar-separated lines. Each test works on a database with only the base schema and no accounts.
 * The load helper writes the given bytes to Sample.txt in the test home, points a SampleAccount at
 * that file and returns the key that load reports. linesLoad compares every stored column with
 * expected text. The other tests cover a missing file and the sample file bundled as a Qt
 * resource.
 */
#include "TestHome.h"
#include "core/accounts/SampleAccount.h"
#include "core/storage/DataFile.h"

#include <QTest>

class TestSample : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linesLoad_data();
    void linesLoad();
    void missingFileLeavesAnEmptyAccount();
    void shippedSampleLoadsWhole();

private:
    int load(const QByteArray& lines);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
};

void TestSample::init() {
    m_home = std::make_unique<TestHome>();
    // The database is created directly rather than through DataFile::openOrCreate, so no sample is
    // loaded before the test does it.
    m_db = Database::create(m_home->path() + QStringLiteral("/t.mdb"));
    DataFile::createBaseSchema(*m_db);
}

void TestSample::cleanup() {
    m_db.reset();
    m_home.reset();
}

// Overwrites the same Sample.txt on each call, so only the bytes passed in are read.
int TestSample::load(const QByteArray& lines) {
    const QString path = m_home->path() + QStringLiteral("/Sample.txt");
    writeFile(path, lines);
    SampleAccount sample(*m_db);
    sample.setSampleFile(path);
    return sample.load();
}

void TestSample::linesLoad_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("stored"); // DT|PRNCPL|BLNCE|FLG|RT|RT_FLG|CMNT, Null as "~"
    // A line is flag|date as M/D/YYYY|investment|balance|rate|rate flag|comment|. Amounts are
    // stored in ten-thousandths, so 1000 becomes 10000000. The comment's leading blank is dropped.
    QTest::newRow("balance with check mark")
        << QByteArray("-1|1/15/2003|1000|1000||| first deposit|\n")
        << QStringList{"2003-01-15|10000000|10000000|-1|~|~|first deposit"};
    // An empty flag, balance or rate is stored as NULL. Rates keep their text with the blanks
    // trimmed, so "3.10" keeps its trailing zero.
    QTest::newRow("investment only, rates given")
        << QByteArray("|2/1/2003|250.5||12.34| 3.10 | monthly |\n")
        << QStringList{"2003-02-01|2505000|~|~|12.34|3.10|monthly"};
    // An apostrophe in a comment is stored as it is.
    QTest::newRow("apostrophe in the comment")
        << QByteArray("0|3/1/2003||1200.75|||the broker's fee|\n")
        << QStringList{"2003-03-01|~|12007500|0|~|~|the broker's fee"};
    // Of two lines with the same date, only the first is stored.
    QTest::newRow("duplicate date: first wins")
        << QByteArray("0|3/1/2003||1|||first|\n0|3/1/2003||2|||second|\n")
        << QStringList{"2003-03-01|~|10000|0|~|~|first"};
    // Each bad line is skipped on its own and the good last line is still stored. The bad lines
    // are: too few bars, a blank line, month 13, 30 February, a grouped amount, a flag other than
    // a number, and an amount with letters.
    QTest::newRow("short and malformed lines skipped")
        << QByteArray("0|3/1/2003||1|||\n"          // six bars
                      "\n"
                      "0|13/1/2003||1|||bad month|\n"
                      "0|2/30/2003||1|||no such day|\n"
                      "0|4/1/2003||1,000|||separator|\n"
                      "x|4/2/2003||1|||flag|\n"
                      "|4/3/2003|12abc||||amount|\n"
                      "0|4/4/2003||5|||good|\n")
        << QStringList{"2003-04-04|~|50000|0|~|~|good"};
    // A comment of 256 characters is refused, so nothing is stored; the account itself is still
    // created.
    QTest::newRow("comment too long") << QByteArray("0|4/4/2003||5|||" + QByteArray(256, 'x') + "|\n")
                                      << QStringList{};
}

void TestSample::linesLoad() {
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, stored);
    // A positive key is required even when no line is stored.
    const int key = load(lines);
    QVERIFY(key > 0);
    QSqlQuery q = m_db->query(QStringLiteral(
        "SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG, CMNT FROM RATE WHERE ACCT_KY = ? ORDER BY DT"),
        {key});
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        // NULL is written as "~" so that it is told apart from empty text.
        for (int i = 0; i < 7; ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("~") : q.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, stored);
}

// Without a file, the account is still created and made the last visited one, but it gets no
// entries.
void TestSample::missingFileLeavesAnEmptyAccount() {
    SampleAccount sample(*m_db);
    sample.setSampleFile(m_home->path() + QStringLiteral("/none.txt"));
    const int key = sample.load();
    QVERIFY(key > 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT LST_VST FROM ACCOUNT WHERE ACCT_KY = ?"), {key}).toInt(), -1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 0);
}

// Every line of the bundled sample must load: the entry count equals the number of newlines. The
// file has between 20 and 40 entries, exactly 3 of them checked, and at least one withdrawal.
void TestSample::shippedSampleLoadsWhole() {
    QFile shipped(QStringLiteral(":/Sample/Sample.txt"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray lines = shipped.readAll();
    load(lines);
    const int entries = m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt();
    QCOMPARE(entries, lines.count('\n'));
    QVERIFY(entries >= 20 && entries <= 40);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE FLG = -1")).toInt(), 3);
    QVERIFY(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE PRNCPL < 0")).toInt() >= 1);
}

QTEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
