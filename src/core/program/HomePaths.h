#pragma once

#include <QString>
#include <QStringList>

// The program's directory and the files it keeps there, and the folder of
// the user's settings, which stays out of the home.
class HomePaths {
public:
    explicit HomePaths(const QString& home, const QString& configDir = standardConfigDir());

    // The desktop's configuration folder for this program.
    static QString standardConfigDir();

    // --home DIR, else $TAMARINDLEDGER_HOME, else the XDG data location.
    static QString resolve(const QString& homeOption);

    // Creates the home and its database folder, private to the user, and
    // moves the settings an older version kept in the home to the
    // configuration folder. Returns false when it cannot.
    bool prepare() const;

    QString home() const { return m_home; }
    QString databaseDir() const;
    QString dataFile() const;
    QString errorLog() const;
    QString lockFile() const;
    // The user's memo; made with its first line when missing.
    QString memoFile() const;
    void createMemoIfMissing() const;
    // Window size and place, column widths: how the user left the windows.
    QString windowSettings() const;
    QString configDir() const { return m_configDir; }

    // Why the program will not write a file the user named there: it is in
    // the database folder (the data file, its journal, its copies) or is the
    // lock, in words that follow "cannot write FILE: ". Symbolic links and
    // ".." are followed first. Empty when it may.
    QString refusalToWrite(const QString& path) const;

private:
    QString m_home;
    QString m_configDir;
};
