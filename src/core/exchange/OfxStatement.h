#pragma once

#include "CsvTable.h"

#include <QByteArray>
#include <QString>

// Statements in OFX 1.x (SGML), OFX 2.x (XML) and QFX, as banks and brokers
// export them, read through libofx into the table a CSV file gives: a header
// line, then a line a day (the amounts in or out, the transactions' names and
// memos) and the statement's balance on its date. A broker's statement
// follows the securities: their market value is the balance. So the preview,
// the columns and the writing are those of any other import.
namespace OfxStatement {

// Whether the file's first bytes are those of an OFX or QFX statement.
bool looksLikeOfx(const QByteArray& start);
// Reads the statement file; a file libofx cannot read gives a table whose
// only problem says so.
CsvTable read(const QString& path);

} // namespace OfxStatement
