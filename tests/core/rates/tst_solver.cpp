/*
 * Tests RateSolver and the text functions beside it. The cases cover single-flow rates worked by
 * hand and long savings plans the Newton search alone cannot solve. They also cover the error log
 * lines written for failures, and rounding to the stored two decimals. A randomized check plants a
 * known root, finds every root afresh by a scan, and requires rateNearestZero to match the nearest
 * one and calculateRate to solve the equation. On processors with vector support, the scalar and
 * vector kernels must give identical rate texts and identical sums, quotients and flow terms.
 */
#include "TestHome.h"
#include "core/program/ErrorLog.h"
#include "core/rates/ExactRoots.h"
#include "core/rates/RateSolver.h"
#include "core/rates/RateText.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Two parallel lists, Julian days and amounts, kept aligned by add(); the solver takes them in
// this form.
struct Flows {
    std::vector<qint64> days;
    std::vector<Money> amounts;
    void add(const QDate& date, const char* amount) {
        days.push_back(date.toJulianDay());
        amounts.push_back(*Money::parse(QString::fromLatin1(amount)));
    }
};

// Dereferences the parse result, so it takes only amount texts that parse.
Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

} // namespace

class TestSolver : public QObject {
    Q_OBJECT
private slots:
    void workedCases();
    void monthlyPlanRecordedDaysAfterTheLastDeposit();
    void failuresThatEndWithoutRateAreLogged();
    void storedRateText_data();
    void storedRateText();
    void plantedRoots();
    void vectorKernelStoresTheSameRates();
    void vectorKernelsRoundAndOverflowAlike();
};

void TestSolver::workedCases() {
    const QDate start(2003, 1, 1);
    const QDate end = start.addDays(365);
    RateSolver solver;
    Flows one;
    one.add(start, "1000");

    // 1000 grows to 1100 in 365 days, and years count 365.25 days, so the rate is 1.1^(365.25/365)
    // - 1, about 10.00718 %.
    SolvedRate r = solver.calculateRate(end.toJulianDay(), money("1100"), one.days, one.amounts);
    QVERIFY(r.valid);
    QVERIFY2(std::fabs(r.rate - 10.00718f) < 0.001f, qPrintable(QString::number(r.rate)));
    QCOMPARE(formatRate(solverRateText(r)), QStringLiteral("10.01"));

    Flows two = one;
    two.add(start.addDays(100), "500");
    // The balance equals the 1500 deposited, so the rate is exactly 0, found after two
    // evaluations.
    r = solver.calculateRate(end.toJulianDay(), money("1500"), two.days, two.amounts);
    QVERIFY(r.valid);
    QCOMPARE(r.rate, 0.0f);
    QCOMPARE(solver.evaluations(), 2);

    // 1000 falling to 900 over the same year gives about -10.006 %.
    r = solver.calculateRate(end.toJulianDay(), money("900"), one.days, one.amounts);
    QVERIFY(r.valid);
    QVERIFY2(std::fabs(r.rate - -10.006f) < 0.001f, qPrintable(QString::number(r.rate)));

    // A zero balance after deposits: the only root is -100 %.
    r = solver.calculateRate(end.toJulianDay(), money("0"), two.days, two.amounts);
    QVERIFY(!r.valid);
    QCOMPARE(formatRate(solverRateText(r)), QStringLiteral("--"));

    // Above 1,000,000 %: returned, but not valid, and no failure.
    Flows tiny;
    tiny.add(end.addDays(-100), "1");
    // 1 growing to 100 in 100 days.
    r = solver.calculateRate(end.toJulianDay(), money("100"), tiny.days, tiny.amounts);
    QVERIFY(!r.valid);
    QVERIFY(r.rate > 1000000);
    QVERIFY(solver.failures().empty());

    // The latest amount on the end date divides the guess by zero; the
    // rate exists all the same: 1000 grows to 1100 in 365 days.
    Flows onEnd = one;
    onEnd.add(end, "100");
    // The 100 deposited on the end date counts at face value, leaving 1100 grown from 1000 as in
    // the first case.
    r = solver.calculateRate(end.toJulianDay(), money("1200"), onEnd.days, onEnd.amounts);
    QVERIFY(r.valid);
    QVERIFY(std::fabs(r.rate - 10.00718f) < 0.001f);
}

void TestSolver::monthlyPlanRecordedDaysAfterTheLastDeposit() {
    // 240 monthly deposits of 100 grown at exactly 7 %, the balance taken ten
    // days after the last deposit: the Newton search alone finds no rate.
    Flows plan;
    const QDate end(2019, 12, 11);
    double balance = 0;
    // Deposits on the first of each month from January 2000 to December 2019, each grown at 7 %
    // over its days to the end.
    for (int k = 0; k < 240; ++k) {
        const QDate day(2000 + k / 12, k % 12 + 1, 1);
        plan.add(day, "100");
        balance += 100 * std::pow(1.07, double(day.daysTo(end)) / 365.25);
    }
    RateSolver solver;
    const SolvedRate r = solver.calculateRate(end.toJulianDay(), Money::fromDouble(balance), plan.days,
                                         plan.amounts);
    QVERIFY(r.valid);
    QVERIFY2(std::fabs(r.rate - 7.0f) < 0.01f, qPrintable(QString::number(r.rate)));
    // The failure it recovered from is no failure.
    QVERIFY(solver.failures().empty());
    // The Newton search alone, from its usual guess, finds nothing.
    const double guess = (std::pow(balance / 24000, 365.25 / 10) - 1) * 105;
    QVERIFY(!solver.findRoot(0, guess, 0.001));

    // Entries every 11 days, the balance 3 days after the last one.
    Flows eleven;
    balance = 0;
    const QDate first(1995, 1, 1);
    // Three days after the 1000th entry, which falls 11 × 999 days after the first.
    const QDate last = first.addDays(11 * 999 + 3);
    for (int k = 0; k < 1000; ++k) {
        eleven.add(first.addDays(11 * k), "100");
        balance += 100 * std::pow(1.05, double(first.addDays(11 * k).daysTo(last)) / 365.25);
    }
    const SolvedRate r5 = solver.calculateRate(last.toJulianDay(), Money::fromDouble(balance),
                                          eleven.days, eleven.amounts);
    QVERIFY(r5.valid);
    QVERIFY2(std::fabs(r5.rate - 5.0f) < 0.01f, qPrintable(QString::number(r5.rate)));
}

void TestSolver::failuresThatEndWithoutRateAreLogged() {
    TestHome home;
    // The log takes a fixed today, so each line's date can be compared exactly.
    const ErrorLog log(home.paths().errorLog(), [] { return QDate(2004, 3, 5); });
    RateSolver solver;
    const qint64 end = QDate(2004, 1, 1).toJulianDay();
    Flows deposits;
    deposits.add(QDate(2003, 1, 1), "1000");
    deposits.add(QDate(2003, 6, 1), "500");
    // A zero balance after deposits has only the root at -100 %.
    QVERIFY(!solver.calculateRate(end, money("0"), deposits.days, deposits.amounts).valid);
    solver.logFailures(log);

    // Paid in and all taken out, with the end balance positive: no rate.
    Flows nothingLeft;
    // A single flow of 0 can never grow into a positive balance.
    nothingLeft.add(QDate(2003, 1, 1), "0");
    QVERIFY(!solver.calculateRate(end, money("10"), nothingLeft.days, nothingLeft.amounts).valid);
    solver.logFailures(log);

    // One line per failure: semicolon-separated, with CRLF endings and the date in month/day/year
    // order.
    QCOMPARE(fileBytes(home.paths().errorLog()),
             QByteArray("3/5/2004;MathRoutines.FindRoot;0;-2147220991;Root cannot be bracketed\r\n"
                        "3/5/2004;MathRoutines.CalculateRate;0;9;Subscript out of range\r\n"));
}

void TestSolver::storedRateText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("rounded") << "10.00718" << "10.01";
    QTest::newRow("padded") << "7.2" << "7.20";
    QTest::newRow("negative") << "-3.1" << "-3.10";
    QTest::newRow("no rate") << "--" << "--";
    // The nearest double to 2.675 lies just below it, so 2.68 shows rounding is done on the
    // decimal text.
    QTest::newRow("half away from zero") << "2.675" << "2.68";
    QTest::newRow("negative half") << "-2.675" << "-2.68";
    QTest::newRow("below a half") << "2.674999" << "2.67";
    // A result that rounds to zero loses its minus sign.
    QTest::newRow("negative zero") << "-0.001" << "0.00";
    QTest::newRow("exponent") << "1.234568e-05" << "0.00";
    QTest::newRow("cap") << "1000000" << "1000000.00";
}

void TestSolver::storedRateText() {
    QFETCH(QString, text);
    QTEST(::formatRate(text), "stored");
}

void TestSolver::plantedRoots() {
    // Flows built around a chosen rate, some taken out again so that other
    // roots appear; every root is found afresh by a plain scan of the rate.
    QRandomGenerator random(20261213);
    const qint64 end = QDate(2026, 1, 1).toJulianDay();
    int withOtherRoots = 0;
    for (int run = 0; run < 300; ++run) {
        // The planted rate is drawn from [-60, 90) percent.
        const double planted = random.bounded(150.0) - 60;
        std::vector<qint64> days;
        std::vector<Money> amounts;
        long double balance = 0;
        const int count = 2 + random.bounded(6);
        std::vector<qint64> chosen;
        for (int k = 0; k < count; ++k)
            chosen.push_back(end - 1 - random.bounded(20 * 365));
        std::sort(chosen.begin(), chosen.end()); // in date order, as the engine hands them on
        for (int k = 0; k < count; ++k) {
            const qint64 day = chosen[std::size_t(k)];
            // Amounts are whole multiples of 100 units. Every third flow is drawn from a range
            // that reaches far lower, so some runs gain extra roots.
            const qint64 units = (random.bounded(1500000) - (k % 3 == 2 ? 1200000 : 200000)) * 100;
            days.push_back(day);
            amounts.push_back(Money::fromUnits(units));
            // The planted rate solves the equation exactly before the balance is rounded to Money.
            balance += (units / 1e4L) * std::pow(1 + planted / 100.0L, (end - day) / 365.25L);
        }
        const Money endBalance = Money::fromDouble(double(balance));
        // The equation in long double on the rounded balance, as the solver sees it.
        const auto f = [&](long double r) {
            long double sum = -(endBalance.units() / 1e4L);
            for (std::size_t i = 0; i < days.size(); ++i)
                sum += (amounts[i].units() / 1e4L) * std::pow(1 + r / 100, (end - days[i]) / 365.25L);
            return sum;
        };
        // The roots within |planted| of 0 and a little beyond: the nearest one is among them.
        std::vector<double> roots;
        const double reach = std::fabs(planted) + 1;
        long double previous = f(-reach);
        // A scan in steps of 0.02 from -reach to reach. On each sign change, linear interpolation
        // between the two samples estimates the crossing.
        for (double r = -reach + 0.02; r <= reach; r += 0.02) {
            const long double current = f(r);
            if ((current > 0) != (previous > 0))
                roots.push_back(r - 0.02 * double(current / (current - previous)));
            previous = current;
        }
        QVERIFY2(!roots.empty(), qPrintable(QStringLiteral("run %1: the planted root %2 was not found by the scan").arg(run).arg(planted)));
        withOtherRoots += roots.size() > 1;
        // The root with the smallest absolute value is the one rateNearestZero must return.
        const double nearest = *std::min_element(roots.begin(), roots.end(),
                                                 [](double x, double y) { return std::fabs(x) < std::fabs(y); });
        const std::optional<double> exact = rateNearestZero(end, endBalance, days, amounts);
        QVERIFY2(exact && std::fabs(*exact - nearest) < 0.01,
                 qPrintable(QStringLiteral("run %1: %2 found, %3 nearest").arg(run).arg(exact.value_or(NAN)).arg(nearest)));
        // Whatever path the solver takes, what it returns solves the equation.
        RateSolver solver;
        const SolvedRate solved = solver.calculateRate(end, endBalance, days, amounts);
        QVERIFY2(solved.valid, qPrintable(QStringLiteral("run %1").arg(run)));
        // The sum of each term's size at the solved rate. Requiring the residual to be within 1e-4
        // of it makes the check independent of the amounts' scale.
        long double size = std::fabs(endBalance.units() / 1e4L);
        for (std::size_t i = 0; i < days.size(); ++i)
            size += std::fabs(amounts[i].units() / 1e4L) * std::pow(1 + solved.rate / 100, (end - days[i]) / 365.25L);
        QVERIFY2(std::fabs(f(solved.rate)) <= 1e-4L * size, qPrintable(QStringLiteral("run %1: residual at %2").arg(run).arg(solved.rate)));
    }
    // At least one run must have had more than one root, or the nearest-root choice went untested.
    QVERIFY(withOtherRoots > 0);
}

void TestSolver::vectorKernelStoresTheSameRates() {
    if (!hasVectorKernels())
        QSKIP("This processor has neither AVX-512 nor AVX2 with FMA: only the scalar kernels run here.");
    // Accounts of every shape: short and long, steady savers and ones that
    // withdraw, gains and losses, balances near zero.
    QRandomGenerator random(20261213);
    int compared = 0, exact = 0;
    for (int account = 0; account < 3000; ++account) {
        // Every tenth account gets up to 1500 flows, the rest up to 300.
        const int count = 1 + int(random.bounded(account % 10 == 0 ? 1500 : 300));
        const double yearly = random.bounded(80.0) - 30;
        std::vector<qint64> days;
        std::vector<Money> amounts;
        qint64 day = QDate(1980, 1, 1).toJulianDay() + random.bounded(5000);
        double value = 0;
        for (int i = 0; i < count; ++i) {
            // Long accounts get gaps of at most 7 days, which keeps their span near 1500 × 8 days.
            const int gap = 1 + int(random.bounded(count > 300 ? 8 : 60)); // within a lifetime
            value *= std::pow(1 + yearly / 100, gap / 365.25);
            day += gap;
            // One flow in ten withdraws up to 30 % of the value plus 1; the others deposit up to
            // 5000.
            const double amount = random.bounded(10) == 0 ? -random.bounded(value * 0.3 + 1) : random.bounded(5000.0);
            value += amount;
            days.push_back(day);
            amounts.push_back(Money::fromDouble(std::round(amount * 100) / 100));
        }
        const qint64 endDay = day + 1 + random.bounded(400);
        // The end balance is the grown value times 0.9 to 1.1, in cents.
        const Money balance = Money::fromDouble(std::round(value * (0.9 + random.bounded(0.2)) * 100) / 100);
        // The same flows under each kernel set must give the same raw rate text and the same
        // stored text.
        const SolvedRate scalar = RateSolver(ScalarKernels).calculateRate(endDay, balance, days, amounts);
        const SolvedRate vector = RateSolver(VectorKernels).calculateRate(endDay, balance, days, amounts);
        QVERIFY2(solverRateText(scalar) == solverRateText(vector) &&
                     formatRate(solverRateText(scalar)) == formatRate(solverRateText(vector)),
                 qPrintable(QStringLiteral("account %1: %2 against %3")
                                .arg(account)
                                .arg(solverRateText(scalar), solverRateText(vector))));
        // Counts how often scalar solving gave a valid rate and how often it gave an exact one, so
        // both searches are known to have run.
        compared += scalar.valid;
        exact += scalar.exact;
    }
    // Both searches are compared: the Newton one and the exact one.
    QVERIFY(compared > 2500);
    QVERIFY2(exact > 300, qPrintable(QString::number(exact)));
}

void TestSolver::vectorKernelsRoundAndOverflowAlike() {
    if (!hasVectorKernels())
        QSKIP("This processor has neither AVX-512 nor AVX2 with FMA: only the scalar kernels run here.");
    // The edges of the vector sums and terms: a tail shorter than a vector,
    // ties at the fourth decimal, amounts about the vector sum's bound (2^40
    // ten-thousandths), and sums that leave Money's range at once or only
    // with the tail.
    const float bound = float(0x1p40 / double(Money::Scale));
    const std::vector<std::vector<float>> cases = {
        {},
        {12.5f},
        {0.00005f, 0.00015f, -0.00025f, 1.00005f, 2.5f, -3.5f, 7.77775f, 0.1f, 0.2f},
        std::vector<float>(19, 1234.5678f),
        {bound * 0.999f, bound * 0.999f, 1, 2, 3, 4, 5, 6, 7},
        {1, 2, 3, bound, 5, 6, 7, 8, 9},
        {1, 2, 3, 4, 5, 6, 7, 8, 9e14f, 9e14f},
        {1, 2, 3, 4, 5, 6, 7, 8, 9e14f, -9e14f, 9e14f},
        std::vector<float>(17, 9e14f),
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const std::vector<float>& amounts = cases[c];
        // Sums and divisions are compared exactly, not within a tolerance.
        QCOMPARE(vectorAmountSum(amounts), scalarAmountSum(amounts));
        std::vector<double> divided(amounts.begin(), amounts.end()), once = divided;
        vectorDivide(divided, 365.25);
        scalarDivide(once, 365.25);
        QCOMPARE(divided, once);
        std::vector<qint64> days;
        std::vector<Money> money;
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            // Days spread from 2451545 over up to 4000 days. Units are taken from each amount
            // times 7919, modulo 100000000.
            days.push_back(2451545 + qint64(i * 97 % 4000));
            money.push_back(Money::fromUnits(qint64(double(amounts[i]) * 7919) % 100000000));
        }
        std::vector<float> t(amounts.size()), a(t), at(t), t2(t), a2(t), at2(t);
        // The end day 2461545 lies after every flow day. All three output lists must match bit for
        // bit.
        vectorFlowTerms(2461545, days, money, t, a, at);
        scalarFlowTerms(2461545, days, money, t2, a2, at2);
        QVERIFY2(t == t2 && a == a2 && at == at2, qPrintable(QStringLiteral("case %1").arg(c)));
    }
}

QTEST_GUILESS_MAIN(TestSolver)
#include "tst_solver.moc"
