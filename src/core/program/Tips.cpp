/*
 * Reads the tips from a Qt resource, one per line, trimmed and without blank lines; an unreadable
 * resource gives an empty list.
 */
#include "Tips.h"

#include <QFile>
#include <QTextStream>

namespace Tips {

QStringList all() {
    QFile file(QStringLiteral(":/TIPS.TXT"));
    QStringList tips;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return tips;
    QTextStream in(&file);
    while (!in.atEnd())
        if (const QString tip = in.readLine().trimmed(); !tip.isEmpty())
            tips << tip;
    return tips;
}

} // namespace Tips
