#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the companion under test: its exit status and what it printed.
struct Result {
    int status;
    QString out;
    QString err;
};

inline Result runCli(const QStringList& arguments, const QByteArray& input = {},
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(CLI_PATH), arguments);
    cli.write(input);
    cli.closeWriteChannel();
    cli.waitForFinished();
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}
