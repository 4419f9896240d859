#include "WindowPlacement.h"

#include <QSettings>
#include <QWidget>

namespace {

const QString geometryKey = QStringLiteral("geometry");

} // namespace

WindowPlacement::WindowPlacement(const QString& settingsFile) : m_settingsFile(settingsFile) {}

void WindowPlacement::restore(QWidget& window) const {
    window.restoreGeometry(QSettings(m_settingsFile, QSettings::IniFormat).value(geometryKey).toByteArray());
}

void WindowPlacement::save(const QWidget& window) const {
    QSettings(m_settingsFile, QSettings::IniFormat).setValue(geometryKey, window.saveGeometry());
}
