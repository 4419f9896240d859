#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <optional>
#include <vector>

// The columns of an entry that the rate engine writes.
struct RateMarks {
    std::optional<double> checkMark;
    std::optional<QString> startRate;
    std::optional<QString> periodRate;
    bool operator==(const RateMarks&) const = default;
};

// One entry of an account as the rate engine sees it.
struct RateEntry {
    qint64 day = 0; // QDate::toJulianDay
    std::optional<Money> investment;
    std::optional<Money> balance;
    RateMarks marks;  // as computed
    RateMarks stored; // as in the file

    bool isBoundary() const { return marks.checkMark == -1.0; }
};

// An account's entries read once, in date order, changed in memory and
// written back in one go: only the rows whose rates or mark changed.
class AccountEntries {
public:
    AccountEntries(Database& db, int accountKey);

    int accountKey() const { return m_accountKey; }
    const std::vector<RateEntry>& rows() const { return m_rows; }
    // Index of the entry on that day, or -1.
    int find(qint64 day) const;
    // Index of the first entry on or after that day.
    std::size_t lowerBound(qint64 day) const;

    void setStartRate(std::size_t row, const std::optional<QString>& startRate) { m_rows[row].marks.startRate = startRate; }
    void setPeriodRate(std::size_t row, const std::optional<QString>& periodRate) { m_rows[row].marks.periodRate = periodRate; }
    void setCheckMark(std::size_t row, std::optional<double> checkMark) { m_rows[row].marks.checkMark = checkMark; }

    // Writes the rows whose marks differ from the file, all of them or, on a
    // failure, none; returns how many.
    int save();

private:
    Database& m_db;
    int m_accountKey;
    std::vector<RateEntry> m_rows;
};
