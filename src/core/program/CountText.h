#pragma once

#include <QLocale>
#include <QString>

// "1 entry", "1,204 entries": a count with its noun, in the user's locale.
inline QString countText(qint64 count, const QString& one, const QString& many, const QLocale& locale = QLocale()) {
    return QStringLiteral("%1 %2").arg(locale.toString(count), count == 1 ? one : many);
}
