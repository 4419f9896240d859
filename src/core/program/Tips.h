#pragma once

#include <QStringList>

// The tips of the day, shipped with the program: one a line.
namespace Tips {

QStringList all();

} // namespace Tips
