/*
 * Opens paths with the desktop's own programs and picks the folders where save dialogs start.
 */
#include "DesktopOpen.h"

#include "core/program/Dialogs.h"
#include "core/program/Program.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString userFolder(QStandardPaths::StandardLocation kind) {
    const QString folder = QStandardPaths::writableLocation(kind);
    // A location the platform reports but never created, or an empty one, falls back to the home
    // folder.
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void openOrSayWhere(Dialogs& dialogs, const QString& path, const QString& what) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                     QStringLiteral("%1 is %2; no program to show it could be started.")
                         .arg(what, QDir::toNativeSeparators(path))});
}
