#include "core/program/AppContext.h"
#include "core/program/CoreDumps.h"
#include "core/program/Program.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"
#include "gui/widgets/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char* argv[]) {
    keepSecretsOutOfCoreDumps();
    // Every file the program makes is the user's alone.
    umask(077);
    QCoreApplication::setApplicationName(programTitle());
    QCoreApplication::setApplicationVersion(programVersion());

    // Read before any window system is needed, so --help and --version work
    // without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps investment accounts and the rates at which they grew."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("Keep the data in <dir>."),
                                        QStringLiteral("dir"));
    parser.addOption(homeOption);
    // The options every Qt program takes (-style Fusion, -reverse, a session
    // manager's -session ID) are the toolkit's: accepted here, read by it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"style", "stylesheet", "platform", "platformtheme", "session", "display", "qwindowgeometry",
                             "qwindowtitle", "reverse"}) {
        QCommandLineOption toolkitOption(QString::fromLatin1(name));
        if (qstrcmp(name, "reverse") != 0)
            toolkitOption.setValueName(QStringLiteral("value"));
        toolkitOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkitOption);
    }
    if (!parser.parse(arguments)) {
        fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // --help-all would list Qt's own options, which need the window system: ours are all there are.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                   QFileInfo(arguments.first()).fileName())),
              stdout);
        return 0;
    }
    if (parser.isSet(versionOption))
        parser.showVersion();

    QApplication app(argc, argv);
    // Every window and dialog shows it; the desktop entry names it too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.tamarindledger.Tamarindledger.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tamarindledger.Tamarindledger"));
    QtDialogs dialogs;
    AppContext context(HomePaths(HomePaths::resolve(parser.value(homeOption))), dialogs,
                       [] { return QDate::currentDate(); });
    Startup start(context);
    if (const std::optional<int> status = start.run())
        return *status;
    dialogs.setParent(start.mainWindow());
    return QApplication::exec();
}
