/*
 * Tests the error log, which appends lines as date;source;number;code;description ending in CRLF.
 * trim() deletes a log larger than 10,001,000 bytes. A log path that cannot be opened makes both
 * calls do nothing, without throwing.
 */
#include "TestHome.h"
#include "core/program/ErrorLog.h"

#include <QFile>
#include <QTest>

class TestErrorLog : public QObject {
    Q_OBJECT
private slots:
    void linesAppendInOrder();
    void trimThreshold_data();
    void trimThreshold();
    void unwritableLogDropsTheLine();
};

void TestErrorLog::linesAppendInOrder() {
    TestHome home;
    // The second argument supplies today's date. It is fixed here so the first field of each line
    // is known.
    const ErrorLog log(home.paths().errorLog(), [] { return QDate(2004, 3, 5); });
    log.logError(QStringLiteral("MathRoutines.FindRoot"), 0, -2147220991,
                 QStringLiteral("Root cannot be bracketed"));
    log.logError(QStringLiteral("MathRoutines.CalculateRate"), 0, 6, QStringLiteral("Overflow"));
    QCOMPARE(fileBytes(home.paths().errorLog()),
             QByteArray("3/5/2004;MathRoutines.FindRoot;0;-2147220991;Root cannot be bracketed\r\n"
                        "3/5/2004;MathRoutines.CalculateRate;0;6;Overflow\r\n"));
}

void TestErrorLog::trimThreshold_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("small") << qint64(100) << true;
    QTest::newRow("10,001,000 bytes") << qint64(10'001'000) << true;
    // The limit is inclusive: exactly 10,001,000 bytes is kept, and one byte more removes the
    // whole file.
    QTest::newRow("10,001,001 bytes") << qint64(10'001'001) << false;
}

void TestErrorLog::trimThreshold() {
    QFETCH(qint64, size);
    TestHome home;
    const QString path = home.paths().errorLog();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // resize() gives the file its size without writing any content.
    QVERIFY(file.resize(size));
    file.close();
    ErrorLog(path, testToday).trim();
    QTEST(QFile::exists(path), "kept");
}

void TestErrorLog::unwritableLogDropsTheLine() {
    TestHome home;
    // A folder where the log should be: it cannot be opened, and nothing throws.
    QVERIFY(QDir().mkpath(home.paths().errorLog()));
    const ErrorLog log(home.paths().errorLog(), testToday);
    log.logError(QStringLiteral("MathRoutines.RootMetrics"), 0, 11, QStringLiteral("Division by zero"));
    log.trim();
    QVERIFY(QFileInfo(home.paths().errorLog()).isDir());
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
