#pragma once

#include "Grid.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <stdexcept>

// A report that could not be written: the file's error and its text.
class ExportError : public std::runtime_error {
public:
    ExportError(int number, const QString& text) : std::runtime_error(text.toStdString()), m_number(number), m_text(text) {}
    int number() const { return m_number; }
    QString text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

// Writes a grid, as the user sees it, to an HTML page in UTF-8.
namespace HtmlReport {

inline constexpr int TwipsPerPixel = 15;

// The whole page; throws ExportError when the file cannot be written (an
// existing file is then left as it was).
bool write(const Grid& grid, const QString& fileName, const QString& title, const QString& dateText);
QByteArray html(const Grid& grid, const QString& title, const QString& dateText);
// "<account> – <view> – <date>.html", the account left out when empty, with
// nothing in it that a file name cannot hold.
QString suggestedFileName(const QString& account, const QString& view, const QDate& date);

// "#RRGGBB" between double quotes, from a colour stored as 0x00BBGGRR.
QString colorToHtml(std::uint32_t colour);
QString htmlEscape(const QString& text);
bool isNumericText(const QString& text);

} // namespace HtmlReport
