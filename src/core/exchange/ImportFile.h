#pragma once

#include "CsvTable.h"

// The file to import as a table: an OFX or QFX statement, else CSV with the
// separator given or guessed.
CsvTable readImportFile(const QString& path, std::optional<QChar> separator = std::nullopt,
                        const ReadProgress& progress = {});
