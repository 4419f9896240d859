/*
 * Tests the currency side of the program on a data file built anew for each test: net balances and
 * their history, the balance and currency lists with their kinds and orders, the edits of rates
 * and account currencies, and the date ranges and text matching of the detail search. init
 * prepares a test home, opens or creates the database with scripted dialogs, then writes accounts
 * and RATE rows straight through SQL with the account and balance helpers. Currencies,
 * CurrencyEdits and DetailSearch then read or change those tables. cleanup releases the database
 * before the home, the reverse of the order init built them in.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/currency/Currencies.h"
#include "core/currency/CurrencyEdits.h"
#include "core/details/DetailSearch.h"
#include "core/storage/DataFile.h"
#include "core/storage/NameKey.h"

#include <QTest>

class TestCurrency : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void netBalanceInThreeCurrencies_data();
    void netBalanceInThreeCurrencies();
    void netBalanceOverTime();
    void netBalanceOfNoneOrLittle();
    void balanceListOrdersAndKinds();
    void currencyListKindsAndOrders();
    void editsOfCurrencies();
    void detailRanges_data();
    void detailRanges();
    void detailRangeCountIsANumber();
    void detailSearchText_data();
    void detailSearchText();

private:
    // Inserts an account row with the name key accountNameKey derives, then reads its key back by
    // name; the accounts of init all have different names.
    int account(const QString& name, const QVariant& currency);
    // Amounts carry four implied decimals, so a balance of 10000000 is shown as 1,000.00; the date
    // is stored as ISO text.
    void balance(int key, const char* date, const QVariant& invested, const QVariant& balance);

    std::unique_ptr<TestHome> m_home;
    // Declared after m_home, so it is destroyed first even without cleanup.
    std::unique_ptr<Database> m_db;
};

void TestCurrency::init() {
    m_home = std::make_unique<TestHome>();
    // The home's paths must be prepared before DataFile can open or create the file in them.
    QVERIFY(m_home->paths().prepare());
    ScriptedDialogs dialogs;
    m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
    // The sample (USD, latest balance 53,780.16) stays unmarked.
    const int dollars = account(QStringLiteral("Dollars"), QStringLiteral("USD"));
    const int euros = account(QStringLiteral("Euros"), QStringLiteral("EUR"));
    const int yen = account(QStringLiteral("Yen"), QStringLiteral("JPY"));
    // A null value of type QString, so this account has no currency code; accountCurrency later
    // returns an empty string for it.
    const int none = account(QStringLiteral("No currency"), QVariant(QMetaType::fromType<QString>()));
    // Gets no RATE row, so it has no balance and is absent even from the All list.
    account(QStringLiteral("No balance"), QStringLiteral("USD"));
    balance(dollars, "2024-01-01", 5000000, 10000000);
    // 25005500 with four implied decimals is 2,500.55 euros.
    balance(euros, "2024-01-01", 20000000, 25005500);
    // The latest entry holds only an investment: the balance before it counts.
    balance(euros, "2024-06-01", 10000000, QVariant(QMetaType::fromType<qint64>()));
    // 1234567800 is 123,456.78 yen.
    balance(yen, "2024-03-01", 1000000000, 1234567800);
    balance(none, "2024-03-01", 10000, 10000);
    // -1 marks every account but the sample, including the one without a currency and the one
    // without a balance; the USD total still equals the three priced accounts alone, so those two
    // add nothing.
    m_db->exec(QStringLiteral("UPDATE ACCOUNT SET NETBLNCE_FLG = -1 WHERE ACCT_NM <> 'A Sample'"));
}

void TestCurrency::cleanup() {
    // The database goes first, so it is closed while the home that holds it still exists.
    m_db.reset();
    m_home.reset();
}

int TestCurrency::account(const QString& name, const QVariant& currency) {
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES (?, ?, ?)"),
               {name, accountNameKey(name), currency});
    return m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = ?"), {name}).toInt();
}

void TestCurrency::balance(int key, const char* date, const QVariant& invested, const QVariant& balance) {
    m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES (?, ?, ?, ?)"),
               {key, QString::fromLatin1(date), invested, balance});
}

void TestCurrency::netBalanceInThreeCurrencies_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("total");
    // In account-name order, as netBalanceList returns the marked rows below.
    QTest::addColumn<QStringList>("converted"); // Dollars, Euros, Yen
    // 1000 + 2500.55 / 0.8 + 123456.78 / 109 U.S. dollars, computed exactly.
    QTest::newRow("USD") << "USD" << "5,258.32 " << QStringList{"1,000.00", "3,125.69", "1,132.63"};
    // The stored EUR factor 8000 is a rate of 0.8: 1,000.00 dollars give 800.00, and 123,456.78 /
    // 109 × 0.8 = 906.1048 gives 906.10.
    QTest::newRow("EUR") << "EUR" << "4,206.65 " << QStringList{"800.00", "2,500.55", "906.10"};
    // 2,500.55 / 0.8 × 109 = 340,699.9375, shown as 340,699.94; 1,000.00 × 109 = 109,000.00.
    QTest::newRow("JPY") << "JPY" << "573,156.72 " << QStringList{"109,000.00", "340,699.94", "123,456.78"};
}

void TestCurrency::netBalanceInThreeCurrencies() {
    QFETCH(QString, target);
    Currencies currencies(*m_db);
    // The total text ends with a blank, as every expected total here does.
    QTEST(currencies.netBalanceTotal(target), "total");
    QStringList converted, listed;
    for (const Currencies::BalanceRow& row :
         currencies.netBalanceList(target, Currencies::ListKind::Marked, Currencies::BalanceOrder::AccountName, false)) {
        converted << row.converted;
        // The balance column stays in the account's own currency; the euros show 2024-01-01
        // because their later entry has no balance.
        listed << row.accountName + QLatin1Char(' ') + row.date.toString(Qt::ISODate) + QLatin1Char(' ') + row.balance;
    }
    QTEST(converted, "converted");
    QCOMPARE(listed, (QStringList{"Dollars 2024-01-01 1,000.00", "Euros 2024-01-01 2,500.55",
                                  "Yen 2024-03-01 123,456.78"}));
}

void TestCurrency::netBalanceOverTime() {
    Currencies currencies(*m_db);
    const int dollars = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Dollars'")).toInt();
    // An earlier dollar balance of 900.00, so the history has one day with the dollars alone.
    balance(dollars, "2023-07-01", 5000000, 9000000);
    // Each day sums every marked account's last balance so far: the dollars alone
    // first, then with the euros, then with the yen; the day without a balance adds none.
    const std::vector<Currencies::DatedCents> history = currencies.netBalanceHistory(QStringLiteral("USD"));
    // Cents from 9000000 / 100 = 90000; each account's converted amount is rounded to cents before
    // the sum, 3,125.69 giving 312569.
    const std::vector<Currencies::DatedCents> expected{{QDate(2023, 7, 1).toJulianDay(), 90000},
                                                       {QDate(2024, 1, 1).toJulianDay(), 100000 + 312569},
                                                       {QDate(2024, 3, 1).toJulianDay(), 100000 + 312569 + 113263}};
    QCOMPARE(history, expected);
    // The last day is the net balance of the grid.
    QCOMPARE(std::optional(history.back().cents), currencies.netBalance(QStringLiteral("USD")).cents);
    m_db->exec(QStringLiteral("UPDATE ACCOUNT SET NETBLNCE_FLG = 0"));
    // With no account marked, the history has no days at all.
    QVERIFY(currencies.netBalanceHistory(QStringLiteral("USD")).empty());
}

void TestCurrency::netBalanceOfNoneOrLittle() {
    Currencies currencies(*m_db);
    m_db->exec(QStringLiteral("UPDATE ACCOUNT SET NETBLNCE_FLG = 0"));
    // No marked account: the total is only the trailing blank.
    QCOMPARE(currencies.netBalanceTotal(QStringLiteral("USD")), QStringLiteral(" "));
    // Sets the dollar balance to 5000, which is 0.50 and is shown as ".50 " with no leading zero.
    m_db->exec(QStringLiteral("UPDATE RATE SET BLNCE = 5000 WHERE DT = '2024-01-01' AND PRNCPL = 5000000"));
    // Marks the dollars again, so they are the only marked account.
    CurrencyEdits::setNetBalanceFlag(*m_db, m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Dollars'")).toInt(), true);
    QCOMPARE(currencies.netBalanceTotal(QStringLiteral("USD")), QStringLiteral(".50 "));
    // An unknown target code throws DbError rather than giving a text.
    QVERIFY_THROWS_EXCEPTION(DbError, currencies.netBalanceTotal(QStringLiteral("XXX")));

    // Figures beyond what an amount holds, as an older file may carry: "--", never a wrapped number.
    m_db->exec(QStringLiteral("UPDATE CRRNCY SET CRRNCY_FCTR = 9223372036854775807 WHERE CRRNCY_CD = 'EUR'"));
    m_db->exec(QStringLiteral("UPDATE RATE SET BLNCE = 9223372036854775807 WHERE DT = '2024-01-01' AND PRNCPL = 5000000"));
    // The largest 64-bit value as both factor and balance makes the conversion leave the range,
    // and the total shows "--".
    QCOMPARE(currencies.netBalanceTotal(QStringLiteral("EUR")), QStringLiteral("-- "));
    // The dollars come first by name among marked accounts, and their converted cell shows the
    // same "--".
    QCOMPARE(currencies.netBalanceList(QStringLiteral("EUR"), Currencies::ListKind::Marked,
                                       Currencies::BalanceOrder::AccountName, false).front().converted,
             QStringLiteral("--"));
    QCOMPARE(currencies.accountCurrency(m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'No currency'")).toInt()),
             QString());
}

void TestCurrency::balanceListOrdersAndKinds() {
    Currencies currencies(*m_db);
    // Collects the account names of one list, always converted to EUR.
    auto names = [&](Currencies::ListKind kind, Currencies::BalanceOrder order, bool descending) {
        QStringList result;
        for (const auto& row : currencies.netBalanceList(QStringLiteral("EUR"), kind, order, descending))
            result << row.accountName;
        return result;
    };
    using O = Currencies::BalanceOrder;
    const auto all = Currencies::ListKind::All;
    // All holds four rows: the account without a currency and the one without a balance are left
    // out.
    QCOMPARE(names(all, O::AccountName, false), (QStringList{"A Sample", "Dollars", "Euros", "Yen"}));
    QCOMPARE(names(all, O::AccountName, true), (QStringList{"Yen", "Euros", "Dollars", "A Sample"}));
    // Descending by last balance date, the sample comes first and then the yen of 2024-03-01; the
    // other two share 2024-01-01, so only the first two are compared.
    QCOMPARE(names(all, O::LastBalanceDate, true).mid(0, 2), (QStringList{"A Sample", "Yen"}));
    QCOMPARE(names(all, O::Currency, false).first(), QStringLiteral("Euros"));
    // By the balance in each account's own currency: 1,000.00 < 2,500.55 < 53,780.16 < 123,456.78.
    QCOMPARE(names(all, O::LastBalance, false), (QStringList{"Dollars", "Euros", "A Sample", "Yen"}));
    // By the converted amount: in dollars, whatever the target.
    QCOMPARE(names(all, O::Converted, false), (QStringList{"Dollars", "Yen", "Euros", "A Sample"}));
    QCOMPARE(names(all, O::Converted, true), (QStringList{"A Sample", "Euros", "Yen", "Dollars"}));
    QCOMPARE(names(Currencies::ListKind::Marked, O::AccountName, false), (QStringList{"Dollars", "Euros", "Yen"}));
}

void TestCurrency::currencyListKindsAndOrders() {
    Currencies currencies(*m_db);
    using O = Currencies::CurrencyOrder;
    // Collects the currency codes of one list.
    auto codes = [&](Currencies::CurrencyKind kind, O order, bool descending) {
        QStringList result;
        for (const auto& row : currencies.currencyList(kind, order, descending))
            result << row.code;
        return result;
    };
    // In use means the currency of some account; the account without a code adds none.
    QCOMPARE(codes(Currencies::CurrencyKind::InUse, O::Code, false), (QStringList{"EUR", "JPY", "USD"}));
    // By rate descending: JPY 109, then USD 1, then EUR 0.8.
    QCOMPARE(codes(Currencies::CurrencyKind::InUse, O::Rate, true), (QStringList{"JPY", "USD", "EUR"}));
    QCOMPARE(codes(Currencies::CurrencyKind::All, O::None, false).size(), 150);
    QCOMPARE(codes(Currencies::CurrencyKind::All, O::Description, false).first(), QStringLiteral("AFA"));
    QCOMPARE(codes(Currencies::CurrencyKind::All, O::Description, true).first(), QStringLiteral("ZWD"));
    // currencyCodes holds as many codes as the All list has rows.
    QCOMPARE(currencies.currencyCodes().size(), 150);
}

void TestCurrency::editsOfCurrencies() {
    // The date is passed in and becomes the stored update date of an accepted rate.
    const QDate today(2026, 3, 15);
    // The dollar rate can't be changed; the refusal is the DollarIsFixed text.
    QCOMPARE(CurrencyEdits::setConversionRate(*m_db, QStringLiteral("USD"), QStringLiteral("2"), today),
             CurrencyEdits::DollarIsFixed);
    const QString range = QStringLiteral("The conversion rate must lie between 0.0001 and 1,000,000,000.0000.");
    const QString notANumber = QStringLiteral("The conversion rate is not a number. Type it as 1,234.5600.");
    // The range is 0.0001 to 1,000,000,000.0000: "1000000000.0001" lies just above it, and a value
    // of 15 digits before the point is refused by range, not as unreadable text.
    const QList<std::pair<const char*, QString>> refused = {
        {"0", range}, {"-1", range}, {"922337203685477.5807", range}, {"1000000000.0001", range},
        {"abc", notANumber}, {"", notANumber}, {"-", notANumber},
        {"1.23456", QStringLiteral("The conversion rate takes at most 4 decimals.")}};
    for (const auto& [typed, refusal] : refused)
        QCOMPARE(CurrencyEdits::setConversionRate(*m_db, QStringLiteral("EUR"), QLatin1String(typed), today), refusal);
    // None of the refused values touched the factor 8000 or its update date.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT CRRNCY_FCTR || '/' || UPDT_DT FROM CRRNCY WHERE CRRNCY_CD = 'EUR'")).toString(),
             QStringLiteral("8000/2004-02-21"));
    // An empty result means accepted; 0.9234 is stored as 9234 with today's date.
    QCOMPARE(CurrencyEdits::setConversionRate(*m_db, QStringLiteral("EUR"), QStringLiteral("0.9234"), today), QString());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT CRRNCY_FCTR || '/' || UPDT_DT FROM CRRNCY WHERE CRRNCY_CD = 'EUR'")).toString(),
             QStringLiteral("9234/2026-03-15"));

    const int yen = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Yen'")).toInt();
    // An unknown code is refused with false and leaves the yen account on JPY.
    QVERIFY(!CurrencyEdits::setAccountCurrency(*m_db, yen, QStringLiteral("XYZ")));
    QCOMPARE(Currencies(*m_db).accountCurrency(yen), QStringLiteral("JPY"));
    // A name as an older file holds it, with a blank at the end, is found as typed.
    m_db->exec(QStringLiteral("UPDATE CRRNCY SET CRRNCY_DSC = 'Japanese Yen ' WHERE CRRNCY_CD = 'JPY'"));
    CurrencyEdits::setAccountCurrency(*m_db, yen, *CurrencyEdits::currencyCodeByName(*m_db, QStringLiteral("Japanese Yen")));
    QCOMPARE(Currencies(*m_db).accountCurrency(yen), QStringLiteral("JPY"));
    CurrencyEdits::setAccountCurrency(*m_db, yen, *CurrencyEdits::currencyCodeByName(*m_db, QStringLiteral("Swiss Franc")));
    QCOMPARE(Currencies(*m_db).accountCurrency(yen), QStringLiteral("CHF"));
    // Only a whole description matches; "Japanese" alone finds nothing.
    QVERIFY(!CurrencyEdits::currencyCodeByName(*m_db, QStringLiteral("Japanese")));
}

void TestCurrency::detailRanges_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    using D = DetailSearch::Direction;
    using P = DetailSearch::Period;
    // 31 January plus two months is 31 March, a day that exists.
    QTest::newRow("Next 2 Month on 31 January") << QDate(2026, 1, 31) << int(D::Next) << "2" << int(P::Month)
                                                << QDate(2026, 1, 31) << QDate(2026, 3, 31);
    // 31 March less one month would be 31 February; 2026 has 28 days in February, so it rolls
    // three days on to 3 March instead of being cut to 28 February.
    QTest::newRow("Last 1 Month on 31 March") << QDate(2026, 3, 31) << int(D::Last) << "1" << int(P::Month)
                                              << QDate(2026, 3, 3) << QDate(2026, 3, 31);
    // An empty count gives a range of today alone.
    QTest::newRow("empty number") << QDate(2026, 3, 31) << int(D::Next) << "" << int(P::Year)
                                  << QDate(2026, 3, 31) << QDate(2026, 3, 31);
    // Two weeks from 25 December cross into the next year: 8 January 2027.
    QTest::newRow("Next 2 Week") << QDate(2026, 12, 25) << int(D::Next) << "2" << int(P::Week)
                                 << QDate(2026, 12, 25) << QDate(2027, 1, 8);
    // A range past the last date kept is cut to 31 December 9999.
    QTest::newRow("Next 8000 Year: to the last date kept") << QDate(2026, 3, 15) << int(D::Next) << "8000" << int(P::Year)
                                                          << QDate(2026, 3, 15) << QDate(9999, 12, 31);
    // Going back a billion weeks is cut at 1 January 1000.
    QTest::newRow("Last 1e9 Week") << QDate(2026, 3, 15) << int(D::Last) << "1000000000" << int(P::Week)
                                   << QDate(1000, 1, 1) << QDate(2026, 3, 15);
    // 1.5 years rounds to 2, so the range starts on 1 June 2024.
    QTest::newRow("Last 1.5 Year, halves to even") << QDate(2026, 6, 1) << int(D::Last) << "1.5" << int(P::Year)
                                                   << QDate(2024, 6, 1) << QDate(2026, 6, 1);
}

void TestCurrency::detailRanges() {
    DetailSearch search;
    QFETCH(QDate, today);
    QFETCH(int, direction);
    QFETCH(QString, count);
    QFETCH(int, period);
    search.direction = DetailSearch::Direction(direction);
    search.count = count;
    search.period = DetailSearch::Period(period);
    // Next starts on today and runs forward; Last ends on today.
    const DetailSearch::Range range = search.rangeOn(today);
    QTEST(range.from, "from");
    QTEST(range.to, "to");
}

void TestCurrency::detailRangeCountIsANumber() {
    DetailSearch search;
    // Text, a number followed by words, and a value too large for a double are all refused by
    // rangeCount.
    for (const char* refused : {"abc", "2 weeks", "1e999"}) {
        search.count = QLatin1String(refused);
        QVERIFY2(!search.rangeCount(), refused);
    }
    search.count = QStringLiteral("1,5");
    // The locale passed in decides the decimal sign, so "1,5" reads as 1.5 in German.
    QCOMPARE(search.rangeCount(QLocale(QLocale::German, QLocale::Germany)), 1.5);
}

void TestCurrency::detailSearchText_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    using C = DetailSearch::Column;
    // Show all ignores the text; sorting by name puts uppercase names before "plain" and "Ürün"
    // last, as code-point order does.
    QTest::newRow("show all") << int(C::ShowAll) << "ignored" << QStringList{"100% sure", "Renew_card", "Tax's form", "plain", "Ürün"};
    QTest::newRow("contains, any case") << int(C::AccountDetail) << "REN" << QStringList{"Renew_card"};
    // "%" is matched as a character, not as a wildcard.
    QTest::newRow("percent literally") << int(C::AccountDetail) << "0%" << QStringList{"100% sure"};
    QTest::newRow("underscore literally") << int(C::AccountDetail) << "w_c" << QStringList{"Renew_card"};
    // "n_w" would match "Renew" if "_" stood for any character.
    QTest::newRow("underscore is no wildcard") << int(C::AccountDetail) << "n_w" << QStringList{};
    QTest::newRow("quote") << int(C::AccountDetail) << "x's" << QStringList{"Tax's form"};
    // Matching ignores case beyond ASCII: "ürü" finds "Ürün".
    QTest::newRow("non-ASCII") << int(C::AccountDetail) << "ürü" << QStringList{"Ürün"};
    // Dates match in their shown form, month/day/year: "4/1/2026" finds 2026-04-01.
    QTest::newRow("remind date as shown") << int(C::RemindDate) << "4/1/2026" << QStringList{"Renew_card"};
    // "*" and "?" are taken literally in the description.
    QTest::newRow("description") << int(C::Description) << "* ?" << QStringList{"plain"};
    // Matches the item's account currency: account 4 is the yen account, so "jp" finds its item.
    QTest::newRow("currency") << int(C::Currency) << "jp" << QStringList{"Ürün"};
}

void TestCurrency::detailSearchText() {
    // The doubled quote in 'Tax''s form' is SQL's escape for one quote.
    m_db->exec(QStringLiteral(
        "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE, ACCT_DTL_DSC) VALUES "
        "(2, '100% sure', NULL, NULL, ''), (2, 'Renew_card', '2026-04-01', 0, ''), (3, 'Tax''s form', '2026-05-01', -1, ''),"
        "(4, 'Ürün', NULL, 0, ''), (2, 'plain', '2027-01-01', 0, 'wild * ? chars')"));
    DetailSearch search;
    QFETCH(int, column);
    search.column = DetailSearch::Column(column);
    QFETCH(QString, text);
    search.text = text;
    // A fixed order by detail name keeps each expected list stable.
    search.order = DetailSearch::Order::AccountDetail;
    QStringList found;
    for (const DetailSearch::Row& row : search.run(*m_db, QDate(2026, 3, 15)))
        found << row.detailName;
    QTEST(found, "found");
}

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
