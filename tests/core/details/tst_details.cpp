/*
 * Tests account detail items and their reminders: Recurrence expands a pattern into reminder
 * dates, DetailItems saves, edits, ticks and deletes the items of one account, ReminderScan offers
 * due reminders at startup, and LeadTime reads and stores how many days ahead they count. init
 * builds an AppContext whose clock always answers 15 January 2026 and places the opened database
 * in it, so m_db is a pointer that lives only as long as m_context. The one ScriptedDialogs
 * records every message shown and gives back queued answers; tests queue answers before the calls
 * that ask and check the texts after them.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/details/DetailItems.h"
#include "core/details/Recurrence.h"
#include "core/details/ReminderScan.h"
#include "core/program/AppContext.h"
#include "core/storage/DataFile.h"

#include <QTest>

// Lets QList<QDate> serve as a test data column.
Q_DECLARE_METATYPE(QList<QDate>)

class TestDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recurrence_data();
    void recurrence();
    void recurrenceLimit();
    void savingItems();
    void deletingAndTicking();
    void startupScan_data();
    void startupScan();
    void closeAllStopsTheRest();
    void leadTime();

private:
    std::unique_ptr<TestHome> m_home;
    // Lives across all tests, unlike home and context, so init empties it.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<AppContext> m_context;
    // Not owning: it points at the database held by m_context.
    Database* m_db = nullptr;
};

void TestDetails::init() {
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    m_dialogs.shown.clear();
    m_dialogs.answers.clear();
    // The clock passed in fixes today for every test at 15 January 2026.
    m_context = std::make_unique<AppContext>(m_home->paths(), m_dialogs, [] { return QDate(2026, 1, 15); });
    m_context->database = DataFile(m_home->paths(), m_dialogs).openOrCreate();
    m_db = m_context->database.get();
}

void TestDetails::cleanup() {
    // The context goes first, taking the database with it while its home still exists.
    m_context.reset();
    m_home.reset();
}

void TestDetails::recurrence_data() {
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("count"); // -1: up to the end date
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QList<QDate>>("dates");
    using P = Recurrence::Pattern;
    QTest::newRow("weekly from 1 March x3") << int(P::Weekly) << QDate(2026, 3, 1) << 3 << QDate(2100, 1, 1)
                                           << QList<QDate>{{2026, 3, 1}, {2026, 3, 8}, {2026, 3, 15}};
    // 31 February 2005 rolls over to 3 March, and the next date steps on from 3 March, not from
    // the 31st.
    QTest::newRow("monthly from 31 January 2005 x3") << int(P::Monthly) << QDate(2005, 1, 31) << 3 << QDate(2100, 1, 1)
                                                    << QList<QDate>{{2005, 1, 31}, {2005, 3, 3}, {2005, 4, 3}};
    // In leap year 2004, 31 February rolls over only to 2 March.
    QTest::newRow("monthly from 31 January 2004 x2") << int(P::Monthly) << QDate(2004, 1, 31) << 2 << QDate(2100, 1, 1)
                                                    << QList<QDate>{{2004, 1, 31}, {2004, 3, 2}};
    // 29 February has no match in 2005 or 2006, so those years give 1 March.
    QTest::newRow("yearly from 29 February 2004 by 31 December 2006")
        << int(P::Yearly) << QDate(2004, 2, 29) << -1 << QDate(2006, 12, 31)
        << QList<QDate>{{2004, 2, 29}, {2005, 3, 1}, {2006, 3, 1}};
    // The end date itself is included.
    QTest::newRow("end date met exactly") << int(P::Monthly) << QDate(2026, 3, 15) << -1 << QDate(2026, 5, 15)
                                         << QList<QDate>{{2026, 3, 15}, {2026, 4, 15}, {2026, 5, 15}};
    // An end before the start gives no dates and a message.
    QTest::newRow("end before start") << int(P::Weekly) << QDate(2026, 3, 15) << -1 << QDate(2026, 3, 1)
                                     << QList<QDate>{};
    QTest::newRow("x0") << int(P::Weekly) << QDate(2026, 3, 15) << 0 << QDate(2100, 1, 1) << QList<QDate>{};
}

void TestDetails::recurrence() {
    QFETCH(int, pattern);
    QFETCH(QDate, start);
    QFETCH(int, count);
    QFETCH(QDate, end);
    // A count below zero is passed as no count, so the end date bounds the dates.
    const auto dates = Recurrence::evaluate(m_dialogs, Recurrence::Pattern(pattern), start,
                                            count < 0 ? std::nullopt : std::optional(count), end);
    QVERIFY(dates);
    QTEST(*dates, "dates");
    // The message appears exactly when the end precedes the start.
    QCOMPARE(m_dialogs.texts().contains(QStringLiteral("The End Date is earlier than Start Date.")), end < start);
}

void TestDetails::recurrenceLimit() {
    using P = Recurrence::Pattern;
    // One answer for each of the three questions asked below.
    m_dialogs.answers = {Dialogs::Answer::Cancel, Dialogs::Answer::Ok, Dialogs::Answer::Ok};
    // 600 dates pass the 500 limit; the Cancel answer leaves no result at all.
    QVERIFY(!Recurrence::evaluate(m_dialogs, P::Weekly, QDate(2026, 1, 1), 600, QDate(2026, 1, 1)));
    QCOMPARE(m_dialogs.texts().last(),
             QStringLiteral("There are more than 500 reminder dates \r\nOnly 500 reminder dates will be populated."));
    // With Ok the list is cut to 500; the end date equal to the start doesn't bound a counted
    // list.
    QCOMPARE(Recurrence::evaluate(m_dialogs, P::Weekly, QDate(2026, 1, 1), 600, QDate(2026, 1, 1))->size(), 500);
    // Weekly dates over fourteen years exceed 500 and are also cut.
    QCOMPARE(Recurrence::evaluate(m_dialogs, P::Weekly, QDate(2026, 1, 1), std::nullopt, QDate(2040, 1, 1))->size(), 500);
    QCOMPARE(Recurrence::evaluate(m_dialogs, P::Weekly, QDate(2026, 1, 1), 500, QDate(2026, 1, 1))->size(), 500);
}

void TestDetails::savingItems() {
    // Items of account 1, with the context's log.
    DetailItems items(*m_db, m_dialogs, m_context->log, 1);
    using Mode = DetailItems::Mode;
    // A name of blanks counts as empty and is refused with a message.
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral("   "), {}, {}, {}}), DetailItems::Outcome::Refused);
    QCOMPARE(m_dialogs.texts().last(),
             QStringLiteral("Account Detail Name is required field. Please enter account detail name and then click on Save."));
    // An empty date list, unlike no list, is refused with NoRecurrenceDate.
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral("Review"), {}, {}, QList<QDate>()}), DetailItems::Outcome::Refused);
    QCOMPARE(m_dialogs.texts().last(), NoRecurrenceDate);
    // The name is stored trimmed, as load shows "Insurance".
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral(" Insurance "), QStringLiteral("Policy 12"), QDate(2026, 2, 1), {}}),
             DetailItems::Outcome::Saved);
    QCOMPARE(m_dialogs.shown.size(), 2); // the first item of a name: no question
    // The same name: No keeps it unsaved, Yes stores a second.
    m_dialogs.answers = {Dialogs::Answer::No, Dialogs::Answer::Yes};
    // A name in use asks first: No refuses with NameTaken, and the next call's Yes stores a second
    // item.
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral("Insurance"), {}, {}, {}}), DetailItems::Outcome::NameTaken);
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral("Insurance"), {}, {}, {}}), DetailItems::Outcome::Saved);
    // Three listed dates: three open items.
    QCOMPARE(items.saveItem(Mode::AddNew, {QStringLiteral("Statement"), QStringLiteral("monthly"), QDate(2030, 1, 1),
                                           QList<QDate>{{2026, 3, 1}, {2026, 4, 1}, {2026, 5, 1}}}),
             DetailItems::Outcome::Saved);
    // Five items: two "Insurance", then three "Statement".
    const std::vector<DetailItems::Item> all = items.load();
    QCOMPARE(all.size(), std::size_t(5));
    QCOMPARE(all[0].name, QStringLiteral("Insurance"));
    // An item with a reminder date starts open, marked 0.
    QCOMPARE(all[0].taskComplete, std::optional(0));
    QVERIFY(!all[1].reminder && !all[1].taskComplete); // no date: no mark
    for (int i = 2; i < 5; ++i)
        QCOMPARE(all[std::size_t(i)].taskComplete, std::optional(0));
    // Each listed date becomes its own reminder, in place of the entered 2030 date.
    QCOMPARE(all[4].reminder, std::optional(QDate(2026, 5, 1)));

    // An edited item that was done is open again; without a date, unmarked.
    items.setTaskComplete(true, all[0].key);
    // Ticking done stores -1.
    QCOMPARE(items.load()[0].taskComplete, std::optional(-1));
    // Saving an edit with a date reopens the item at 0.
    QCOMPARE(items.saveItem(Mode::Edit, {QStringLiteral("Insurance"), QStringLiteral("renewed"), QDate(2027, 2, 1), {}}, all[0].key),
             DetailItems::Outcome::Saved);
    QCOMPARE(items.load()[0].taskComplete, std::optional(0));
    // Without a date, the mark is cleared entirely.
    QCOMPARE(items.saveItem(Mode::Edit, {QStringLiteral("Insurance"), QString(), {}, {}}, all[0].key), DetailItems::Outcome::Saved);
    QVERIFY(!items.load()[0].taskComplete);
    // A key past 16 bits edits its own item.
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_KY, ACCT_DTL_NM) VALUES (1, 70000, 'Far')"));
    // A key of 70000 must reach its own row and not make a new one, which the next two checks
    // confirm.
    QCOMPARE(items.saveItem(Mode::Edit, {QStringLiteral("Far away"), {}, {}, {}}, 70000), DetailItems::Outcome::Saved);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ACCT_DTL_NM FROM ACCOUNT_DETAIL WHERE ACCT_DTL_KY = 70000")).toString(),
             QStringLiteral("Far away"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT_DETAIL WHERE ACCT_DTL_NM = 'Far away'")).toInt(), 1);
}

void TestDetails::deletingAndTicking() {
    DetailItems items(*m_db, m_dialogs, m_context->log, 1);
    // Three items, each with a reminder date.
    for (const char* name : {"a", "b", "c"})
        items.saveItem(DetailItems::Mode::AddNew, {QLatin1String(name), {}, QDate(2026, 2, 1), {}});
    const std::vector<DetailItems::Item> all = items.load();
    m_dialogs.answers = {Dialogs::Answer::No, Dialogs::Answer::Yes};
    // Answering No deletes nothing and returns 0.
    QCOMPARE(items.deleteItems({all[0].key, all[2].key}), 0);
    // The question defaults to No.
    QCOMPARE(m_dialogs.shown.last().defaultButton, Dialogs::Answer::No);
    // Yes deletes both chosen items and returns their count.
    QCOMPARE(items.deleteItems({all[0].key, all[2].key}), 2);
    QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Do you really wish to delete 2 records?"));
    QCOMPARE(items.load().size(), std::size_t(1));
    QCOMPARE(items.load()[0].name, QStringLiteral("b"));
}

void TestDetails::startupScan_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("shown");
    // Today is 15 January 2026.
    QTest::newRow("RmndrDay 0") << 0 << QStringList{"1 Sample: today"};
    // 30 days reach 14 February; past, later, done and unmarked items are skipped, and numbering
    // follows the dates.
    QTest::newRow("RmndrDay 30") << 30 << QStringList{"1 Sample: today", "2 Bonds: in a week", "3 Sample: last day"};
}

void TestDetails::startupScan() {
    QFETCH(int, days);
    m_db->exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?"), {days});
    // A second account, key 2, for the "in a week" item.
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Bonds', 'bonds')"));
    m_db->exec(QStringLiteral(
        "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE) VALUES "
        "(1, 'last day', '2026-02-14', 0), (2, 'in a week', '2026-01-22', 0), (1, 'today', '2026-01-15', 0),"
        "(1, 'yesterday', '2026-01-14', 0), (1, 'too late', '2026-02-15', 0), (1, 'done', '2026-01-16', -1),"
        "(1, 'no mark', '2026-01-17', NULL)"));
    // The account is renamed after the items exist; the scan shows the new name.
    m_db->exec(QStringLiteral("UPDATE ACCOUNT SET ACCT_NM = 'Sample' WHERE ACCT_KY = 1"));
    QStringList shown;
    // Records each reminder offered and answers with a default Answer.
    ReminderScan reminders(*m_context, [&shown](const ReminderScan::Reminder& r) {
        shown << QStringLiteral("%1 %2: %3").arg(r.number).arg(r.accountName, r.itemName);
        return ReminderScan::Answer{};
    });
    reminders.scanAll();
    QTEST(shown, "shown");
}

void TestDetails::closeAllStopsTheRest() {
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE) VALUES "
                              "(1, 'one', '2026-01-20', 0), (1, 'two', '2026-01-21', 0), (1, 'three', '2026-01-22', 0)"));
    int windows = 0;
    // The first window ticks its item and closes all.
    ReminderScan reminders(*m_context, [&windows](const ReminderScan::Reminder& r) {
        ++windows;
        if (r.number == 1)
            return ReminderScan::Answer{ReminderScan::Closed::CloseAll, true};
        return ReminderScan::Answer{};
    });
    reminders.scanAll();
    // Close all ends the scan after the first window and sets skipReminders.
    QCOMPARE(windows, 1);
    QVERIFY(m_context->skipReminders);
    // Only the ticked item was stored done, as -1.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(ACCT_DTL_NM || TSK_CMPLTE) FROM ACCOUNT_DETAIL")).toString(),
             QStringLiteral("one-1,two0,three0"));
    // Ticked and closed by the title bar: nothing stored.
    m_context->skipReminders = false;
    // Ticked, then closed by the title bar on every window.
    ReminderScan titleBar(*m_context, [](const ReminderScan::Reminder&) { return ReminderScan::Answer{ReminderScan::Closed::TitleBar, true}; });
    titleBar.scanAll();
    // Still only the one item done from before.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT_DETAIL WHERE TSK_CMPLTE = -1")).toInt(), 1);
}

void TestDetails::leadTime() {
    // An untouched file reads 30 days.
    QCOMPARE(LeadTime::read(*m_db), 30);
    // Only a whole number from 1 to 365 is accepted; each refusal leaves 30 stored.
    for (const char* refused : {"0", "366", "", "-5", "1.5"})
        QVERIFY2(!LeadTime::store(*m_db, QLatin1String(refused)), refused);
    QCOMPARE(LeadTime::read(*m_db), 30);
    QVERIFY(LeadTime::store(*m_db, QStringLiteral("365")));
    QCOMPARE(LeadTime::read(*m_db), 365);
    // Leading zeros are accepted: "030" is stored as 30.
    QVERIFY(LeadTime::store(*m_db, QStringLiteral("030")));
    QCOMPARE(LeadTime::read(*m_db), 30);
}

QTEST_GUILESS_MAIN(TestDetails)
#include "tst_details.moc"
