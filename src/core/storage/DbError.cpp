/*
 * Builds DbError from an engine result code and its message.
 */
#include "DbError.h"

#include <sqlite3.h>

DbError::DbError(int code, const QString& text)
    : std::runtime_error(text.toStdString()), m_code(code), m_text(text) {}

// Compares only the low byte: SQLITE_CONSTRAINT_UNIQUE (2067) & 0xff is 19.
bool DbError::isConstraint() const { return (m_code & 0xff) == SQLITE_CONSTRAINT; }

DbError DbError::damagedFile(const QString& found) {
    return DbError(SQLITE_CORRUPT, QStringLiteral("The file is damaged: ") + found);
}
