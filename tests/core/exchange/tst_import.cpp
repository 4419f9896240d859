/*
 * Tests the statement import and export path. CsvTable reads bytes or opens a file, detecting the
 * encoding, line ends and broken lines. ImportSettings::guess proposes the header, columns, date
 * order and decimal mark. ImportPlan::make checks each record against the account's stored entries
 * and sorts it into additions, replacements and problems. applyImport then writes a plan, undoing
 * everything on cancellation or error. Each test runs on a fresh home and database made in init,
 * with m_sample the account named 'A Sample', and compares results as strings built by the
 * describe helpers and entriesOf.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/EntryExport.h"
#include "core/exchange/EntryImport.h"
#include "core/exchange/ImportProfiles.h"
#include "core/program/ErrorLog.h"
#include "core/rates/AccountRates.h"
#include "core/storage/DataFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// Entries as "date investment balance [x] comment" lines, amounts as exported.
QStringList describe(const std::vector<ImportRow>& rows);
// This overload is declared above so that the one-row form can reuse the vector form defined below
// it.
QStringList describe(const ImportRow& row) { return describe(std::vector<ImportRow>{row}); }

// Builds one line per row: date, investment, balance, "x" if checked, and comment, joined by '|'.
// A missing amount leaves its field empty, so a balance-only row reads like "…||1100.50||".
QStringList describe(const std::vector<ImportRow>& rows) {
    QStringList lines;
    for (const ImportRow& r : rows)
        lines << QStringList{r.date.toString(Qt::ISODate), EntryExport::plainAmount(r.investment),
                             EntryExport::plainAmount(r.balance), r.checked ? QStringLiteral("x") : QString(), r.comment}
                     .join(QLatin1Char('|'));
    return lines;
}

QStringList describe(const std::vector<LineProblem>& problems) {
    QStringList lines;
    for (const LineProblem& p : problems)
        lines << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    return lines;
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsFiles_data();
    void readsFiles();
    void guessesAreOverridden();
    void textComesBackAsWritten();
    void endlessOrHugeInputIsRefused();
    void lineEndsAcrossReadBlocks_data();
    void lineEndsAcrossReadBlocks();
    void profilesAreKeptPerAccount();
    void exportedCsvImportsToTheSameEntriesAndRates();
    void replaceOrSkip();
    void nothingLandsOnCancelOrFailure();
    void journalPassesAnAccountingToolsCheck();
    void manyRows();

private:
    int newAccount(const QString& name);
    QString entriesOf(int key);

    std::unique_ptr<TestHome> m_home;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ErrorLog> m_log;
    // This holds the key of the 'A Sample' account in the new database, looked up again in each
    // init.
    int m_sample = 0;
};

void TestImport::init() {
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    m_db = DataFile(m_home->paths(), m_dialogs).openOrCreate();
    m_log = std::make_unique<ErrorLog>(m_home->paths().errorLog(), testToday);
    m_sample = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toInt();
}

// m_db is released before m_home, so the database goes before the home that holds its files.
void TestImport::cleanup() {
    m_db.reset();
    m_home.reset();
}

// Inserts the account with its case-folded name as ACCT_NM_KEY and reads the key back by name, so
// names must differ within one test.
int TestImport::newAccount(const QString& name) {
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES (?, ?, 'USD')"),
               {name, name.toCaseFolded()});
    return m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = ?"), {name}).toInt();
}

// Flattens every RATE column of the account into one string, with entries in date order, joined by
// ';', and NULLs as empty fields. Two accounts can then be compared with a single QCOMPARE.
QString TestImport::entriesOf(int key) {
    return m_db->scalar(QStringLiteral("SELECT group_concat(DT || '|' || coalesce(PRNCPL, '') || '|' || coalesce(BLNCE, '') "
                                       "|| '|' || coalesce(RT, '') || '|' || coalesce(RT_FLG, '') || '|' || coalesce(FLG, '') "
                                       "|| '|' || coalesce(CMNT, ''), ';') FROM (SELECT * FROM RATE WHERE ACCT_KY = ? ORDER BY DT)"),
                        {key})
        .toString();
}

// Each row names a file in CSV_DIR, the encoding CsvTable must report, and the additions and
// problems expected, in the formats describe produces.
void TestImport::readsFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("header, ISO dates, quoted fields") << "iso-header.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||First deposit", "2020-12-31||1100.50||Year end, statement",
                       "2021-06-30|1500.00|2700.00||"}
        << QStringList{};
    QTest::newRow("semicolons, German numbers and dates") << "german-semicolon.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||Erste Einzahlung", "2020-12-31||1100.50||Jahresende Zürich"}
        << QStringList{};
    QTest::newRow("tabs, no header, month first") << "tab-month-first.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||deposit", "2020-12-31||1100.50||statement"} << QStringList{};
    QTest::newRow("UTF-8 with a byte-order mark") << "bom-utf8.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||Café", "2020-12-31||1100.00||"} << QStringList{};
    QTest::newRow("Windows-1252") << "windows-1252.csv" << "Windows-1252"
        << QStringList{"2020-01-15|1000.00|||Gebühr € 5", "2020-12-31||1100.00||"} << QStringList{};
    QTest::newRow("money in and out") << "in-out.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||", "2020-06-01|-300.00|||", "2020-12-31||760.00||"} << QStringList{};
    QTest::newRow("empty") << "empty.csv" << "UTF-8" << QStringList{} << QStringList{"0: The file holds no entries."};
    QTest::newRow("header only") << "header-only.csv" << "UTF-8" << QStringList{}
        << QStringList{"0: The file has a header line but no entries."};
    // A NUL byte marks the file as not text, so no encoding is reported, and the problem names the
    // line where the NUL appears.
    QTest::newRow("binary") << "binary.csv" << "" << QStringList{}
        << QStringList{"3: The file is not text: this line holds a NUL byte."};
    // The header fixes the field count at 3, so the lines with 2 and 4 fields are rejected while
    // the rest import.
    QTest::newRow("too few and too many fields") << "field-counts.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||", "2020-12-31||2100.00||"}
        << QStringList{"3: The line has 2 fields where the header has 3.", "4: The line has 4 fields where the header has 3."};
    QTest::newRow("unterminated quote") << "unterminated-quote.csv" << "UTF-8" << QStringList{"2020-01-15|1000.00|||ok"}
        << QStringList{"3: A quoted field that begins on this line never ends."};
    QTest::newRow("dates and amounts that cannot be") << "bad-values.csv" << "UTF-8"
        << QStringList{"2021-03-05|100.00|||"}
        << QStringList{"2: \"2021-02-30\" is not a date of the form YYYY-MM-DD between the years 1000 and 9999.",
                       "3: The investment \"1000000000000.00\" must lie between -999,999,999,999.99 and 999,999,999,999.99.",
                       "4: The investment \"12.345\" takes at most 2 decimals.",
                       "5: The investment \"abc\" is not a number. Type it as 1,234.56.",
                       "6: The line has neither an investment nor a balance.",
                       "8: Line 7 has the same date; an account has one entry a day."};
    QTest::newRow("UTF-16 with a byte-order mark") << "utf16-bom.csv" << "UTF-16"
        << QStringList{"2020-01-15|1000.00|||Café", "2020-12-31||1100.50||"} << QStringList{};
    QTest::newRow("UTF-16 without one") << "utf16-no-bom.csv" << "UTF-16"
        << QStringList{"2020-01-15|1000.00|||Café", "2020-12-31||1100.50||"} << QStringList{};
    QTest::newRow("old Mac line ends") << "mac-cr.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||", "2020-12-31||1100.50||"} << QStringList{};
    // Only the line that breaks the encoding is reported, and the file is still reported as UTF-8.
    QTest::newRow("an encoding that changes midway") << "mixed-encoding.csv" << "UTF-8"
        << QStringList{"2020-01-15|1000.00|||Café"}
        << QStringList{"3: The line is not in UTF-8 like the rest of the file."};
}

void TestImport::readsFiles() {
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, problems);
    const CsvTable table = CsvTable::read(fileBytes(QStringLiteral(CSV_DIR "/") + file));
    QCOMPARE(table.encoding, encoding);
    const int key = newAccount(QStringLiteral("Imported"));
    // Settings are guessed under en_US and the plan is made for a new, empty account, so no row
    // can become a replacement.
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table, QLocale(QStringLiteral("en_US"))), *m_db,
                                             key, QLocale(QStringLiteral("en_US")));
    QCOMPARE(describe(plan.additions), entries);
    QCOMPARE(describe(plan.problems), problems);
    QVERIFY(plan.replacements.empty());
}

void TestImport::guessesAreOverridden() {
    // 01/02/2020 reads either way: the file is ambiguous, whatever the locale,
    // and the user chooses; the locale's order is only what is proposed.
    const CsvTable table = CsvTable::read("01/02/2020,100\n03/04/2020,200\n");
    const int key = newAccount(QStringLiteral("Imported"));
    ImportSettings settings = ImportSettings::guess(table, QLocale(QStringLiteral("de_DE")));
    QVERIFY(settings.datesAmbiguous);
    QCOMPARE(settings.dateForm, ImportSettings::DateForm::DayFirst);
    // Read day first, 01/02 is the 1st of the second month; changing only dateForm turns the same
    // table into the 2nd of the first month.
    QCOMPARE(ImportPlan::make(table, settings, *m_db, key).additions.front().date, QDate(2020, 2, 1));
    settings.dateForm = ImportSettings::DateForm::MonthFirst;
    QCOMPARE(ImportPlan::make(table, settings, *m_db, key).additions.front().date, QDate(2020, 1, 2));
    const ImportSettings english = ImportSettings::guess(table, QLocale(QStringLiteral("en_US")));
    QVERIFY(english.datesAmbiguous);
    // The text shown to the user spells out both readings of every ambiguous date, each with its
    // weekday, in the locale's long form.
    QCOMPARE(english.ambiguousDatesShown(table, QLocale(QStringLiteral("en_US"))),
             QStringLiteral("01/02/2020 is Saturday, February 1, 2020 day first, or Thursday, January 2, 2020 month first.\n"
                            "03/04/2020 is Friday, April 3, 2020 day first, or Wednesday, March 4, 2020 month first."));
    // One date that reads one way only decides for the whole file, in any locale.
    const CsvTable decided = CsvTable::read("01/02/2020,100\n25/12/2020,200\n");
    for (const char* locale : {"en_US", "de_DE"}) {
        const ImportSettings s = ImportSettings::guess(decided, QLocale(QLatin1String(locale)));
        QVERIFY(!s.datesAmbiguous);
        QCOMPARE(s.dateForm, ImportSettings::DateForm::DayFirst);
    }
    QCOMPARE(ImportSettings::dateFormNamed(QStringLiteral("day-first")), ImportSettings::DateForm::DayFirst);
    // An unknown name gives an empty optional.
    QVERIFY(!ImportSettings::dateFormNamed(QStringLiteral("julian")));
}

void TestImport::textComesBackAsWritten() {
    // Comments a spreadsheet would run are written neutralised, and read back as they were.
    const QStringList comments{QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("+1+1"), QStringLiteral("-2+3"),
                               QStringLiteral("@SUM(A1:A2)"), QStringLiteral("\t=1+1"), QStringLiteral("'quoted"),
                               QString(128, QChar(0x2603)) /* snowmen */, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(128)};
    // Puts comment i on the sample account's i-th entry in date order, via OFFSET i, so the first
    // eight entries carry the eight comments.
    for (int i = 0; i < comments.size(); ++i)
        m_db->exec(QStringLiteral("UPDATE RATE SET CMNT = ? WHERE ACCT_KY = ? AND DT = "
                                  "(SELECT DT FROM RATE WHERE ACCT_KY = ? ORDER BY DT LIMIT 1 OFFSET ?)"),
                   {comments[i], m_sample, m_sample, i});
    // The last two comments are 128 characters beyond ASCII, the second set beyond 16 bits, so
    // multi-byte text is part of the round trip.
    const QString exported = EntryExport::csv(*m_db, m_sample);
    // Text starting with =, +, -, @, a tab or an apostrophe gets one more apostrophe and is
    // quoted. Since the import must match the original, reading removes exactly one, so "'quoted"
    // keeps its own.
    for (const char* neutral : {",\"'=cmd|' /C calc'!A0\"\n", ",\"'+1+1\"\n", ",\"'-2+3\"\n", ",\"'@SUM(A1:A2)\"\n",
                                ",\"'\t=1+1\"\n", ",\"''quoted\"\n"})
        QVERIFY2(exported.contains(QString::fromUtf8(neutral)), neutral);
    const CsvTable table = CsvTable::read(exported.toUtf8());
    const int copy = newAccount(QStringLiteral("Copy"));
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, copy);
    QVERIFY2(plan.problems.empty(), qPrintable(describe(plan.problems).join(QLatin1Char('\n'))));
    // Skip is enough here because the copy account starts empty.
    applyImport(*m_db, *m_log, copy, plan, ExistingEntries::Skip);
    QCOMPARE(entriesOf(copy), entriesOf(m_sample));
}

void TestImport::endlessOrHugeInputIsRefused() {
    // Yields the reason only when the read produced exactly one problem and no records. Any other
    // outcome gives an empty string, so a wrong result fails the comparison.
    const auto refusal = [](const CsvTable& table) {
        return table.problems.size() == 1 && table.recordCount == 0 ? table.problems.front().reason : QString();
    };
    // /dev/zero never ends, and the expected refusal shows that reading stops at the NUL bytes.
    QCOMPARE(refusal(CsvTable::open(QStringLiteral("/dev/zero"))), QStringLiteral("The file is not text: it holds NUL bytes."));
    QCOMPARE(refusal(CsvTable::open(m_home->path() + QStringLiteral("/missing.csv"))),
             QStringLiteral("The file cannot be read: No such file or directory"));
    // Larger than any statement: refused before a byte is read (the file is sparse).
    QFile huge(m_home->path() + QStringLiteral("/huge.csv"));
    // resize makes a sparse file one byte past LargestImportFile, which meets the size limit
    // without writing that much data.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(LargestImportFile + 1));
    huge.close();
    QVERIFY(refusal(CsvTable::open(huge.fileName())).startsWith(QStringLiteral("The file is larger than 64 MB.")));

    // A line longer than any entry is passed over, not held; the lines around it are read.
    QByteArray file = "Date,Investment\n2020-01-01,1\n2020-01-02,";
    file += QByteArray(3 * LongestLine, '9') + "\n2020-01-03,3\n";
    const CsvTable table = CsvTable::read(file);
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, newAccount(QStringLiteral("Long")));
    QCOMPARE(describe(plan.additions), (QStringList{"2020-01-01|1.00|||", "2020-01-03|3.00|||"}));
    QCOMPARE(describe(plan.problems), QStringList{"3: The line is longer than 64 KB; no entry is that long."});
    // So is a quoted field that never closes: it ends the reading where it began.
    const CsvTable open = CsvTable::read("Date,Investment,Comment\n2020-01-01,1,\"x\n" +
                                         (QByteArray(1000, 'x') + "\n").repeated(LongestLine / 1000) + "2020-01-02,2,x\n");
    QCOMPARE(describe(open.problems), QStringList{"2: A quoted field that begins on this line never ends."});
    QCOMPARE(open.recordCount, 1);

    // UTF-16 holds NUL bytes and is text all the same, also from a pipe.
    const QString text = QStringLiteral("\uFEFFDate,Investment\n2020-01-01,1\n");
    // Two bytes per UTF-16 unit in host order, with the byte-order mark first, read through a
    // QBuffer that has no file behind it.
    QByteArray statement(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QBuffer small(&statement);
    QVERIFY(small.open(QIODevice::ReadOnly));
    // The bytes come back unchanged: NULs inside UTF-16 are not taken as binary.
    QCOMPARE(readImportBytes(small).bytes, statement);
}

void TestImport::lineEndsAcrossReadBlocks_data() {
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("shift"); // moves the line ends against the block boundary
    // Three line ends times three shifts give nine rows, named with the line end percent-encoded
    // because CR and LF cannot be printed.
    for (const char* end : {"\n", "\r\n", "\r"})
        for (int shift : {-1, 0, 1})
            QTest::addRow("%s at %d", QByteArray(end).toPercentEncoding().constData(), shift) << QByteArray(end) << shift;
}

void TestImport::lineEndsAcrossReadBlocks() {
    // The file is read a megabyte at a time: a line end split by the block
    // boundary is still one line end, and no line is lost or doubled.
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, shift);
    QByteArray file = "Date,Investment" + lineEnd;
    const QByteArray dated = "2019-12-31,1";
    // 1 << 20 is the 1048576-byte block. With shift 0, the line end after the dated record starts
    // at byte 1048575, the block's last, so a CRLF is split into CR in one block and LF in the
    // next. Shifts -1 and 1 test the neighbouring bytes.
    const qsizetype lineEndAt = (1 << 20) - 1 + shift;
    // Lines of 1000 spaces fill the file while more than 2000 bytes remain, so the final run of
    // spaces below can never be negative.
    while (lineEndAt - file.size() - dated.size() > 2000)
        file += QByteArray(1000, ' ') + lineEnd; // blank lines, no records
    // Spaces and a line end are placed so that the dated record ends exactly at lineEndAt, where
    // its own line end begins.
    file += QByteArray(lineEndAt - file.size() - dated.size() - lineEnd.size(), ' ') + lineEnd + dated + lineEnd;
    for (int i = 0; i < 3; ++i)
        file += QDate(2020, 1, 1 + i).toString(Qt::ISODate).toLatin1() + ",1" + lineEnd;
    const QString path = m_home->path() + QStringLiteral("/blocks.csv");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    const CsvTable table = CsvTable::open(path);
    // The header, the dated record and three more make 5, since blank lines make no records.
    QCOMPARE(table.recordCount, 5);
    QVERIFY(table.problems.empty());
    QStringList lines;
    // Collects the first field of each record in order, which shows no record lost or doubled at
    // the boundary.
    table.forEachRecord([&](const CsvRecord& record) {
        lines << record.fields.value(0);
        return true;
    });
    QCOMPARE(lines, (QStringList{"Date", "2019-12-31", "2020-01-01", "2020-01-02", "2020-01-03"}));
}

void TestImport::profilesAreKeptPerAccount() {
    const CsvTable german = CsvTable::read("Tag;Wert;Notiz\n15.01.2020;1,00;x\n");
    // dateForm and decimal stay as guessed from this text and are checked after the profile is
    // read back; only the columns are set by hand.
    ImportSettings columns = ImportSettings::guess(german);
    columns.header = true;
    columns.dateColumn = 0;
    columns.investmentColumn = 1;
    columns.commentColumn = 2;
    ImportProfiles::save(*m_db, m_sample, {QStringLiteral("Sparkasse"), QLatin1Char(';'), columns});
    ImportProfiles::save(*m_db, m_sample, {QStringLiteral("Broker"), QLatin1Char(','), ImportSettings{}});
    std::vector<ImportProfiles::Profile> kept = ImportProfiles::list(*m_db, m_sample);
    QCOMPARE(kept.size(), 2u);
    // The profile saved last is listed first.
    QCOMPARE(kept[0].name, QStringLiteral("Broker")); // used last, proposed first
    const std::optional<ImportProfiles::Profile> found = ImportProfiles::find(*m_db, m_sample, QStringLiteral("Sparkasse"));
    QVERIFY(found);
    QCOMPARE(found->separator, QLatin1Char(';'));
    QCOMPARE(found->settings.dateForm, ImportSettings::DateForm::DayFirst);
    QCOMPARE(found->settings.decimal, ImportSettings::Decimal::Comma);
    QCOMPARE(describe(ImportPlan::make(german, found->settings, *m_db, newAccount(QStringLiteral("Giro"))).additions),
             QStringList{"2020-01-15|1.00|||x"});
    // Renaming onto a name already in use is refused, while a free name is accepted.
    QVERIFY(!ImportProfiles::rename(*m_db, m_sample, QStringLiteral("Sparkasse"), QStringLiteral("Broker")));
    QVERIFY(ImportProfiles::rename(*m_db, m_sample, QStringLiteral("Sparkasse"), QStringLiteral("Giro")));
    ImportProfiles::remove(*m_db, m_sample, QStringLiteral("Broker"));
    kept = ImportProfiles::list(*m_db, m_sample);
    QCOMPARE(kept.size(), 1u);
    QCOMPARE(kept[0].name, QStringLiteral("Giro"));
    // Profiles belong to one account: a new account sees none of them.
    QVERIFY(ImportProfiles::list(*m_db, newAccount(QStringLiteral("Other"))).empty());
}

void TestImport::exportedCsvImportsToTheSameEntriesAndRates() {
    const QString exported = EntryExport::csv(*m_db, m_sample);
    // The first entry's start rate is written as "--", and "x" marks the entry as checked.
    QVERIFY(exported.startsWith(QStringLiteral("Date,Investment,Balance,Start Rate,Period Rate,Checked,Comment\n2019-01-15,5000.00,5000.00,--,,x,")));
    const CsvTable table = CsvTable::read(exported.toUtf8());
    const int copy = newAccount(QStringLiteral("Copy"));
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, copy);
    QVERIFY(plan.problems.empty());
    // All 31 sample entries are new to the empty copy, so every one is written.
    QCOMPARE(applyImport(*m_db, *m_log, copy, plan, ExistingEntries::Skip), 31);
    QCOMPARE(entriesOf(copy), entriesOf(m_sample));
}

void TestImport::replaceOrSkip() {
    // The first row's date already has an entry in the sample account, and the second row is new.
    const CsvTable table = CsvTable::read("Date,Investment,Balance\n2019-01-15,5000,5100\n2030-01-01,,90000\n");
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, m_sample);
    QCOMPARE(plan.additions.size(), 1u);
    QCOMPARE(plan.replacements.size(), 1u);
    // The counts are the same in both modes, and only the number to write differs: Replace also
    // writes the changed entry, Skip only the new one.
    QCOMPARE(plan.summary(ExistingEntries::Replace), QStringLiteral("1 new, 0 same, 1 changed, 0 unreadable: 2 entries to write."));
    QCOMPARE(plan.summary(ExistingEntries::Skip), QStringLiteral("1 new, 0 same, 1 changed, 0 unreadable: 1 entry to write."));
    // What the replaced entry becomes: the file's amounts, the stored comment and check mark.
    QCOMPARE(plan.stored.size(), 1u);
    QCOMPARE(describe(plan.afterReplacing(0)).constFirst(),
             QStringLiteral("2019-01-15|5000.00|5100.00|x|") + plan.stored[0].comment);
    // The stored comment is not empty, so the expected line above really proves that the comment
    // is kept.
    QVERIFY(!plan.stored[0].comment.isEmpty());
    auto balanceOn = [this](const char* date) {
        // Balances are stored as integers scaled by 10,000, so 5000.00 is stored as 50000000.
        return m_db->scalar(QStringLiteral("SELECT BLNCE FROM RATE WHERE ACCT_KY = ? AND DT = ?"), {m_sample, QString::fromLatin1(date)}).toLongLong();
    };
    const QString stored = QStringLiteral("SELECT CMNT || '/' || FLG FROM RATE WHERE ACCT_KY = ? AND DT = '2019-01-15'");
    const QString commentAndCheck = m_db->scalar(stored, {m_sample}).toString();
    // A stored check mark reads back as -1.0.
    QVERIFY(commentAndCheck.endsWith(QLatin1String("/-1.0")));
    // Skip writes only the new entry and leaves the existing balance at 5000.
    QCOMPARE(applyImport(*m_db, *m_log, m_sample, plan, ExistingEntries::Skip), 1);
    QCOMPARE(balanceOn("2019-01-15"), 50000000LL);
    // A fresh plan is made because the first import changed the account.
    QCOMPARE(applyImport(*m_db, *m_log, m_sample, ImportPlan::make(table, ImportSettings::guess(table), *m_db, m_sample),
                         ExistingEntries::Replace), 1); // the entry added before is the same: not written again
    // Replace stored the file's 5100.
    QCOMPARE(balanceOn("2019-01-15"), 51000000LL);
    // The file has no comment and no check column: the stored ones stay.
    QCOMPARE(m_db->scalar(stored, {m_sample}).toString(), commentAndCheck);
    // A German bank's booking text is the comment.
    const CsvTable german = CsvTable::read("Datum;Betrag;Buchungstext\n15.01.2019;5000,00;Sparplan\n");
    QCOMPARE(ImportSettings::guess(german).commentColumn, 2);
    QCOMPARE(AccountRates(*m_db, *m_log).refreshRates(m_sample), 0); // rates recomputed with the import
}

void TestImport::nothingLandsOnCancelOrFailure() {
    const QString before = entriesOf(m_sample);
    // Two new entries, so a failure part way through could otherwise leave one of them behind.
    const CsvTable table = CsvTable::read("Date,Investment,Balance\n2030-01-01,100,\n2031-01-01,,99999\n");
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, m_sample);
    // The progress callback throws on its first call, and the import must undo what it wrote and
    // close its transaction.
    QVERIFY_THROWS_EXCEPTION(ImportCancelled, applyImport(*m_db, *m_log, m_sample, plan, ExistingEntries::Skip,
                                                          [](double) { throw ImportCancelled(); }));
    QCOMPARE(entriesOf(m_sample), before);
    QVERIFY(!m_db->inTransaction());

    // A row the file refuses half way (a second entry on one day) takes the first with it.
    ImportPlan twice = plan;
    // The same addition twice: the second insert breaks the one-entry-a-day rule in storage and
    // raises DbError, and the first insert is rolled back with it.
    twice.additions.push_back(plan.additions.front());
    QVERIFY_THROWS_EXCEPTION(DbError, applyImport(*m_db, *m_log, m_sample, twice, ExistingEntries::Skip));
    QCOMPARE(entriesOf(m_sample), before);
}

void TestImport::journalPassesAnAccountingToolsCheck() {
    const QString journal = EntryExport::journal(*m_db, m_sample);
    // A balance entry writes the change as its amount and the new total as a balance assertion,
    // with the gain booked to income.
    QVERIFY(journal.contains(QStringLiteral("2019-06-28 Balance  ; Statement for the second quarter\n"
                                            "    Assets:Investments:A Sample    212.40 USD = 6712.40 USD\n"
                                            "    Income:Gains:A Sample\n")));
    // Colons, which separate account levels in a journal, become dashes. Outer spaces are trimmed
    // and inner runs shrink to one, since two spaces end an account name in that format.
    QCOMPARE(EntryExport::journalAccountName(QStringLiteral(" Broker:  ISA ")), QStringLiteral("Broker- ISA"));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    // If the checker is not found on the path, the test fails rather than being skipped.
    QVERIFY2(!tool.isEmpty(), "hledger, which scripts/install-deps installs, is missing");
    const QString path = m_home->path() + QStringLiteral("/sample.journal");
    writeFile(path, journal.toUtf8());
    QProcess check;
    check.start(tool, {QStringLiteral("-f"), path, QStringLiteral("check")});
    // The 60-second limit keeps a hung checker from stalling the run.
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    // A journal whose assertion fails is caught by the same check.
    writeFile(path, QString(journal).replace(QStringLiteral("= 6712.40 USD"), QStringLiteral("= 6712.41 USD")).toUtf8());
    check.start(tool, {QStringLiteral("-f"), path, QStringLiteral("check")});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY(check.exitCode() != 0);
}

void TestImport::manyRows() {
    QByteArray file = "Date,Investment,Balance\n";
    QDate day(1800, 1, 1);
    // One row per consecutive day, so no two rows share a date, and each row carries only an
    // investment.
    for (int i = 0; i < 100000; ++i, day = day.addDays(1))
        file += day.toString(Qt::ISODate).toLatin1() + ",10.00,\n";
    const CsvTable table = CsvTable::read(file);
    const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *m_db, newAccount(QStringLiteral("Big")));
    // All 100000 rows become additions and none is reported as a problem.
    QCOMPARE(plan.additions.size(), 100000u);
    QVERIFY(plan.problems.empty());
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
