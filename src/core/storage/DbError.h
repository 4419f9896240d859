#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the database engine: its result code and message.
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& text);

    int code() const { return m_code; }
    QString text() const { return m_text; }
    // The file's pages are damaged: `found` is the engine's first finding.
    static DbError damagedFile(const QString& found);
    // A row broke a key, relation, required or size rule.
    bool isConstraint() const;

private:
    int m_code;
    QString m_text;
};
