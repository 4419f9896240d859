#pragma once

#include "core/program/HomePaths.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>

#include <functional>
#include <optional>

// Exit statuses: done, a finding or refused input, a mistake in the command.
constexpr int Done = 0;
constexpr int Refused = 1;
constexpr int BadUsage = 2;

QTextStream& out();
// Tells the user on standard error; returns BadUsage.
int complain(const QString& message);
// Tells the user on standard error; returns Refused.
int refuse(const QString& message);

// Reads a command's options. An unknown option or a missing value is a
// mistake in the command (BadUsage); --help prints the help (Done). Either
// way the command ends with the status returned; nullopt lets it go on.
std::optional<int> readOptions(QCommandLineParser& parser, const QStringList& arguments);

// The home the command was given, when it holds a data file; otherwise the
// user is told why, there is none, and `failure` is the exit status: usage
// without --home, refused input for a home without a data file.
std::optional<HomePaths> homeWithDataFile(const QCommandLineParser& parser, const QCommandLineOption& home, int& failure,
                                          const char* command);

// A result that could not be written is a failure, whatever the command did.
int written(int status);
// For commands that change files before they print a summary: the status is
// what was done, and a summary that could not be written is told apart.
int summarised(int status);

// Progress of long work on standard error, as "Reading the file: 42 %": on a
// terminal one line rewritten in place, elsewhere a line per step of a
// percent, and nothing at all unless wanted.
class ProgressLine {
public:
    explicit ProgressLine(bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // What to call with the share done, 0 to 1, of the work named.
    std::function<void(double done)> phase(const QString& what);

private:
    void show(const QString& what, double done);
    void endLine();

    bool m_wanted;
    bool m_terminal;
    QString m_what;
    int m_percent = -1;
    bool m_lineOpen = false; // a terminal line rewritten in place, not ended yet
};
// Wanted when standard error is a terminal.
bool standardErrorIsTerminal();
