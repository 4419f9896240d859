#pragma once

#include <QString>

// The program's title: the caption of its message boxes and main window.
inline QString ProgramTitle() { return QStringLiteral("Tamarindledger"); }
inline QString ProgramVersion() { return QStringLiteral("2.0"); }
