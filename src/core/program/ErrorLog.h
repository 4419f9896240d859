#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The rate engine's failures, one line each, in the home's error.txt.
class ErrorLog {
public:
    ErrorLog(QString path, std::function<QDate()> today);

    // Appends "date;routine;line;number;description" and CRLF. A log that
    // cannot be written drops the line: logging never stops the caller.
    void logError(const QString& routine, int line, qint64 number,
                  const QString& description) const;
    // Deletes the log once it is longer than 10,001,000 bytes.
    void trim() const;

private:
    QString m_path;
    std::function<QDate()> m_today;
};
