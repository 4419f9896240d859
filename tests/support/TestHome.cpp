/*
 * Test home helpers and host-level tools. The constructor fixes the locale and checks the
 * temporary folder. There are file read and write helpers, a permission-bit reader, a guard that
 * drops file-system privileges, and a guard that lowers the file-size limit. Both guards restore
 * the process's state in their destructors, so each must outlive the code it constrains.
 */
#include "TestHome.h"

#include <csignal>

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t Nobody = 65534;
}

TestHome::TestHome() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_dir.isValid());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns -1 when stat fails; otherwise only the permission, setuid, setgid and sticky bits.
int unixMode(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Does nothing unless running as root. The whole tree is first handed to the unprivileged user so
// it stays reachable. Then only the file-system uid and gid change, so file access is checked as
// that user while the process keeps root otherwise.
UnprivilegedFiles::UnprivilegedFiles(const QString& tree) {
    if (geteuid() != 0)
        return;
    QVERIFY(lchown(QFile::encodeName(tree).constData(), Nobody, Nobody) == 0);
    QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY(lchown(QFile::encodeName(it.next()).constData(), Nobody, Nobody) == 0);
    setfsuid(Nobody);
    setfsgid(Nobody);
    // setfsuid with an invalid id changes nothing and returns the current file-system uid, which
    // confirms the switch took.
    m_switched = setfsuid(uid_t(-1)) == Nobody;
    QVERIFY2(m_switched, "could not drop file-system privileges");
}

UnprivilegedFiles::~UnprivilegedFiles() {
    // Restored only when the switch succeeded, so a non-root run never calls setfsuid.
    if (m_switched) {
        setfsuid(0);
        setfsgid(0);
    }
}

FileSizeLimit::FileSizeLimit(long long bytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. The previous limits are kept and restored in the destructor.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit small = m_previous;
    small.rlim_cur = rlim_t(bytes);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
}

FileSizeLimit::~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
