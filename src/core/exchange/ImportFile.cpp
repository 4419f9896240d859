/*
 * Reads the file as an OFX statement when its first 4096 bytes look like one, and as CSV
 * otherwise.
 */
#include "ImportFile.h"

#include "OfxStatement.h"

#include <QFile>

CsvTable readImportFile(const QString& path, std::optional<QChar> separator, const ReadProgress& progress) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && !file.isSequential() && OfxStatement::looksLikeOfx(file.peek(4096)))
        return OfxStatement::read(path);
    return CsvTable::open(path, separator, progress);
}
