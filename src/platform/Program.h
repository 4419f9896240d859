#pragma once

#include <QString>

// The program's title: the caption of its message boxes and main window.
inline QString programTitle() { return QStringLiteral("Tamarindledger"); }
inline QString programVersion() { return QStringLiteral("2.0"); }
