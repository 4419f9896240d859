#pragma once

#include <QSaveFile>

// Opens a file to be written whole under another name and put in place by
// commit(). Unbuffered: a buffered QSaveFile whose last flush falls short on
// a full disk commits the cut-off file as if all went well; unbuffered, the
// write itself fails and commit() leaves the old file in place.
inline bool openToWriteWhole(QSaveFile& file) { return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
