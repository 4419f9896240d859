/*
 * Saves and restores a window's geometry under one key of an INI settings file, read and written
 * afresh on each call.
 */
#include "WindowPlacement.h"

#include <QSettings>
#include <QWidget>

namespace {

const QString geometryKey = QStringLiteral("geometry");

} // namespace

WindowPlacement::WindowPlacement(const QString& settingsFile) : m_settingsFile(settingsFile) {}

void WindowPlacement::restore(QWidget& window) const {
    // Nothing stored yet gives an empty array, which restoreGeometry rejects, and the window keeps
    // its size.
    window.restoreGeometry(QSettings(m_settingsFile, QSettings::IniFormat).value(geometryKey).toByteArray());
}

void WindowPlacement::save(const QWidget& window) const {
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    // Unmoved, the file is not rewritten.
    if (const QByteArray geometry = window.saveGeometry(); settings.value(geometryKey).toByteArray() != geometry)
        settings.setValue(geometryKey, geometry);
}
