#pragma once

#include <QString>

// A rename is lasting once the folder that holds the name is on the disk
// too: syncs the folder of a file just renamed.
void syncFolderOf(const QString& file);

// Puts a file's bytes on the disk; false (errno set) when the disk refused.
bool syncFile(const QString& file);
