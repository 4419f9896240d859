#pragma once

#include <QString>

// The program's title: the caption of its message boxes and main window.
inline QString programTitle() { return QStringLiteral("Tamarindledger"); }
// The version the build was made as (the project's version in CMake).
inline QString programVersion() { return QStringLiteral(TAMARINDLEDGER_VERSION); }
inline QString programLicence() { return QStringLiteral("GNU General Public License, version 3 or later"); }
