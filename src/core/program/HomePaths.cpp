#include "HomePaths.h"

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

bool installShipped(const QString& resource, const QString& target) {
    if (QFileInfo::exists(target))
        return true;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(resource, target))
        return false;
    // Resource copies come out read-only; the user may edit their own copy.
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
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

HomePaths::HomePaths(const QString& home) : m_home(QDir(home).absolutePath()) {}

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
    return makePrivateDir(m_home) && makePrivateDir(databaseDir()) &&
           installShipped(QStringLiteral(":/Sample/Sample.txt"), sampleFile()) &&
           installShipped(QStringLiteral(":/TIPS.TXT"), tipsFile());
}

QString HomePaths::databaseDir() const { return m_home + QStringLiteral("/database"); }
QString HomePaths::dataFile() const { return databaseDir() + QStringLiteral("/Tamarindledger-1.mdb"); }
QString HomePaths::sampleFile() const { return m_home + QStringLiteral("/Sample/Sample.txt"); }
QString HomePaths::tipsFile() const { return m_home + QStringLiteral("/TIPS.TXT"); }
QString HomePaths::errorLog() const { return m_home + QStringLiteral("/error.txt"); }
QString HomePaths::lockFile() const { return m_home + QStringLiteral("/tamarindledger.lock"); }
QString HomePaths::memoFile() const { return m_home + QStringLiteral("/memo.txt"); }

void HomePaths::createMemoIfMissing() const {
    if (QFile::exists(memoFile()))
        return;
    QSaveFile memo(memoFile());
    if (memo.open(QIODevice::WriteOnly | QIODevice::Text)) {
        memo.write("This space can be used as memo.\n");
        memo.commit();
    }
}

QString HomePaths::windowSettings() const { return m_home + QStringLiteral("/window.ini"); }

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
    return QString();
}
