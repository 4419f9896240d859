#include "Console.h"

#include <QFile>

#include <cstdio>

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

int complain(const QString& message) {
    QTextStream(stderr) << "tamarindledger-cli: " << message << Qt::endl;
    return BadUsage;
}

int refuse(const QString& message) {
    complain(message);
    return Refused;
}

std::optional<HomePaths> homeWithDataFile(const QCommandLineParser& parser, const QCommandLineOption& home,
                                          const char* command) {
    if (!parser.isSet(home)) {
        complain(QStringLiteral("%1 needs --home DIR").arg(QLatin1String(command)));
        return std::nullopt;
    }
    const HomePaths paths(parser.value(home));
    if (!QFile::exists(paths.dataFile())) {
        complain(QStringLiteral("there is no data file %1").arg(paths.dataFile()));
        return std::nullopt;
    }
    return paths;
}

namespace {

bool outputWritten() {
    out().flush();
    return out().status() == QTextStream::Ok && std::fflush(stdout) == 0;
}

} // namespace

int written(int status) {
    if (outputWritten())
        return status;
    QTextStream(stderr) << "tamarindledger-cli: the output could not be written" << Qt::endl;
    return Refused;
}

int summarised(int status) {
    if (!outputWritten())
        QTextStream(stderr) << "tamarindledger-cli: the summary could not be written; what it tells is done"
                            << Qt::endl;
    return status;
}
