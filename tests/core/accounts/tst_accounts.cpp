/*
 * Exercises AccountRegistry on a new data file in a temporary home, with ScriptedDialogs answering
 * its prompts. The dialogs' queued inputs and answers are used in order, and their shown list
 * records each dialog raised. init gives every test the file's "A Sample" account plus a second
 * account, "account 1", inserted directly. cleanup releases the registry, then the database, then
 * the home. Each test checks results both through the registry's own lookups and by querying the
 * ACCOUNT, RATE and ACCOUNT_DETAIL tables directly.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/accounts/AccountRegistry.h"
#include "core/storage/DataFile.h"

#include <QTest>

// One slot per area of the registry: saving a new account, cancelling that save, renaming,
// deleting and lookups; init and cleanup wrap each of them.
class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savingFollowsTheNameRules();
    void cancelledSaveKeepsTheNewAccount();
    void renaming();
    void deleting();
    void lookUps();

private:
    std::unique_ptr<TestHome> m_home;
    // Held by value, so it outlives each test; init clears its record of shown dialogs, while each
    // test sets the inputs or answers it needs.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Database> m_db;
    // Built on *m_db and m_dialogs, so it must not outlive either of them.
    std::unique_ptr<AccountRegistry> m_accounts;
};

// Qt Test runs this before every test slot, so no test sees accounts, names or dialogs left by
// another.
void TestAccounts::init() {
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    m_dialogs.shown.clear();
    // A new file is created here, and the tests below rely on it already holding an account named
    // "A Sample" with 31 RATE rows.
    m_db = DataFile(m_home->paths(), m_dialogs).openOrCreate();
    m_accounts = std::make_unique<AccountRegistry>(*m_db, m_dialogs);
    // The key column is given the name in lower case along with the display name, so that lookups
    // in any case find this account with no dialog shown.
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('account 1', 'account 1')"));
}

// Reverse order of creation: the registry refers to the database, and the database's file lies
// inside the home directory.
void TestAccounts::cleanup() {
    m_accounts.reset();
    m_db.reset();
    m_home.reset();
}

void TestAccounts::savingFollowsTheNameRules() {
    // The placeholder is an account row that exists before any name is chosen, under the name "New
    // Account".
    const int key = m_accounts->createPlaceholder();
    QVERIFY(m_accounts->isPlaceholder(key));
    QCOMPARE(m_accounts->nameOf(key), QStringLiteral("New Account"));
    // Four answers to the name prompt, used one per prompt: "Account 1" clashes with "account 1"
    // in another case, " NEW account " is the placeholder's reserved name once trimmed and case is
    // ignored, and 101 characters exceed the limit of 100. Only the fourth is accepted.
    m_dialogs.inputs = {QStringLiteral("Account 1"), QStringLiteral(" NEW account "), QString(101, QLatin1Char('x')),
                        QStringLiteral("Ærø's \"50%\" fund")};
    QVERIFY(m_accounts->saveNewAccount(QStringLiteral("EUR")));
    // Each refused name gives an explanatory message and then the prompt again, so three refusals
    // and the final prompt make 7 dialogs.
    QCOMPARE(m_dialogs.texts(), (QStringList{
        "Enter account name of your choice.", "An account named Account 1 already exists.\r\nChoose another name.",
        "Enter account name of your choice.", "An account cannot be named New Account.\r\nChoose another name.",
        "Enter account name of your choice.", "An account name can have at most 100 characters.\r\nChoose another name.",
        "Enter account name of your choice."}));
    QCOMPARE(m_dialogs.shown.first().caption, QStringLiteral("Tamarindledger: Save Account"));
    QCOMPARE(m_accounts->nameOf(key), QStringLiteral("Ærø's \"50%\" fund"));
    // The two existing accounts keep LST_VST 0, and "account 1" has no currency. The saved account
    // becomes the last visited one (-1) and takes the EUR passed to saveNewAccount.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(ACCT_NM || ':' || LST_VST || ':' || coalesce(CRRNCY_CD, '-'), ',') "
                                         "FROM ACCOUNT ORDER BY ACCT_KY")).toString(),
             QStringLiteral("A Sample:0:USD,account 1:0:-,Ærø's \"50%\" fund:-1:EUR"));
    // The same name in other case, non-ASCII letters included, is taken.
    QVERIFY(m_accounts->nameExists(QStringLiteral("æRØ'S \"50%\" FUND")));
}

// A cancelled save must keep the placeholder and any entries already made for it, so that the user
// can still save them later.
void TestAccounts::cancelledSaveKeepsTheNewAccount() {
    const int key = m_accounts->createPlaceholder();
    m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL) VALUES (?, '2020-01-01', 1)"), {key});
    // std::nullopt acts as the user cancelling the name prompt.
    m_dialogs.inputs = {std::nullopt};
    QVERIFY(!m_accounts->saveNewAccount(QStringLiteral("USD")));
    QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Account not saved."));
    QVERIFY(m_accounts->isPlaceholder(key));
    // Only an explicit discard removes the placeholder, together with the RATE row inserted for
    // its key above.
    m_accounts->discardPlaceholder();
    QCOMPARE(m_accounts->keyOf(QStringLiteral("|")), -1);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {key}).toInt(), 0);
}

// Renaming follows the same name rules as saving, except that "New Account" is accepted as a new
// name here, while saving refused it.
void TestAccounts::renaming() {
    const int key = m_accounts->keyOf(QStringLiteral("ACCOUNT 1"));
    // Typing the account's own name is not a clash with itself, so the prompt alone is shown and
    // the call succeeds.
    m_dialogs.inputs = {QStringLiteral("account 1")};
    QVERIFY(m_accounts->renameAccount(key, QStringLiteral("account 1")));
    QCOMPARE(m_dialogs.shown.size(), 1); // its own name: no message
    // "a sample" clashes with "A Sample" in another case, "|" is refused as a name, and the third
    // answer is taken.
    m_dialogs.inputs = {QStringLiteral("a sample"), QStringLiteral("|"), QStringLiteral("New Account")};
    QVERIFY(m_accounts->renameAccount(key, QStringLiteral("account 1")));
    QCOMPARE(m_accounts->nameOf(key), QStringLiteral("New Account"));
    // mid(1) skips the single prompt left over from the first rename.
    QCOMPARE(m_dialogs.texts().mid(1), (QStringList{
        "Enter account name of your choice.", "An account named a sample already exists.\r\nChoose another name.",
        "Enter account name of your choice.", "An account cannot be named |.\r\nChoose another name.",
        "Enter account name of your choice."}));
    // A name of blanks only gives false and leaves the name as it was, with its own message rather
    // than a refusal and a new prompt.
    m_dialogs.inputs = {QStringLiteral("   ")};
    QVERIFY(!m_accounts->renameAccount(key, QStringLiteral("New Account")));
    QCOMPARE(m_dialogs.texts().last(), QStringLiteral("Account name is not changed."));
}

// Shows that an account without entries is deleted without asking, while the sample account with
// entries needs a Yes.
void TestAccounts::deleting() {
    const int sample = m_accounts->keyOf(QStringLiteral("A Sample"));
    const int empty = m_accounts->keyOf(QStringLiteral("account 1"));
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM) VALUES (?, 'Statement')"), {empty});
    // Deleting "account 1" also removes the detail row inserted for it, and no question is raised.
    QVERIFY(m_accounts->deleteAccount(empty));
    QCOMPARE(m_dialogs.shown.size(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT_DETAIL")).toInt(), 0);

    // The question's default button is No, and answering No must leave all 31 RATE rows of the
    // sample in place.
    m_dialogs.answers = {Dialogs::Answer::No};
    QVERIFY(!m_accounts->deleteAccount(sample));
    QCOMPARE(m_dialogs.shown.last().defaultButton, Dialogs::Answer::No);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
    m_dialogs.answers = {Dialogs::Answer::Yes};
    QVERIFY(m_accounts->deleteAccount(sample));
    // With both accounts deleted, no account and no rate entry is left.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt() +
                 m_db->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT")).toInt(),
             0);
}

void TestAccounts::lookUps() {
    const int other = m_accounts->keyOf(QStringLiteral("account 1"));
    // Only the account passed in carries LST_VST -1 afterwards; the sample's flag is no longer -1.
    m_accounts->setLastVisited(other);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT group_concat(ACCT_NM) FROM ACCOUNT WHERE LST_VST = -1")).toString(),
             QStringLiteral("account 1"));
    // A name counts as taken when another account has it in any case, but not when it belongs to
    // the account given as the second argument.
    QVERIFY(m_accounts->nameTakenByOther(QStringLiteral("A SAMPLE"), other));
    QVERIFY(!m_accounts->nameTakenByOther(QStringLiteral("Account 1"), other));
    QCOMPARE(m_accounts->keyOf(QStringLiteral("nobody")), -1);

    // Two detail items for "account 1": one with a reminder date and one without, which shows as
    // "-" below.
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT) VALUES (?, 'Renew', '2026-04-01'), (?, 'Close', NULL)"),
               {other, other});
    QStringList rows;
    for (const AccountRegistry::DetailRow& r : m_accounts->detailList())
        rows << r.accountName + QLatin1Char('/') + r.detailName + QLatin1Char('/') +
                    (r.reminder ? r.reminder->toString(Qt::ISODate) : QStringLiteral("-"));
    rows.sort(); // detail items of one account come in no set order
    // The sample also appears, as one row with an empty detail name and no reminder.
    QCOMPARE(rows, (QStringList{"A Sample//-", "account 1/Close/-", "account 1/Renew/2026-04-01"}));
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
