#pragma once

#include <QString>
#include <QStringList>

// The program's directory and the files it keeps there.
class HomePaths {
public:
    explicit HomePaths(const QString& home);

    // --home DIR, else $TAMARINDLEDGER_HOME, else the XDG data location.
    static QString resolve(const QString& homeOption);

    // Creates the home and its database folder, private to the user, and
    // copies in the shipped files it lacks. Returns false when it cannot.
    bool prepare() const;

    QString home() const { return m_home; }
    QString databaseDir() const;
    QString dataFile() const;
    QString sampleFile() const;
    QString tipsFile() const;
    QString errorLog() const;
    QString lockFile() const;
    // The user's memo; made with its first line when missing.
    QString memoFile() const;
    void createMemoIfMissing() const;
    // Window size and place, column widths: how the user left the windows.
    QString windowSettings() const;

    // Why the program will not write a file the user named there: it is in
    // the database folder (the data file, its journal, its copies) or is the
    // lock, in words that follow "cannot write FILE: ". Symbolic links and
    // ".." are followed first. Empty when it may.
    QString refusalToWrite(const QString& path) const;

private:
    QString m_home;
};
