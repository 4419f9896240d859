#include "Tips.h"

#include <QFile>
#include <QTextStream>

namespace Tips {

std::optional<QStringList> load(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList tips;
    QTextStream in(&file);
    while (!in.atEnd())
        tips << in.readLine();
    return tips;
}

QString missingFileText() {
    return QStringLiteral("That the TIPS.TXT file was not found? \r\n\r\nCreate a text file named TIPS.TXT using "
                          "NotePad with 1 tip per line. Then place it in the same directory as the application. ");
}

} // namespace Tips
