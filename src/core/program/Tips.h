#pragma once

#include <QStringList>

#include <optional>

// The tips of the day: one a line of the tips file, every line a tip.
namespace Tips {

// nullopt when there is no such file.
std::optional<QStringList> load(const QString& path);
// The text shown when the file is missing.
QString missingFileText();

} // namespace Tips
