#pragma once

#include <QString>

class QWidget;

// The main window's size, place and maximised state, kept in the settings
// file in the home between runs.
class WindowPlacement {
public:
    explicit WindowPlacement(const QString& settingsFile);

    void restore(QWidget& window) const;
    void save(const QWidget& window) const;

private:
    QString m_settingsFile;
};
