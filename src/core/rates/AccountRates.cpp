/*
 * Recomputes an account's stored rates after its entries change. Each public operation builds one
 * Account, which takes the account's entries from the connection's EntryCache and lists the
 * nonzero investments in row order. It solves start rates or period rates in batches through
 * solveAll and writes them through RateWriter. save() then writes what changed and tells the cache
 * to keep the entries for the next operation. The binary searches on investment days need the rows
 * in ascending day order.
 */
#include "AccountRates.h"

#include "EntryCache.h"
#include "RateJobs.h"
#include "RateText.h"
#include "RateWriter.h"
#include "core/money/Dates.h"

#include <algorithm>
#include <stdexcept>

// One account's entries for one operation, with its investments in date order.
class AccountRates::Account {
public:
    // entries refers to the cache's copy, so the Account must not outlive that EntryCache.
    Account(Database& db, const ErrorLog& log, const SolverWaiting& waiting, int accountKey)
        : entries(db.keptState<EntryCache>().entriesOf(db, accountKey)), writer(entries), m_db(db), m_log(log),
          m_waiting(waiting) {
        // Rows with no investment or a zero one add no cash flow, so they are left out of the
        // lists.
        for (const RateEntry& e : entries.rows())
            if (e.investment && e.investment->units() != 0) {
                m_investDays.push_back(e.day);
                m_investAmounts.push_back(*e.investment);
            }
    }

    AccountEntries& entries;
    RateWriter writer;

    // Writes what changed; the entries are kept for the next operation.
    int save() {
        // Saving before keep() matters: keep() clears the change notes the save's own writes left,
        // so the next operation can reuse these entries.
        const int changed = entries.save();
        m_db.keptState<EntryCache>().keep(m_db);
        return changed;
    }

    // Start rates of the balances on the given rows.
    void startRates(const std::vector<std::size_t>& rows) {
        std::vector<RateJob> jobs;
        std::vector<qint64> jobDays;
        for (std::size_t row : rows) {
            const RateEntry& e = entries.rows()[row];
            // The number of investments on days strictly before the balance. The investment on the
            // balance's own day is taken off through netBalance instead. With investments on days
            // 10, 20 and 30 and a balance on day 20, before is 1.
            const std::size_t before = firstInvestmentFrom(e.day);
            const std::optional<Money> net = netBalance(e.balance, e.investment);
            // A balance with no earlier investment, or whose net overflowed, gets NoRate without
            // any solving.
            if (before == 0 || !net) {
                writer.writeStartRate(e.day, NoRate);
                continue;
            }
            jobs.push_back({e.day, *net,
                            std::span(m_investDays).first(before),
                            std::span(m_investAmounts).first(before)});
            jobDays.push_back(e.day);
        }
        // All balances are solved in one batch. Results are read in job order, and jobDays gives
        // each result its day.
        const std::vector<RateResult> results = solveAll(jobs, m_log, m_waiting);
        for (std::size_t i = 0; i < results.size(); ++i)
            writer.writeStartRate(jobDays[i], results[i].text);
    }

    // Period rates between neighbouring boundaries, pair by pair.
    void periodRates(const std::vector<std::pair<Boundary, Boundary>>& periods) {
        // The start balance counts as paid in on the start day.
        std::vector<std::vector<qint64>> days(periods.size());
        // days and amounts are sized before the loop, so the outer vectors never reallocate while
        // jobs are made from their elements.
        std::vector<std::vector<Money>> amounts(periods.size());
        std::vector<RateJob> jobs;
        std::vector<std::size_t> solved;
        for (std::size_t p = 0; p < periods.size(); ++p) {
            const auto& [start, end] = periods[p];
            // A boundary whose net overflowed leaves its period without a rate.
            if (!start.net || !end.net) {
                writer.writePeriodRate(start.day, end.day, NoRate);
                continue;
            }
            // Flows run from the start day inclusive to the end day exclusive. For a start on day
            // 100, an end on day 200 and investments on days 100, 150 and 200, the flows are the
            // start net, then 100 and 150; day 200's investment is already taken off the end net.
            const std::size_t from = firstInvestmentFrom(start.day);
            const std::size_t to = firstInvestmentFrom(end.day);
            days[p].push_back(start.day);
            amounts[p].push_back(*start.net);
            days[p].insert(days[p].end(), m_investDays.begin() + from, m_investDays.begin() + to);
            amounts[p].insert(amounts[p].end(), m_investAmounts.begin() + from,
                              m_investAmounts.begin() + to);
            jobs.push_back({end.day, *end.net, days[p], amounts[p]});
            solved.push_back(p);
        }
        const std::vector<RateResult> results = solveAll(jobs, m_log, m_waiting);
        // solved maps each result back to its period, skipping the periods that got NoRate.
        for (std::size_t i = 0; i < results.size(); ++i)
            writer.writePeriodRate(periods[solved[i]].first.day, periods[solved[i]].second.day, results[i].text);
    }

    // The boundaries, with the period rates cleared before the first and
    // after the last, or everywhere without one.
    std::vector<Boundary> boundariesClearedOutside() {
        const std::vector<Boundary> all = boundaries();
        if (all.empty()) {
            // With no boundary, there is no period anywhere, so every row's period rate is
            // cleared.
            for (std::size_t i = 0; i < entries.rows().size(); ++i)
                entries.setPeriodRate(i, std::nullopt);
            return all;
        }
        writer.clearPeriodRates(all.front().day, RateWriter::UpTo);
        writer.clearPeriodRates(all.back().day, RateWriter::After);
        return all;
    }

    // Every pair of neighbouring boundaries, cleared outside them.
    void checkedRates() {
        const std::vector<Boundary> all = boundariesClearedOutside();
        std::vector<std::pair<Boundary, Boundary>> periods;
        // n boundaries give n-1 periods; a single boundary gives none.
        for (std::size_t i = 1; i < all.size(); ++i)
            periods.emplace_back(all[i - 1], all[i]);
        periodRates(periods);
    }

    // After a change on that day: the periods that hold it, or the one it
    // joined or split, and the ends cleared, before the first and after the
    // last checked balance. Periods elsewhere are as they were.
    void checkedAround(qint64 day) {
        const std::vector<Boundary> all = boundariesClearedOutside();
        std::optional<Boundary> previous, here, next;
        // all comes in day order, so previous ends as the last boundary before the day and next as
        // the first one after it.
        for (const Boundary& b : all) {
            if (b.day < day)
                previous = b;
            else if (b.day == day)
                here = b;
            else if (!next)
                next = b;
        }
        std::vector<std::pair<Boundary, Boundary>> periods;
        // With boundaries on days 10, 20 and 30, checking day 20 recomputes (10,20) and (20,30),
        // while unchecking it recomputes the joined (10,30).
        if (previous && here)
            periods.emplace_back(*previous, *here);
        if (here && next)
            periods.emplace_back(*here, *next);
        if (previous && !here && next)
            periods.emplace_back(*previous, *next);
        periodRates(periods);
    }

    std::vector<Boundary> boundaries() const {
        std::vector<Boundary> result;
        for (std::size_t i = 0; i < entries.rows().size(); ++i)
            if (entries.isBoundary(i)) {
                const RateEntry& e = entries.rows()[i];
                // The net may be nullopt after an overflow; periodRates then writes NoRate for
                // that period.
                result.push_back({e.day, netBalance(e.balance, e.investment)});
            }
        return result;
    }

private:
    std::size_t firstInvestmentFrom(qint64 day) const {
        // The index of the first investment on or after the day, which equals the count of
        // investments before it.
        return std::lower_bound(m_investDays.begin(), m_investDays.end(), day) - m_investDays.begin();
    }

    std::vector<qint64> m_investDays;
    std::vector<Money> m_investAmounts;
    Database& m_db;
    const ErrorLog& m_log;
    const SolverWaiting& m_waiting;
};

namespace {

// The rows in [from, to) that hold a balance, the only ones that get a start rate.
std::vector<std::size_t> balanceRows(const AccountEntries& entries, std::size_t from, std::size_t to) {
    std::vector<std::size_t> rows;
    for (std::size_t i = from; i < to; ++i)
        if (entries.rows()[i].balance)
            rows.push_back(i);
    return rows;
}

} // namespace

AccountRates::AccountRates(Database& db, const ErrorLog& log, SolverWaiting waiting)
    : m_db(db), m_log(log), m_waiting(std::move(waiting)) {}

std::optional<Money> AccountRates::netBalance(std::optional<Money> balance, std::optional<Money> investment) {
    try {
        // Money subtraction that leaves the range throws overflow_error, which becomes nullopt.
        return balance.value_or(Money()) - investment.value_or(Money());
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

void AccountRates::recalcAfterSave(int accountKey, const QDate& date) {
    Account account(m_db, m_log, m_waiting, accountKey);
    const qint64 day = date.toJulianDay();
    AccountEntries& entries = account.entries;
    // find gives a negative row when no entry is left on that day; only the periods around it are
    // redone then.
    if (const int row = entries.find(day); row >= 0) {
        // A saved row without a balance cannot stay checked.
        if (!entries.rows()[std::size_t(row)].balance)
            entries.setCheckMark(std::size_t(row), std::nullopt);
        // The saved entry's investment can change every later balance's rate, so all start rates
        // from that day on are solved again.
        account.startRates(balanceRows(entries, entries.lowerBound(day), entries.rows().size()));
    }
    // This runs even without a row, so a period whose boundary vanished is joined.
    account.checkedAround(day);
    account.save();
}

void AccountRates::recalcAfterCheck(int accountKey, const QDate& date) {
    Account account(m_db, m_log, m_waiting, accountKey);
    account.checkedAround(date.toJulianDay());
    account.save();
}

void AccountRates::recalcRates(int accountKey, const std::optional<QDate>& date, RecalcMode mode) {
    Account account(m_db, m_log, m_waiting, accountKey);
    const AccountEntries& entries = account.entries;
    std::size_t from = 0, to = entries.rows().size();
    if (date) {
        // FromThatDate runs from the date to the last row. OnlyThatDate stops at the first row
        // after the date: for a date on day 500, rows from lowerBound(500) up to lowerBound(501).
        from = entries.lowerBound(date->toJulianDay());
        if (mode != FromThatDate)
            to = entries.lowerBound(date->toJulianDay() + 1);
    }
    account.startRates(balanceRows(entries, from, to));
    account.save();
}

void AccountRates::recalcCheckedRates(int accountKey) {
    Account account(m_db, m_log, m_waiting, accountKey);
    account.checkedRates();
    account.save();
}

void AccountRates::recalcAfterDelete(int accountKey, const std::optional<QDate>& earliestInvestment) {
    Account account(m_db, m_log, m_waiting, accountKey);
    AccountEntries& entries = account.entries;
    // Period rates come first; start rates then follow only when a deleted row held an investment.
    account.checkedRates();
    if (earliestInvestment)
        account.startRates(balanceRows(entries, entries.lowerBound(earliestInvestment->toJulianDay()),
                                       entries.rows().size()));
    account.save();
}

int AccountRates::refreshRates(int accountKey) {
    Account account(m_db, m_log, m_waiting, accountKey);
    AccountEntries& entries = account.entries;
    for (std::size_t i = 0; i < entries.rows().size(); ++i) {
        const RateEntry& e = entries.rows()[i];
        // A row without a balance keeps no rate or check mark at all.
        if (!e.balance) {
            entries.setStartRate(i, std::nullopt);
            entries.setCheckMark(i, std::nullopt);
            entries.setPeriodRate(i, std::nullopt);
        } else if (!entries.marks(i).checkMark) {
            // A balance with no check mark is given 0.0, so every balance row holds a value.
            entries.setCheckMark(i, 0.0);
        }
    }
    account.startRates(balanceRows(entries, 0, entries.rows().size()));
    account.checkedRates();
    // The count of changed entries comes from the single save at the end.
    return account.save();
}

bool AccountRates::noEntryBefore(const QDate& date, int accountKey) {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT < ? AND ACCT_KY = ?"),
                       {sqlDate(date), accountKey})
               .toInt() == 0;
}

bool AccountRates::entryExists(const QDate& date, int accountKey) {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = ? AND ACCT_KY = ?"),
                       {sqlDate(date), accountKey})
               .toInt() != 0;
}
