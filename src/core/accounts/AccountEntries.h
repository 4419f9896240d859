#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <functional>
#include <optional>
#include <unordered_map>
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
    RateMarks stored; // as in the file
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

    // The marks as computed: those stored, unless changed since.
    const RateMarks& marks(std::size_t row) const;
    // A checked balance: the end of one period and the start of the next.
    bool isBoundary(std::size_t row) const { return marks(row).checkMark == -1.0; }
    void setStartRate(std::size_t row, const std::optional<QString>& startRate);
    void setPeriodRate(std::size_t row, const std::optional<QString>& periodRate);
    void setCheckMark(std::size_t row, std::optional<double> checkMark);

    // Writes the rows whose marks differ from the file, all of them or, on a
    // failure, none; returns how many.
    int save();
    // The entries from that day on read again, as the file holds them now;
    // changes not saved are dropped.
    void rereadFrom(qint64 day);

private:
    // Appends the rows from that day on, or all.
    void readFrom(std::optional<qint64> day);
    void change(std::size_t row, const std::function<void(RateMarks&)>& edit);

    Database& m_db;
    int m_accountKey;
    std::vector<RateEntry> m_rows;
    // Only the rows whose computed marks differ from the file: an account of
    // half a million entries holds one set of marks per entry, not two.
    std::unordered_map<std::size_t, RateMarks> m_changed;
};
