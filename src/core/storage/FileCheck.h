#pragma once

#include "Database.h"

#include <QStringList>

class ErrorLog;

// What a check of a data file found: its integrity, its relations, its
// schema and whether every stored rate is what a recomputation gives.
struct FileCheck {
    QStringList findings; // one line each; none when all is well
    QString report() const;
};

// Reads and recomputes, and writes nothing.
FileCheck checkDataFile(Database& db, const ErrorLog& log);
