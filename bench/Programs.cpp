#include "Programs.h"

#include "BenchSupport.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/AppContext.h"
#include "core/storage/DataFile.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

#include <QFile>

#include <algorithm>

namespace {

// A home whose data file holds the accounts given, opened once by the window
// already (so its day's snapshot is taken), without the tip at start.
void prepareHome(const TestHome& home, int accounts) {
    ScriptedDialogs dialogs;
    home.paths().prepare();
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    for (int a = 1; a <= accounts; ++a)
        store(*db, makeAccount(10000), QStringLiteral("Account %1").arg(a));
    db->exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = 0"));
}

// From nothing to the painted main window: the data file opened, checked,
// the account screen loaded. The process's own start is the same for both homes.
double startMs(const TestHome& home) {
    ScriptedDialogs dialogs;
    AppContext context(home.paths(), dialogs, [] { return QDate::currentDate(); });
    QElapsedTimer timer;
    timer.start();
    Startup start(context);
    if (start.run() || !start.mainWindow())
        return -1;
    start.mainWindow()->grab();
    return msSince(timer);
}

// The syncs of the window's second start and end on the home: the first may
// still write what it finds missing (the window's place).
int syncsOfWindowStart(const TestHome& home) {
    const QString counted = home.path() + QStringLiteral("/syncs.txt");
    for (int start = 0; start < 2; ++start)
        runProgram(QStringLiteral(GUI_PATH), {QStringLiteral("--home"), home.path()}, false,
                   {QStringLiteral("LD_PRELOAD=" FAULTS_PATH), QStringLiteral("TAMARIND_COUNT_SYNCS=") + counted,
                    QStringLiteral("QT_QPA_PLATFORM=offscreen")},
                   3000);
    QFile file(counted);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : -1;
}

} // namespace

int reportWholePrograms() {
    TestHome empty, big;
    prepareHome(empty, 0);
    prepareHome(big, 5);
    // Each started once: the day's snapshot is not what is timed.
    if (startMs(empty) < 0 || startMs(big) < 0)
        return 1;

    const int syncs = syncsOfWindowStart(big);
    report("syncs_at_start", syncs, "syncs");

    // The same listing, whole process, median of 5 runs taken in turn.
    const QString query = QStringLiteral(
        "SELECT A.ACCT_NM, A.CRRNCY_CD, R.BLNCE, R.DT, R.RT, A.NETBLNCE_FLG FROM ACCOUNT AS A "
        "LEFT JOIN Q_LatestAcctBlnce AS L ON L.ACCT_KY = A.ACCT_KY "
        "LEFT JOIN RATE AS R ON R.ACCT_KY = L.ACCT_KY AND R.DT = L.MaxOfDT "
        "WHERE A.ACCT_NM <> '|' ORDER BY A.ACCT_NM_KEY");
    std::vector<double> companion, shell;
    for (int round = 0; round < 5; ++round) {
        companion.push_back(runCompanion({QStringLiteral("accounts"), QStringLiteral("--home"), big.path()}).ms);
        shell.push_back(runProgram(QStringLiteral("/usr/bin/sqlite3"), {big.paths().dataFile(), query}).ms);
    }
    report("accounts_companion_ms", median(companion), "ms");
    report("accounts_sqlite3_ms", median(shell), "ms");
    report("ratio_accounts_to_sqlite3", median(companion) / median(shell), "ratio");

    // Each start is some 20 ms: the median of 11 in turn, as fewer left the ratio to chance.
    std::vector<double> emptyStarts, bigStarts;
    for (int round = 0; round < 11; ++round) {
        emptyStarts.push_back(startMs(empty));
        bigStarts.push_back(startMs(big));
    }
    report("start_empty_ms", median(emptyStarts), "ms");
    report("start_50k_ms", median(bigStarts), "ms");
    report("ratio_start_50k_to_empty", median(bigStarts) / median(emptyStarts), "ratio");
    return syncs >= 0 ? 0 : 1;
}
