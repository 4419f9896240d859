#pragma once

class QString;
class QWidget;
struct AppContext;

// The Tools menu's care of the data file: the login, a backup, compaction, a
// check and its folder. Each asks its own questions through the context's
// dialogs; a database failure is thrown to the caller.
class MaintenanceCommands {
public:
    MaintenanceCommands(AppContext& context, QWidget* window);

    // The security command's caption while a login is or is not required.
    static QString securityCaption(bool loginRequired);

    enum class LoginChange { None, Added, Removed };
    // Adds a login, or removes it once its password is given again.
    LoginChange security();
    // A new password (and name) for the login, once the current one is given.
    void changePassword();
    // A new recovery key (and file key) for the encrypted data file, once the login is given.
    void newRecoveryKey();
    // True when the data file was copied and the program is to end.
    bool backup();
    // False when the user declined; else compacted or not, the program is to end.
    bool compact();
    // Lists the snapshots kept and restores the one chosen after a question; true when restored.
    bool restoreSnapshot();
    void checkDataFile();
    void openDatabaseDirectory();

private:
    AppContext& m_context;
    QWidget* m_window;
};
