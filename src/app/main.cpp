/*
 * Sets up the application, reads an optional --home directory, builds the shared context with Qt
 * dialogs and the system date, and runs startup. A status from startup becomes the exit code;
 * otherwise the dialogs are parented to the main window and the event loop runs.
 */
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>

#include <sys/stat.h>

int main(int argc, char* argv[]) {
    // Every file the program makes is the user's alone.
    umask(077);
    QApplication app(argc, argv);
    QApplication::setApplicationName(programTitle());
    QApplication::setApplicationVersion(programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps investment accounts and the rates at which they grew."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("Keep the data in <dir>."),
                                        QStringLiteral("dir"));
    parser.addOption(homeOption);
    parser.process(app);

    QtDialogs dialogs;
    AppContext context(HomePaths(HomePaths::resolve(parser.value(homeOption))), dialogs,
                       [] { return QDate::currentDate(); });
    Startup start(context);
    // A returned status means the program exits without entering the event loop.
    if (const std::optional<int> status = start.run())
        return *status;
    dialogs.setParent(start.mainWindow());
    return QApplication::exec();
}
