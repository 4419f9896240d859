#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// The companions under test keep their settings apart from the user's.
inline void keepSettingsApart() {
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}
