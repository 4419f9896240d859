#pragma once

#include "core/program/EndingSignals.h"
#include "core/program/SingleInstance.h"
#include "core/storage/DbError.h"

#include <memory>
#include <optional>

struct AppContext;
class MainWindow;

// The start-up sequence: one copy per home, the data file opened or made and
// upgraded, the settings applied and the first screen opened.
class Startup {
public:
    explicit Startup(AppContext& context);
    ~Startup();

    // The exit status when the program ends during start-up; nullopt when a
    // window is open and the program runs on.
    std::optional<int> run();
    MainWindow* mainWindow() const { return m_mainWindow.get(); }

private:
    // Each returns the exit status when the program is to end, else nullopt.
    std::optional<int> openDataFile();
    // Asks the login that opens an encrypted data file.
    std::optional<int> unlockDataFile();
    // A plain data file where an encrypted one was: the user chooses before anything is written.
    std::optional<int> answerPlainDataFile();
    void takeDailySnapshot();
    // The data file could not be used: the window closed, the failure told,
    // and for damage the check offered; the exit status.
    int refuseDataFile(const DbError& error);
    // For a file refused as damaged or as not of our schema: the check that
    // says what is wrong, read-only, when the user wants it.
    void offerCheck(const QString& path);
    // The login when one is set, then the main window with the screen the
    // settings name. The exit status when the login was cancelled (0) or
    // failed three times (1).
    std::optional<int> openFirstScreen();
    void scanReminders();
    // Copies of the data file a sync tool left beside it, told once the
    // window is open (after the login, as they show counts).
    void tellConflictedCopies();
    // A signal to end: open dialogs are cancelled; start-up goes no further,
    // and a running window ends without questions once the callers of those
    // dialogs have returned to the main loop.
    void endOnSignal();

    AppContext& m_context;
    SingleInstance m_instance;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<EndingSignals> m_endingSignals;
    bool m_started = false;
    bool m_endRequested = false;
};
