#pragma once

#include <QString>

// A rename is lasting once the folder that holds the name is on the disk
// too: syncs the folder of a file just renamed. False (errno set) when the
// disk refused.
bool syncFolderOf(const QString& file);

// Puts a file's bytes on the disk; false (errno set) when the disk refused.
bool syncFile(const QString& file);

// The file a save of `path` replaces: the target of a link, so that the
// link stays a link; `path` itself otherwise.
QString writtenPath(const QString& path);

// Writes the bytes to a new file beside `path` (beside a link's target), private to the user, syncs
// it, renames it over `path` and syncs the folder: a kill at any moment
// leaves the old file or the new one, never a part. Throws DbError naming
// the cause; `path` is then as it was, except when only the folder's sync
// failed after the rename: the new file is in place then, but may not
// outlast a power cut, and the save is told as failed all the same.
void replaceFileWhole(const QString& path, const QByteArray& bytes);
// The new file of a replaceFileWhole killed before its rename: `path` holds
// the last finished save, so the part is dropped. Only under the home's lock.
void removeUnfinishedSave(const QString& path);
