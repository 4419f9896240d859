/*
 * Writes failures to a text file, opening it to append on each call so nothing stays open between
 * them, and deletes the file when trim finds it past its limit.
 */
#include "ErrorLog.h"

#include "core/money/Dates.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

ErrorLog::ErrorLog(QString path, std::function<QDate()> today)
    : m_path(std::move(path)), m_today(std::move(today)) {}

void ErrorLog::logError(const QString& routine, int line, qint64 number,
                        const QString& description) const {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString text = QStringList{shortDateText(m_today()), routine, QString::number(line),
                                     QString::number(number), description}
                             .join(QLatin1Char(';')) +
                         QStringLiteral("\r\n");
    file.write(text.toUtf8());
}

void ErrorLog::trim() const {
    const QFileInfo info(m_path);
    if (!info.isFile())
        return;
    // Kilobytes less a half, rounded half to even: 10,001,000 bytes stay.
    const double kilobytes = std::nearbyint(double(info.size()) / 1000.0 - 0.5);
    // Example: 10,001,000 bytes gives 10000.5, rounded to even 10000, so the file is kept; one
    // byte more gives 10000.501, rounded to 10001, so it is removed.
    if (kilobytes > 10000)
        QFile::remove(m_path);
}
