#pragma once

#include "core/storage/Database.h"

#include <QString>

// Loads the example account "A Sample" of a new data file from the shipped
// text file: one entry a line, seven fields each followed by "|":
// check mark | month/day/year | investment | balance | rate | period rate | comment |
class SampleAccount {
public:
    explicit SampleAccount(Database& db);

    // The shipped example by default; tests give their own.
    void setSampleFile(const QString& path);
    // Creates the account, marked as the last one visited, loads its entries
    // and returns its key (-1 when the account could not be made).
    int load();
    // Lines that are short, malformed or break a rule (a second entry on one
    // date) are skipped; the rest load. A missing file loads nothing.
    void loadEntries(int accountKey);

private:
    Database& m_db;
    QString m_path = QStringLiteral(":/Sample/Sample.txt");
};
