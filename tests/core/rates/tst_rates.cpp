/*
 * Tests how account rates are computed, stored, recomputed after edits and explained. Each test
 * gets a fresh home and database with a 'Growth' account from init(). It puts raw RATE rows in
 * through add(), runs AccountRates, RateWriter, EntryEditor, RateChecks or RateExplanation, then
 * reads each entry back as "RT|RT_FLG|FLG" through marks(). RT holds the start rate over all flows
 * since the first investment. RT_FLG holds the period rate between two checked balances (FLG -1).
 * Expected rates come from expectedRate, a bisection that shares no code with the engine.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/accounts/EntryEditor.h"
#include "core/accounts/RateChecks.h"
#include "core/money/Dates.h"
#include "core/program/ErrorLog.h"
#include "core/rates/AccountRates.h"
#include "core/rates/RateExplanation.h"
#include "core/rates/RateText.h"
#include "core/rates/RateWriter.h"
#include "core/storage/DataFile.h"

#include <QRandomGenerator>

#include <QSqlQuery>
#include <QTest>

#include <cmath>

namespace {

// One dated cash flow for expectedRate; the date is ISO text and a positive amount is money put
// in.
struct Flow {
    const char* date;
    double amount;
};

// An independent answer: bisection on the defining equation in double
// precision, rounded as stored.
QString expectedRate(const char* end, double balance, std::initializer_list<Flow> flows) {
    // Every flow is grown to this day; a flow dated on it counts at face value.
    const QDate endDate = QDate::fromString(QLatin1String(end), Qt::ISODate);
    // The sum of every flow grown at r percent a year over its days to the end (days / 365.25),
    // less the balance; the rate is where this crosses zero. For example, 1000 placed 365.25 days
    // before the end with a balance of 1100 gives f(10) = 0.
    auto f = [&](double r) {
        double sum = -balance;
        for (const Flow& flow : flows)
            sum += flow.amount *
                   std::pow(1 + r / 100,
                            QDate::fromString(QLatin1String(flow.date), Qt::ISODate).daysTo(endDate) / 365.25);
        return sum;
    };
    // The bracket stays above -100 %, where the growth base 1 + r/100 would reach zero.
    double low = -99, high = 1000;
    // Each step keeps the half whose ends differ in sign from each other. So if f changes sign
    // across the bracket, 200 halvings of its 1099 points close in on one crossing well below
    // double precision.
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        ((f(mid) < 0) == (f(low) < 0) ? low : high) = mid;
    }
    // A result just below zero prints as "-0.00", so it is mapped to "0.00" to match the text that
    // is stored.
    const QString text = QString::number(low, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

// Marks a Null column in marks() and in the row dumps, so Null and an empty text stay apart.
const QString None = QStringLiteral("~");

// Says yes to every question, as a user who goes along with each edit.
class AgreeingDialogs : public Dialogs {
public:
    // Yes for any yes/no question and Ok for the rest, so every confirmation the editor asks for
    // goes through.
    Answer message(const Message& message) override {
        return message.buttons == Buttons::YesNo || message.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
    // Declines every text prompt.
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

} // namespace

class TestRates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refreshComputesStartAndPeriodRates();
    void checkingAndUncheckingMovesPeriods();
    void savingAnEntryRecomputesWhatItChanges();
    void deletingEntriesRecomputes();
    void writeBackRanges();
    void entryQuestions();
    void sampleAccountIsAlreadyComputed();
    void editsLeaveTheRatesOfAFullRecompute();
    void keptEntriesNeverHideAChange();
    void figuresBeyondAnAmountNeverAbort();
    void exactRateWhereTheReferenceFindsNone_data();
    void exactRateWhereTheReferenceFindsNone();
    void explainedFlowsAddUpToTheBalance();
    void reasonsForNoRate_data();
    void reasonsForNoRate();
    void explanationAsTabSeparatedText();

private:
    // Scenario of an account with investments, a withdrawal on a balance
    // date, three checked balances and a late investment.
    void addScenario();
    // An empty investment or balance is stored as Null through Money::toSql(nullopt); an empty
    // check mark becomes a Null double.
    void add(const char* date, const char* investment, const char* balance, const char* checkMark);
    void exec(const QString& sql) { m_db->exec(sql, {}); }
    // "RT|RT_FLG|FLG" of the entry on that date, "~" for Null.
    QString marks(const char* date);

    // Field order matters for cleanup(): the rates refer to the database, and the database to
    // files under the home.
    std::unique_ptr<TestHome> m_home;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ErrorLog> m_log;
    std::unique_ptr<AccountRates> m_rates;
    // ACCT_KY of the 'Growth' account, read back after init() inserts it.
    int m_key = 0;
};

// The paths must be prepared before DataFile opens or creates the file. The created file already
// holds the 'A Sample' account that later tests look up.
void TestRates::init() {
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    m_db = DataFile(m_home->paths(), m_dialogs).openOrCreate();
    m_log = std::make_unique<ErrorLog>(m_home->paths().errorLog(), testToday);
    m_rates = std::make_unique<AccountRates>(*m_db, *m_log);
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Growth', 'growth')"));
    m_key = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Growth'")).toInt();
}

// Releases in reverse order of dependence: the rates before the database they query, the database
// before the home. m_log is replaced by the next init().
void TestRates::cleanup() {
    m_rates.reset();
    m_db.reset();
    m_home.reset();
}

// Inserts one RATE row for the Growth account with text amounts parsed by Money, bypassing every
// editor and recomputation.
void TestRates::add(const char* date, const char* investment, const char* balance, const char* checkMark) {
    auto amount = [](const char* text) {
        return *text ? Money::toSql(Money::parse(QString::fromLatin1(text))) : Money::toSql(std::nullopt);
    };
    m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"),
               {m_key, QString::fromLatin1(date), amount(investment), amount(balance),
                *checkMark ? QVariant(QString::fromLatin1(checkMark).toDouble()) : QVariant(QMetaType::fromType<double>())});
}

// Returns "no entry" when the account has no row on that date; otherwise three fields, each "~"
// when Null.
QString TestRates::marks(const char* date) {
    QSqlQuery q = m_db->query(QStringLiteral("SELECT RT, RT_FLG, FLG FROM RATE WHERE ACCT_KY = ? AND DT = ?"),
                              {m_key, QString::fromLatin1(date)});
    if (!q.next())
        return QStringLiteral("no entry");
    QStringList fields;
    for (int i = 0; i < 3; ++i)
        fields << (q.value(i).isNull() ? None : q.value(i).toString());
    return fields.join(QLatin1Char('|'));
}

// Flags: -1 is checked and 0 is unchecked. The checked days 2020-01-01, 2021-06-30 and 2022-06-30
// bound two periods. 2021-12-31 withdraws 500 on a balance date. 2022-09-01 lies after the last
// checked balance.
void TestRates::addScenario() {
    add("2020-01-01", "1000", "1000", "-1");
    add("2020-07-01", "1000", "", "");
    add("2020-12-31", "", "2150", "0");
    add("2021-06-30", "", "2300", "-1");
    add("2021-12-31", "-500", "1900", "0");
    add("2022-06-30", "", "2000", "-1");
    add("2022-09-01", "100", "", "");
}

void TestRates::refreshComputesStartAndPeriodRates() {
    addScenario();
    // Left-overs a refresh must clear or fill in.
    exec(QStringLiteral("UPDATE RATE SET RT = '99.99', RT_FLG = '1.00', FLG = 0 WHERE DT = '2022-09-01'"));
    // A Null flag on a balance, which refresh must turn into 0.
    exec(QStringLiteral("UPDATE RATE SET FLG = NULL WHERE DT = '2020-12-31'"));
    // A snapshot of every other account, to prove that a refresh touches only the one asked for.
    const QString sampleBefore = m_db->scalar(QStringLiteral(
        "SELECT group_concat(DT || RT || coalesce(RT_FLG, '') || FLG) FROM RATE WHERE ACCT_KY <> ?"), {m_key}).toString();

    QVERIFY(m_rates->refreshRates(m_key) > 0);

    // Period 1 opens at 2020-01-01 with 0: the balance of 1000 less that day's investment of 1000.
    // That day's 1000 then counts as a flow of its own.
    const QString p1 = expectedRate("2021-06-30", 2300, {{"2020-01-01", 0}, {"2020-01-01", 1000}, {"2020-07-01", 1000}});
    // Period 2 opens with the full 2300 because no investment falls on 2021-06-30.
    const QString p2 = expectedRate("2022-06-30", 2000, {{"2021-06-30", 2300}, {"2021-12-31", -500}});
    // Start rates grow every investment since the first, with no opening balance.
    const auto invested = {Flow{"2020-01-01", 1000}, Flow{"2020-07-01", 1000}};
    // The opening day of the first period has no period rate. Its start rate is "--" because the
    // balance falls on the first investment's day.
    QCOMPARE(marks("2020-01-01"), QStringLiteral("--|~|-1"));
    // An investment without a balance has no start rate but takes the period rate of the period it
    // lies in.
    QCOMPARE(marks("2020-07-01"), QStringLiteral("~|%1|~").arg(p1));
    QCOMPARE(marks("2020-12-31"), QStringLiteral("%1|%2|0").arg(expectedRate("2020-12-31", 2150, invested), p1));
    QCOMPARE(marks("2021-06-30"), QStringLiteral("%1|%2|-1").arg(expectedRate("2021-06-30", 2300, invested), p1));
    // The withdrawal of the balance date belongs to the period after it.
    QCOMPARE(marks("2021-12-31"), QStringLiteral("%1|%2|0").arg(expectedRate("2021-12-31", 2400, invested), p2));
    QCOMPARE(marks("2022-06-30"),
             QStringLiteral("%1|%2|-1").arg(expectedRate("2022-06-30", 2000, {{"2020-01-01", 1000}, {"2020-07-01", 1000}, {"2021-12-31", -500}}), p2));
    // No balance and no later checked balance: every field is cleared, the planted ones included.
    QCOMPARE(marks("2022-09-01"), QStringLiteral("~|~|~"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(DT || RT || coalesce(RT_FLG, '') || FLG) FROM RATE WHERE ACCT_KY <> ?"), {m_key}).toString(),
             sampleBefore);

    // A second refresh finds nothing to change, and no error was logged.
    QCOMPARE(m_rates->refreshRates(m_key), 0);
    QVERIFY(!QFile::exists(m_home->paths().errorLog()));
}

void TestRates::checkingAndUncheckingMovesPeriods() {
    addScenario();
    m_rates->refreshRates(m_key);
    // Field 1 of marks() is the period rate; these are the two periods as refresh left them.
    const QString p1 = marks("2021-06-30").section(QLatin1Char('|'), 1, 1);
    const QString p2 = marks("2022-06-30").section(QLatin1Char('|'), 1, 1);
    // The single period that remains once 2021-06-30 is unchecked: from 2020-01-01 to 2022-06-30,
    // with the withdrawal inside it.
    const QString merged = expectedRate("2022-06-30", 2000, {{"2020-01-01", 0}, {"2020-01-01", 1000}, {"2020-07-01", 1000}, {"2021-12-31", -500}});
    auto periodRates = [&] {
        QStringList rates;
        for (const char* d : {"2020-01-01", "2020-07-01", "2020-12-31", "2021-06-30", "2021-12-31", "2022-06-30", "2022-09-01"})
            rates << marks(d).section(QLatin1Char('|'), 1, 1);
        return rates;
    };
    auto setFlag = [&](const char* date, int flag) {
        m_db->exec(QStringLiteral("UPDATE RATE SET FLG = ? WHERE ACCT_KY = ? AND DT = ?"), {flag, m_key, QString::fromLatin1(date)});
    };

    // Unchecking the middle balance merges both periods. Every entry inside them, 2021-06-30
    // included, takes the merged rate, and the opening day still has none.
    setFlag("2021-06-30", 0);
    m_rates->recalcAfterCheck(m_key, QDate::fromString(QStringLiteral("2021-06-30"), Qt::ISODate));
    QCOMPARE(periodRates(), (QStringList{None, merged, merged, merged, merged, merged, None}));

    // Checking it again restores both periods. 2021-06-30 closes period 1, so it takes p1, not p2.
    setFlag("2021-06-30", -1);
    m_rates->recalcAfterCheck(m_key, QDate::fromString(QStringLiteral("2021-06-30"), Qt::ISODate));
    QCOMPARE(periodRates(), (QStringList{None, p1, p1, p1, p2, p2, None}));

    // The last checked balance: nothing after the one before it.
    setFlag("2022-06-30", 0);
    m_rates->recalcAfterCheck(m_key, QDate::fromString(QStringLiteral("2022-06-30"), Qt::ISODate));
    QCOMPARE(periodRates(), (QStringList{None, p1, p1, p1, None, None, None}));

    // One checked balance left: no period rate anywhere.
    setFlag("2020-01-01", 0);
    m_rates->recalcAfterCheck(m_key, QDate::fromString(QStringLiteral("2020-01-01"), Qt::ISODate));
    QCOMPARE(periodRates(), (QStringList{None, None, None, None, None, None, None}));

    // Checking a balance between none: both sides cleared, then a first period.
    setFlag("2020-12-31", -1);
    m_rates->recalcAfterCheck(m_key, QDate::fromString(QStringLiteral("2020-12-31"), Qt::ISODate));
    // The new period opens at 2020-12-31 with its full balance of 2150 and gives a rate only to
    // its closing day.
    const QString p = expectedRate("2021-06-30", 2300, {{"2020-12-31", 2150}});
    QCOMPARE(periodRates(), (QStringList{None, None, None, p, None, None, None}));
}

void TestRates::savingAnEntryRecomputesWhatItChanges() {
    addScenario();
    m_rates->refreshRates(m_key);
    // Snapshots of entries the new investment must not change, or must change only in part.
    const QString before1 = marks("2020-01-01"), before3 = marks("2020-12-31"), before6 = marks("2022-06-30");

    // A new investment between the first two checked balances.
    add("2021-03-01", "300", "", "");
    m_rates->recalcAfterSave(m_key, QDate(2021, 3, 1));
    const auto invested = {Flow{"2020-01-01", 1000}, Flow{"2020-07-01", 1000}, Flow{"2021-03-01", 300}};
    // Period 1 now also holds the 300 invested on 2021-03-01.
    const QString p1 = expectedRate("2021-06-30", 2300, {{"2020-01-01", 0}, {"2020-01-01", 1000}, {"2020-07-01", 1000}, {"2021-03-01", 300}});
    QCOMPARE(marks("2020-01-01"), before1);
    // The start rate of a balance dated before the new investment stays the same.
    QCOMPARE(marks("2020-12-31").section(QLatin1Char('|'), 0, 0), before3.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(marks("2021-03-01"), QStringLiteral("~|%1|~").arg(p1));
    QCOMPARE(marks("2021-06-30"), QStringLiteral("%1|%2|-1").arg(expectedRate("2021-06-30", 2300, invested), p1));
    QCOMPARE(marks("2021-12-31").section(QLatin1Char('|'), 0, 0), expectedRate("2021-12-31", 2400, invested));
    // Period 2 does not contain 2021-03-01, so its period rate and flag stay the same.
    QCOMPARE(marks("2022-06-30").section(QLatin1Char('|'), 1, 2), before6.section(QLatin1Char('|'), 1, 2));

    // A balance saved as checked splits its period in two.
    exec(QStringLiteral("UPDATE RATE SET FLG = -1 WHERE DT = '2020-12-31'"));
    // 2020-12-31 now closes the first period, which opens with 0 as before. The second period
    // opens at its balance of 2150 and holds the 300.
    m_rates->recalcAfterSave(m_key, QDate(2020, 12, 31));
    const QString first = expectedRate("2020-12-31", 2150, {{"2020-01-01", 0}, {"2020-01-01", 1000}, {"2020-07-01", 1000}});
    const QString second = expectedRate("2021-06-30", 2300, {{"2020-12-31", 2150}, {"2021-03-01", 300}});
    QCOMPARE(marks("2020-07-01").section(QLatin1Char('|'), 1, 1), first);
    QCOMPARE(marks("2020-12-31").section(QLatin1Char('|'), 1, 1), first);
    QCOMPARE(marks("2021-03-01").section(QLatin1Char('|'), 1, 1), second);
    QCOMPARE(marks("2021-06-30").section(QLatin1Char('|'), 1, 1), second);

    // An entry saved without a balance loses its check mark.
    exec(QStringLiteral("UPDATE RATE SET FLG = 0 WHERE DT = '2022-09-01'"));
    // A check mark on an entry without a balance is cleared to Null, together with both rates.
    m_rates->recalcAfterSave(m_key, QDate(2022, 9, 1));
    QCOMPARE(marks("2022-09-01"), QStringLiteral("~|~|~"));

    // A date without an entry changes nothing.
    const QString all = m_db->scalar(QStringLiteral("SELECT group_concat(coalesce(RT,'') || coalesce(RT_FLG,'')) FROM RATE")).toString();
    m_rates->recalcAfterSave(m_key, QDate(2030, 1, 1));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(coalesce(RT,'') || coalesce(RT_FLG,'')) FROM RATE")).toString(), all);
}

void TestRates::deletingEntriesRecomputes() {
    addScenario();
    m_rates->refreshRates(m_key);
    const QString before3 = marks("2020-12-31");

    // A checked balance without investment: its periods merge, start rates stay.
    exec(QStringLiteral("DELETE FROM RATE WHERE DT = '2021-06-30'"));
    // Only period rates are recomputed here: 2020-12-31 keeps its old start rate, but its period
    // rate becomes the merged one.
    m_rates->recalcCheckedRates(m_key);
    const QString merged = expectedRate("2022-06-30", 2000, {{"2020-01-01", 0}, {"2020-01-01", 1000}, {"2020-07-01", 1000}, {"2021-12-31", -500}});
    QCOMPARE(marks("2020-12-31"), QStringLiteral("%1|%2|0").arg(before3.section(QLatin1Char('|'), 0, 0), merged));
    QCOMPARE(marks("2022-06-30").section(QLatin1Char('|'), 1, 1), merged);

    // An investment: every later start rate is recomputed without it.
    exec(QStringLiteral("DELETE FROM RATE WHERE DT = '2020-07-01'"));
    m_rates->recalcCheckedRates(m_key);
    m_rates->recalcRates(m_key, QDate(2020, 7, 1), AccountRates::FromThatDate);
    QCOMPARE(marks("2020-12-31").section(QLatin1Char('|'), 0, 0), expectedRate("2020-12-31", 2150, {{"2020-01-01", 1000}}));
    QCOMPARE(marks("2022-06-30").section(QLatin1Char('|'), 0, 0),
             expectedRate("2022-06-30", 2000, {{"2020-01-01", 1000}, {"2021-12-31", -500}}));
    QCOMPARE(marks("2020-01-01"), QStringLiteral("--|~|-1"));
}

void TestRates::writeBackRanges() {
    addScenario();
    // The writer changes the rows it was given in memory; save() then writes them and returns the
    // count the test checks.
    AccountEntries entries(*m_db, m_key);
    RateWriter writer(entries);
    const qint64 d1 = QDate(2020, 12, 31).toJulianDay(), d2 = QDate(2021, 12, 31).toJulianDay();
    // A range that starts and ends on one day writes nothing: the first day of a range gets no
    // period rate, just as a period's opening day gets none.
    writer.writePeriodRate(d1, d1, QStringLiteral("5"));
    QCOMPARE(entries.save(), 0);
    // 2021-06-30 and 2021-12-31 fall inside (d1, d2], and the start rate goes on d1, so three rows
    // change. The texts are stored rounded to two decimals.
    writer.writePeriodRate(d1, d2, QStringLiteral("7.2"));
    writer.writeStartRate(d1, QStringLiteral("10.00718"));
    QCOMPARE(entries.save(), 3);
    QCOMPARE(marks("2020-12-31"), QStringLiteral("10.01|~|0"));
    QCOMPARE(marks("2021-06-30"), QStringLiteral("~|7.20|-1"));
    QCOMPARE(marks("2021-12-31"), QStringLiteral("~|7.20|0"));

    // Clearing up to the first checked balance leaves other accounts alone.
    exec(QStringLiteral("UPDATE RATE SET RT_FLG = '1.00'"));
    // Read afresh, so the entries hold the raw update. Both temporary writers edit the same
    // entries, which are saved once.
    AccountEntries again(*m_db, m_key);
    // UpTo clears the first entry and After clears 2022-09-01, which is why 2 rows are saved.
    RateWriter(again).clearPeriodRates(QDate(2020, 1, 1).toJulianDay(), RateWriter::UpTo);
    RateWriter(again).clearPeriodRates(QDate(2022, 6, 30).toJulianDay(), RateWriter::After);
    QCOMPARE(again.save(), 2);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE RT_FLG IS NULL")).toInt(), 2);

    // The lookup uses the name key "growth". "Empty" exists but has no entries.
    QVERIFY(RateWriter::hasEntries(*m_db, QStringLiteral("growth")));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Empty', 'empty')"));
    QVERIFY(!RateWriter::hasEntries(*m_db, QStringLiteral("Empty")));
    // A name with a quote and the SQL wildcards % and _ must find nothing.
    QVERIFY(!RateWriter::hasEntries(*m_db, QStringLiteral("Nobody's' % _")));
}

void TestRates::entryQuestions() {
    addScenario();
    // Nothing lies strictly before the first entry's own date, but something does a day later.
    QVERIFY(m_rates->noEntryBefore(QDate(2020, 1, 1), m_key));
    QVERIFY(!m_rates->noEntryBefore(QDate(2020, 1, 2), m_key));
    QVERIFY(m_rates->entryExists(QDate(2020, 7, 1), m_key));
    QVERIFY(!m_rates->entryExists(QDate(2020, 7, 2), m_key));
}

// The created file's sample account comes with every balance already rated, so a refresh has
// nothing to change.
void TestRates::sampleAccountIsAlreadyComputed() {
    const int sample = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toInt();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ? AND BLNCE IS NOT NULL AND RT IS NULL"), {sample}).toInt(), 0);
    QCOMPARE(m_rates->refreshRates(sample), 0);
}

void TestRates::editsLeaveTheRatesOfAFullRecompute() {
    AgreeingDialogs dialogs;
    EntryEditor editor(*m_db, *m_log, dialogs);
    // Chooses Edit when an entry already exists on the date and AddNew otherwise, as the editor
    // requires.
    auto save = [&](const QDate& date, const QString& investment, const QString& balance) {
        EntryEditor::Mode mode = m_rates->entryExists(date, m_key) ? EntryEditor::Mode::Edit : EntryEditor::Mode::AddNew;
        EntryEditor::Input input{date, investment, balance, QString()};
        editor.saveEntry(m_key, mode, input);
    };
    // The condition is pasted into the SQL; "1" selects every entry of the account.
    auto entryDates = [&](const QString& condition) {
        QList<QDate> dates;
        QSqlQuery q = m_db->query(QStringLiteral("SELECT DT FROM RATE WHERE ACCT_KY = ? AND ") + condition, {m_key});
        while (q.next())
            dates << QDate::fromString(q.value(0).toString(), Qt::ISODate);
        return dates;
    };

    // A checked balance edited into an investment ends its period.
    save(QDate(2021, 1, 14), QStringLiteral("2000"), QString());
    save(QDate(2021, 12, 31), QString(), QStringLiteral("2100"));
    save(QDate(2022, 6, 1), QStringLiteral("500"), QString());
    save(QDate(2024, 12, 31), QString(), QStringLiteral("2900"));
    RateChecks::setCheckMark(*m_db, *m_log, QDate(2021, 12, 31), true, m_key);
    RateChecks::setCheckMark(*m_db, *m_log, QDate(2024, 12, 31), true, m_key);
    QVERIFY(marks("2022-06-01").section(QLatin1Char('|'), 1, 1) != None);
    // Saving the closing balance as an investment alone takes its balance away, so the period ends
    // and 2022-06-01 loses its rate. The refresh that follows shows the editor already left
    // exactly that.
    save(QDate(2024, 12, 31), QStringLiteral("100"), QString());
    QCOMPARE(marks("2022-06-01"), QStringLiteral("~|~|~"));
    QCOMPARE(m_rates->refreshRates(m_key), 0);

    // Fixed seed, so that a failing step repeats.
    QRandomGenerator random(20261213);
    auto amount = [&](int low, int high) { return QString::number(random.bounded(low, high)); };
    // Each of 150 steps saves an entry (6 in 10), deletes one (2 in 10) or sets a check mark (2 in
    // 3 of these check). Every step must leave nothing for a full refresh to change.
    for (int step = 0; step < 150; ++step) {
        const int action = random.bounded(10);
        if (action < 6) {
            // Forty dates 45 days apart, so that saves often hit an entry that already exists.
            const QDate date = QDate(2020, 1, 1).addDays(random.bounded(40) * 45);
            const bool invested = random.bounded(3) != 0;
            // An entry without an investment always gets a balance, so no save is empty.
            const bool balanced = !invested || random.bounded(2) == 0;
            save(date, invested ? amount(-800, 3000) : QString(), balanced ? amount(0, 40000) : QString());
        } else if (const QList<QDate> dates = entryDates(QStringLiteral("1")); action < 8 && !dates.isEmpty()) {
            editor.deleteEntries(m_key, {dates[random.bounded(int(dates.size()))]});
        } else if (const QList<QDate> balances = entryDates(QStringLiteral("BLNCE IS NOT NULL")); !balances.isEmpty()) {
            RateChecks::setCheckMark(*m_db, *m_log, balances[random.bounded(int(balances.size()))],
                                     random.bounded(3) != 0, m_key);
        }
        QVERIFY2(m_rates->refreshRates(m_key) == 0, qPrintable(QStringLiteral("step %1").arg(step)));
    }
}

void TestRates::keptEntriesNeverHideAChange() {
    // Between the operations that keep an account's entries, the file changes
    // in every way it can behind them: a save rolled back, another
    // connection's commit, the content replaced, raw edits. After each step the
    // kept entries recompute exactly what a fresh reading does.
    AgreeingDialogs dialogs;
    EntryEditor editor(*m_db, *m_log, dialogs);
    QRandomGenerator random(20261214);
    auto amount = [&](int low, int high) { return QString::number(random.bounded(low, high)); };
    // The latest date saved, so that new entries go after every existing one.
    QDate newest(2020, 1, 1);
    auto save = [&](const QDate& date) {
        EntryEditor::Mode mode = m_rates->entryExists(date, m_key) ? EntryEditor::Mode::Edit : EntryEditor::Mode::AddNew;
        EntryEditor::Input input{date, amount(100, 3000), amount(1000, 90000), QString()};
        editor.saveEntry(m_key, mode, input);
    };
    for (int i = 0; i < 30; ++i)
        save(newest = newest.addDays(random.bounded(5, 60)));
    // A copy of the whole file, put back by step kind 5.
    const QByteArray earlier = m_db->image();
    // Every column of the account's entries in date order, so that two databases can be compared
    // row by row.
    auto dump = [this](Database& db) {
        QStringList rows;
        db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG FROM RATE WHERE ACCT_KY = ? ORDER BY DT"),
                      {m_key}, [&rows](const SqlRow& r) {
                          QStringList fields;
                          for (int c = 0; c < 6; ++c)
                              fields << (r.isNull(c) ? None : r.text(c));
                          rows << fields.join(QLatin1Char('|'));
                      });
        return rows;
    };
    // One of the account's first ten entries by date, as ISO text.
    auto someEntry = [&] {
        return m_db->scalar(QStringLiteral("SELECT DT FROM RATE WHERE ACCT_KY = ? ORDER BY DT LIMIT 1 OFFSET ?"),
                            {m_key, random.bounded(10)}).toString();
    };
    for (int step = 0; step < 120; ++step) {
        switch (random.bounded(8)) {
        case 0:
        case 1:
            save(newest = newest.addDays(random.bounded(1, 40)));
            break;
        case 2:
            save(QDate::fromString(someEntry(), Qt::ISODate));
            break;
        // The Transaction ends with this block. m_rates has already worked out rates for the row,
        // so its kept entries may hold something the file then lacks.
        case 3: {
            // Saved and rates worked out, then rolled back.
            Transaction undone(*m_db);
            m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES (?, ?, 5000, 99000)"),
                       {m_key, sqlDate(newest.addDays(3))});
            m_rates->recalcAfterSave(m_key, newest.addDays(3));
            break;
        }
        // A second connection changes the file behind m_db and commits.
        case 4:
            Database::open(m_db->path())
                ->exec(QStringLiteral("UPDATE RATE SET PRNCPL = coalesce(PRNCPL, 0) + 700 WHERE ACCT_KY = ? AND DT = ?"),
                       {m_key, someEntry()});
            break;
        case 5:
            // The content reverts to the snapshot, and newest follows its latest entry.
            m_db->replaceContent(earlier);
            newest = QDate::fromString(
                m_db->scalar(QStringLiteral("SELECT max(DT) FROM RATE WHERE ACCT_KY = ?"), {m_key}).toString(),
                Qt::ISODate);
            break;
        case 6:
            exec(QStringLiteral("DELETE FROM RATE WHERE DT = '%1'").arg(someEntry()));
            break;
        default:
            RateChecks::setCheckMark(*m_db, *m_log, QDate::fromString(someEntry(), Qt::ISODate), random.bounded(2) == 0,
                                     m_key);
            break;
        }
        // An in-memory copy refreshed by a new AccountRates, with no kept state, is the reference.
        // The kept m_rates must reach the same rows.
        std::unique_ptr<Database> fresh = m_db->copyInMemory();
        AccountRates(*fresh, *m_log).refreshRates(m_key);
        m_rates->refreshRates(m_key);
        QVERIFY2(dump(*m_db) == dump(*fresh), qPrintable(QStringLiteral("step %1").arg(step)));
    }
}

void TestRates::figuresBeyondAnAmountNeverAbort() {
    // As an older file may hold them: a sum and a difference beyond the range.
    add("2020-01-01", "900000000000000", "900000000000000", "-1");
    add("2021-01-01", "900000000000000", "-900000000000000", "-1");
    // The total of both investments lies beyond what Money can hold, so there is no total.
    QVERIFY(!RateChecks::totalInvestment(*m_db, m_key));
    // The balance less the investment of its day would leave the range, so there is no net
    // balance.
    QVERIFY(!AccountRates::netBalance(Money::parse(QStringLiteral("-900000000000000")),
                                      Money::parse(QStringLiteral("900000000000000"))));
    m_rates->refreshRates(m_key);
    // The refresh finishes and stores "--" for both rates of the entry that cannot be figured.
    QCOMPARE(marks("2021-01-01"), QStringLiteral("--|--|-1"));
    exec(QStringLiteral("DELETE FROM RATE WHERE DT = '2021-01-01'"));
    // With one investment left, the total fits again.
    QCOMPARE(RateChecks::totalInvestment(*m_db, m_key), Money::parse(QStringLiteral("900000000000000")));
}

void TestRates::exactRateWhereTheReferenceFindsNone_data() {
    QTest::addColumn<QString>("entries"); // date,investment,balance,check mark; ...
    // The column of marks() compared on the last entry.
    QTest::addColumn<int>("column");      // of "RT|RT_FLG|FLG" on the last date: 0 start rate, 1 period rate
    QTest::addColumn<QString>("stored");
    QTest::newRow("two roots, no sign change between them")
        << "2005-01-01,2000,,;2020-01-01,-300,,;2021-01-01,200,,;2022-01-01,,0," << 0 << "-22.90";
    QTest::newRow("two roots above 0") << "2006-01-01,-200,,;2011-01-01,500,,;2022-01-01,-500,,;2023-01-01,,0," << 0 << "9.29";
    QTest::newRow("the root nearest 0, not the negative one")
        << "2009-01-01,1000,,;2010-01-01,-100,,;2012-01-01,-5000,,;2013-01-01,,-1000," << 0 << "67.36";
    QTest::newRow("flows that cancel: no rate")
        << "2015-01-01,80,,;2020-01-01,-100,0,-1;2030-01-01,,4,-1" << 1 << "--";
    QTest::newRow("exact amounts, not single precision")
        << "2020-01-01,5000,,;2020-02-26,-14273.50,,;2020-03-02,,214.99," << 0 << "102194.44";
    QTest::newRow("a real rate next to -100 %") << "2020-01-01,1000,,;2020-02-10,,10," << 0 << "-100.00";
    QTest::newRow("nothing in the period: no rate") << "2019-01-01,100,,;2020-01-01,,0,-1;2021-01-01,,0,-1" << 1 << "--";
}

// Each entry is "date,investment,balance,check mark", with empty fields stored as Null; the last
// entry's date is the one checked.
void TestRates::exactRateWhereTheReferenceFindsNone() {
    QFETCH(QString, entries);
    QFETCH(int, column);
    QString last;
    for (const QString& entry : entries.split(QLatin1Char(';'))) {
        const QStringList f = entry.split(QLatin1Char(','));
        add(f[0].toLatin1().constData(), f[1].toLatin1().constData(), f[2].toLatin1().constData(), f[3].toLatin1().constData());
        last = f[0];
    }
    // Only the column chosen by the row is compared with its expected stored text.
    m_rates->refreshRates(m_key);
    QTEST(marks(last.toLatin1().constData()).section(QLatin1Char('|'), column, column), "stored");
}

void TestRates::explainedFlowsAddUpToTheBalance() {
    addScenario();
    m_rates->refreshRates(m_key);
    const int sample = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toInt();
    int explained = 0;
    // Both the sample account and the scenario are explained, so that many shapes of flows are
    // covered.
    for (int key : {sample, m_key}) {
        const AccountEntries entries(*m_db, key);
        for (const RateEntry& e : entries.rows()) {
            for (bool period : {false, true}) {
                const std::optional<QString>& stored = period ? e.stored.periodRate : e.stored.startRate;
                // Entries without a rate, or with the no-rate text, have nothing to explain.
                if (!stored || *stored == NoRate)
                    continue;
                // The explanation rebuilds the flows from the entries. Its solved rate must equal
                // the stored text, its grown flows must reach the balance used within a cent, and
                // it must not report the rate as stale.
                const RateExplanation x = period ? RateExplanation::ofPeriodRate(entries, e.day)
                                                 : RateExplanation::ofStartRate(entries, e.day);
                const QString where = QDate::fromJulianDay(e.day).toString(Qt::ISODate) + (period ? " period" : " start");
                QVERIFY2(x.rate, qPrintable(where));
                QCOMPARE(x.solvedRate, *stored);
                QVERIFY2(std::fabs(x.grownTotal() - x.balanceUsed->toDouble()) < 0.01, qPrintable(where));
                QVERIFY(x.staleText().isEmpty());
                ++explained;
            }
        }
    }
    // Makes sure the loop did not pass by skipping nearly everything.
    QVERIFY(explained > 40);

    // The scenario's last period opens on 2021-06-30; the withdrawal on
    // 2021-12-31 lies inside it.
    const RateExplanation period = RateExplanation::ofPeriodRate(AccountEntries(*m_db, m_key), QDate(2021, 12, 31).toJulianDay());
    QCOMPARE(period.flows.size(), 2u);
    QVERIFY(period.flows[0].opening);
    QCOMPARE(period.flows[0].amount, *Money::parse(QStringLiteral("2300")));
    QCOMPARE(period.flows[1].amount, *Money::parse(QStringLiteral("-500")));
    QCOMPARE(period.balanceUsed, Money::parse(QStringLiteral("2000")));
    QCOMPARE(period.day, QDate(2022, 6, 30).toJulianDay());

    // A stored rate that no longer fits its flows is said to be stale.
    exec(QStringLiteral("UPDATE RATE SET RT = '1.00' WHERE DT = '2020-12-31'"));
    QVERIFY(RateExplanation::ofStartRate(AccountEntries(*m_db, m_key), QDate(2020, 12, 31).toJulianDay())
                .staleText().startsWith(QStringLiteral("The stored rate is 1.00 %, but these flows give ")));
}

void TestRates::reasonsForNoRate_data() {
    // Entries as "date investment balance check-mark" separated by ";", "-" for none.
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("period");
    QTest::addColumn<int>("reason");
    using R = RateExplanation::Reason;
    // A start rate exists for the balance on 2020-12-31 only; the first entry has no balance.
    const QString plain = QStringLiteral("2020-01-01 1000 - 0;2020-12-31 - 1100 0");
    QTest::newRow("a rate") << plain << "2020-12-31" << false << int(R::None);
    QTest::newRow("no balance") << plain << "2020-01-01" << false << int(R::NoBalance);
    // A date without any entry reports a missing balance as well.
    QTest::newRow("no entry") << plain << "2020-06-01" << false << int(R::NoBalance);
    QTest::newRow("balance before any investment") << "2019-06-01 - 50 0;2020-01-01 1000 - 0" << "2019-06-01" << false
                                                   << int(R::NoInvestmentBefore);
    QTest::newRow("balance on the first investment's day") << "2020-01-01 1000 1000 0" << "2020-01-01" << false
                                                           << int(R::FirstInvestmentDay);
    // A positive investment cannot grow into a negative balance at any rate.
    QTest::newRow("no rate grows savings into a debt") << "2020-01-01 1000 - 0;2020-12-31 - -50 0" << "2020-12-31"
                                                       << false << int(R::NoRateExists);
    QTest::newRow("balance less investment beyond an amount")
        << "2020-01-01 1000 - 0;2020-12-31 -900000000000000 900000000000000 0" << "2020-12-31" << false << int(R::BalanceOutOfRange);
    // The balance on 2020-12-31 is unchecked, so no period contains it.
    QTest::newRow("outside every period") << "2020-01-01 1000 1000 -1;2020-12-31 - 1100 0" << "2020-12-31" << true
                                          << int(R::NoPeriod);
    QTest::newRow("a period") << "2020-01-01 1000 1000 -1;2020-12-31 - 1100 -1" << "2020-12-31" << true << int(R::None);
    QTest::newRow("opening beyond an amount")
        << "2020-01-01 -900000000000000 900000000000000 -1;2020-12-31 - 1100 -1" << "2020-12-31" << true << int(R::OpeningOutOfRange);
}

// Amounts go straight into the file in units of ten-thousandths, "-" as Null, so AccountEntries
// reads exactly what the row gives.
void TestRates::reasonsForNoRate() {
    QFETCH(QString, entries);
    QFETCH(QString, asked);
    QFETCH(bool, period);
    QFETCH(int, reason);
    for (const QString& line : entries.split(QLatin1Char(';'))) {
        const QStringList f = line.split(QLatin1Char(' '));
        auto units = [](const QString& text) {
            return text == QLatin1String("-") ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(text.toLongLong() * 10000);
        };
        m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"),
                   {m_key, f[0], units(f[1]), units(f[2]), f[3].toDouble()});
    }
    const AccountEntries stored(*m_db, m_key);
    const qint64 day = QDate::fromString(asked, Qt::ISODate).toJulianDay();
    const RateExplanation x = period ? RateExplanation::ofPeriodRate(stored, day) : RateExplanation::ofStartRate(stored, day);
    // The reason, the presence of its text and the presence of a rate must all agree: a rate
    // exists only when the reason is None.
    QCOMPARE(int(x.reason), reason);
    QCOMPARE(x.reasonText().isEmpty(), reason == int(RateExplanation::Reason::None));
    QCOMPARE(x.rate.has_value(), reason == int(RateExplanation::Reason::None));
}

// 2020 has 366 days, so 1000 grows over 366 / 365.25 = 1.0021 years. The balance of 1350 less the
// 250 invested that day leaves 1100, which gives a rate of about 9.98 %. The German locale groups
// thousands with "." and uses "," for decimals.
void TestRates::explanationAsTabSeparatedText() {
    add("2020-01-01", "1000", "", "");
    add("2021-01-01", "250", "1350", "0");
    const QLocale german(QStringLiteral("de_DE"));
    const RateExplanation x = RateExplanation::ofStartRate(AccountEntries(*m_db, m_key), QDate(2021, 1, 1).toJulianDay());
    QVERIFY(x.rate);
    QCOMPARE(x.tabSeparated(german),
             QStringLiteral("Flow\tDate\tAmount\tYears\tGrown to 01.01.2021\n"
                            "Investment\t01.01.2020\t1.000,00\t1,0021\t1.100,00\n"
                            "Total grown\t\t\t\t1.100,00\n"
                            "Balance\t01.01.2021\t1.350,00\t\t\n"
                            "Less the investment of its day\t01.01.2021\t250,00\t\t\n"
                            "Balance used\t01.01.2021\t\t\t1.100,00\n"
                            "Rate\t\t\t\t%1 %\n").arg(german.toString(*x.rate, 'f', 6)));
    QVERIFY(std::fabs(*x.rate - 9.98) < 0.01);
}

QTEST_GUILESS_MAIN(TestRates)
#include "tst_rates.moc"
