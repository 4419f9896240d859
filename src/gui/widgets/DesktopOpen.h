#pragma once

#include <QStandardPaths>
#include <QString>

class Dialogs;

// Opens the file or folder with the desktop's program for it; when there is
// none, tells the user where it is, so that it can be opened by hand.
void openOrSayWhere(Dialogs& dialogs, const QString& path, const QString& what);

// The user's folder of that kind (documents, pictures) where a save dialog
// starts; their home folder when the desktop made none.
QString userFolder(QStandardPaths::StandardLocation kind);
