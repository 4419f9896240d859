#include "HomePaths.h"

#include "Program.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr auto PrivateDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A folder the user named keeps its permissions; one we make is private.
bool makePrivateDir(const QString& path) {
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(path) && QFile::setPermissions(path, PrivateDir);
}

const QString SettingsName = QStringLiteral("window.ini");

// Older versions kept the settings in the home. Moved once; a failure leaves
// them where they were and the windows open at their default size.
void moveOldSettings(const QString& home, const QString& settingsFile) {
    const QString old = home + QLatin1Char('/') + SettingsName;
    if (!QFileInfo::exists(old) || QFileInfo::exists(settingsFile))
        return;
    if (!QDir().mkpath(QFileInfo(settingsFile).absolutePath()))
        return;
    if (!QFile::rename(old, settingsFile) && QFile::copy(old, settingsFile))
        QFile::remove(old);
}

// The path a write would land on: links followed, "." and ".." gone, also
// for a file that does not exist yet.
QString realPath(const QString& path) {
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

HomePaths::HomePaths(const QString& home, const QString& configDir)
    : m_home(QDir(home).absolutePath()), m_configDir(configDir) {}

QString HomePaths::standardConfigDir() {
    // Named, not taken from the running program: the companion shares the window's settings.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + programTitle();
}

QString HomePaths::resolve(const QString& homeOption) {
    if (!homeOption.isEmpty())
        return homeOption;
    const QString fromEnvironment = qEnvironmentVariable("TAMARINDLEDGER_HOME");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tamarindledger");
}

bool HomePaths::prepare() const {
    if (!makePrivateDir(m_home) || !makePrivateDir(databaseDir()))
        return false;
    moveOldSettings(m_home, windowSettings());
    return true;
}

QString HomePaths::databaseDir() const { return m_home + QStringLiteral("/database"); }
QString HomePaths::dataFile() const { return databaseDir() + QStringLiteral("/Tamarindledger-1.mdb"); }
QString HomePaths::errorLog() const { return m_home + QStringLiteral("/error.txt"); }
QString HomePaths::lockFile() const { return m_home + QStringLiteral("/tamarindledger.lock"); }
QString HomePaths::memoFile() const { return m_home + QStringLiteral("/memo.txt"); }

void HomePaths::createMemoIfMissing() const {
    if (QFile::exists(memoFile()))
        return;
    QSaveFile memo(memoFile());
    if (openToWriteWhole(memo)) {
        memo.write("This space can be used as memo.\n");
        memo.commit();
    }
}

QString HomePaths::windowSettings() const { return m_configDir + QLatin1Char('/') + SettingsName; }

QString HomePaths::refusalToWrite(const QString& path) const {
    const QString target = realPath(path);
    const QString database = realPath(databaseDir());
    if (target == database || target.startsWith(database + QLatin1Char('/')))
        return QStringLiteral("it is in the folder of the data file, %1, which only the program writes; "
                              "choose a file in another folder")
            .arg(QDir::toNativeSeparators(databaseDir()));
    if (target == realPath(lockFile()))
        return QStringLiteral("it is the lock that keeps a second copy of the program off this home; "
                              "choose another file");
    // A device, a pipe or a socket would take the data somewhere no file of the user's is.
    if (const QFileInfo existing(target); existing.exists() && !existing.isFile())
        return QStringLiteral("it is not a file but a folder, a device, a pipe or a socket; choose a file");
    return QString();
}
