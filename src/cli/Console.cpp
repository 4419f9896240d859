/*
 * Gives the commands their exit statuses, their messages and their checks that output was written.
 * Messages go to standard error behind the program's name, and results go to one shared
 * standard-output stream. written or summarised has to run after the output, so that a failed
 * write changes the status or is told. ProgressLine turns shares of work into percent lines on
 * standard error, rewriting one line in place on a terminal.
 */
#include "Console.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

QTextStream& out() {
    // One stream serves all of standard output, so whatever any call has buffered is flushed
    // together by written.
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

// The password spellings are looked for before parsing, so they get this explanation rather than
// the parser's unknown-option text. Only "-p" standing alone is matched, not "-p" joined to a
// value.
std::optional<int> readOptions(QCommandLineParser& parser, const QStringList& arguments) {
    // Others read a command line (ps, the shell's history): a password never belongs there.
    for (const QString& argument : arguments)
        if (argument == QLatin1String("--password") || argument.startsWith(QLatin1String("--password=")) ||
            argument == QLatin1String("-p"))
            return complain(QStringLiteral("a password is never taken on the command line, where others can read it: "
                                           "use --password-stdin or --password-file FILE, or type it when asked"));
    if (!parser.parse(arguments))
        return complain(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        // Help that cannot be written ends the command Refused, through written.
        return written(Done);
    }
    return std::nullopt;
}

std::optional<HomePaths> homeWithDataFile(const QCommandLineParser& parser, const QCommandLineOption& home, int& failure,
                                          const char* command) {
    if (!parser.isSet(home)) {
        failure = complain(QStringLiteral("%1 needs --home DIR").arg(QLatin1String(command)));
        return std::nullopt;
    }
    const HomePaths paths(parser.value(home));
    if (!QFile::exists(paths.dataFile())) {
        failure = refuse(QStringLiteral("there is no data file %1").arg(paths.dataFile()));
        return std::nullopt;
    }
    return paths;
}

namespace {

bool outputWritten() {
    out().flush();
    // Both the QTextStream and the C stream under it must flush without error; a closed pipe or a
    // full disk shows up here.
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

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

ProgressLine::ProgressLine(bool wanted) : m_wanted(wanted), m_terminal(standardErrorIsTerminal()) {}

ProgressLine::~ProgressLine() { endLine(); }

std::function<void(double done)> ProgressLine::phase(const QString& what) {
    if (!m_wanted)
        return {};
    // The function holds this, so it must not be called once the ProgressLine is gone. When
    // progress is not wanted, an empty function is returned.
    return [this, what](double done) { show(what, done); };
}

void ProgressLine::show(const QString& what, double done) {
    // Shares outside 0 to 1 are clamped, then truncated: 0.426 shows as 42, and 1.3 as 100.
    const int percent = int(std::clamp(done, 0.0, 1.0) * 100);
    // The same phase at the same percent is not printed again, so a caller may report as often as
    // it likes.
    if (what == m_what && percent == m_percent)
        return;
    // A new phase first ends any open line of the old one.
    if (what != m_what)
        endLine();
    m_what = what;
    m_percent = percent;
    QTextStream err(stderr);
    err << (m_terminal ? "\r" : "") << what << ": " << percent << " %";
    // A finished line ends, so that what follows on either stream starts on a line of its own.
    m_lineOpen = m_terminal && percent < 100;
    if (!m_lineOpen)
        err << "\n";
    err.flush();
}

void ProgressLine::endLine() {
    if (m_lineOpen)
        QTextStream(stderr) << "\n";
    m_lineOpen = false;
}
