/*
 * Keeps whether a home's data file is encrypted in two places outside the data file: a mark file
 * in its folder and an entry in the window settings file. expected() believes either one, and
 * remember() brings both in line.
 */
#include "EncryptedHome.h"

#include "Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace EncryptedHome {

namespace {

QString markFile(const HomePaths& paths) { return paths.databaseDir() + QStringLiteral("/.encrypted"); }

// One entry a home in the settings the user's homes share.
QString settingsKey(const HomePaths& paths) {
    // Hashing the absolute data-file path gives each home its own key, 32 hex characters long,
    // without storing the path in the settings.
    const QByteArray home = QFileInfo(paths.dataFile()).absoluteFilePath().toUtf8();
    return QStringLiteral("EncryptedDataFiles/") +
           QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

bool expected(const HomePaths& paths) {
    // Either mark alone is enough, so removing only one of them still leaves a plain file noticed.
    if (QFileInfo::exists(markFile(paths)))
        return true;
    return QSettings(paths.windowSettings(), QSettings::IniFormat).value(settingsKey(paths), false).toBool();
}

void remember(const HomePaths& paths, bool encrypted) {
    const QString mark = markFile(paths);
    if (encrypted && !QFileInfo::exists(mark)) {
        QFile file(mark);
        // Only whether the mark exists is checked; the text is for a person who finds it.
        if (file.open(QIODevice::WriteOnly))
            file.write("The data file of this home is encrypted: a plain one found here is not opened unasked.\n");
        file.close();
        syncFolderOf(mark);
    } else if (!encrypted && QFileInfo::exists(mark)) {
        QFile::remove(mark);
        syncFolderOf(mark);
    }
    QSettings settings(paths.windowSettings(), QSettings::IniFormat);
    if (settings.value(settingsKey(paths), false).toBool() == encrypted)
        return;
    if (encrypted)
        settings.setValue(settingsKey(paths), true);
    else
        settings.remove(settingsKey(paths));
}

QString plainFileFoundText(const HomePaths& paths) {
    return QStringLiteral("The data file %1 was encrypted, but the file there now is not: it may be an older copy, "
                          "or someone who can write the folder may have put it there. Nothing has been written to "
                          "it.")
        .arg(QDir::toNativeSeparators(paths.dataFile()));
}

} // namespace EncryptedHome
