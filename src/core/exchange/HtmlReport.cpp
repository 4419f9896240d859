/*
 * Turns a Grid, as the user sees it, into an HTML page. html builds the whole page in memory, row
 * by row and cell by cell, and write saves those bytes through a QSaveFile. Each cell's tag gets
 * its width as a share of the table's pixel width, its colour, its alignment from the column or
 * its text, and its spans from the grid's merged ranges.
 */
#include "HtmlReport.h"

#include "core/program/Program.h"
#include "core/program/WholeFile.h"

#include <QHash>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace HtmlReport {

namespace {

const QString Q = QStringLiteral("\"");
const QString CRLF = QStringLiteral("\r\n");
const QString CheckMark = QStringLiteral("\u2713");

// An explicit column alignment gives its own attributes. General falls back on the column type:
// Boolean is centred and Date left as the default. Any other type goes right only when the text
// reads as a number.
QString alignment(const Grid& grid, int col, Grid::DataType type, const QString& text) {
    switch (grid.columnAlignment(col)) {
    case Grid::Alignment::LeftTop:
        return QStringLiteral(" VALIGN=TOP");
    case Grid::Alignment::LeftCenter:
        return {};
    case Grid::Alignment::LeftBottom:
        return QStringLiteral(" VALIGN=BOTTOM");
    case Grid::Alignment::CenterTop:
        return QStringLiteral(" ALIGN=CENTER VALIGN=TOP");
    case Grid::Alignment::CenterCenter:
        return QStringLiteral(" ALIGN=CENTER");
    case Grid::Alignment::CenterBottom:
        return QStringLiteral(" ALIGN=CENTER VALIGN=BOTTOM");
    case Grid::Alignment::RightTop:
        return QStringLiteral(" ALIGN=RIGHT VALIGN=TOP");
    case Grid::Alignment::RightCenter:
        return QStringLiteral(" ALIGN=RIGHT");
    case Grid::Alignment::RightBottom:
        return QStringLiteral(" ALIGN=RIGHT VALIGN=BOTTOM");
    case Grid::Alignment::General:
        break;
    }
    switch (type) {
    case Grid::DataType::Boolean:
        return QStringLiteral(" ALIGN=CENTER");
    case Grid::DataType::Date:
        return {};
    case Grid::DataType::Other:
        break;
    }
    return isNumericText(text) ? QStringLiteral(" ALIGN=RIGHT") : QString();
}

// "#%": a whole percentage, halves away from zero, no digit for 0.
QString percent(double fraction) {
    // llround takes halves away from zero: 0.125 gives 12.5, then "13%", while 0.004 gives 0.4,
    // rounded to 0, and just "%".
    const long long whole = std::llround(fraction * 100);
    return whole == 0 ? QStringLiteral("%") : QString::number(whole) + QLatin1Char('%');
}

// 1000 twips give 1000 * 1.3 / 15, about 86.7, cut to 86.
int pixels(long long twips) { return int(double(twips) * 1.3 / TwipsPerPixel); }

} // namespace

QString colorToHtml(std::uint32_t colour) {
    // The top byte is masked off and the outer hex pairs are swapped: 0x00336699 gives "336699"
    // and then "#996633".
    const QString bgr = QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return Q + QLatin1Char('#') + bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2) + Q;
}

QString htmlEscape(const QString& text) {
    QString escaped = text;
    // The ampersand goes first, or the ones added for < and > would be escaped again; an empty
    // text becomes a non-breaking space.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped.isEmpty() ? QStringLiteral("&nbsp;") : escaped;
}

// After trimming, a minus is allowed only first, at most one point, and any number of ASCII digits
// and commas. So "-1,234.5" passes, "1.2.3" and "3-" do not, and a blank text passes since the
// loop never runs.
bool isNumericText(const QString& text) {
    const QString t = text.trimmed();
    int points = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('-') && i == 0)
            continue;
        if (c == QLatin1Char('.') && ++points == 1)
            continue;
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(','))
            return false;
    }
    return true;
}

QByteArray html(const Grid& grid, const QString& title, const QString& dateText) {
    const QString safeTitle = htmlEscape(title);
    QString page = QStringLiteral("<HTML>") + CRLF + QStringLiteral("<HEAD>") + CRLF +
                   QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=utf-8\">") + CRLF +
                   QStringLiteral("<META NAME=\"Generator\" CONTENT=\"%1 %2\">").arg(programTitle(), programVersion()) +
                   CRLF +
                   QStringLiteral("<TITLE>") + safeTitle + QStringLiteral(". Created on ") + htmlEscape(dateText) +
                   QStringLiteral("</TITLE>") + CRLF + QStringLiteral("</HEAD>") + CRLF + QStringLiteral("<BODY>") +
                   CRLF + CRLF + QStringLiteral("<FONT FACE=\"MS Sans Serif\" SIZE=4 color=\"#CC3300\"><p>") +
                   safeTitle + QStringLiteral("</p>") + CRLF;

    // Every column counts, hidden ones included, capped at the grid's own width; each cell's WIDTH
    // is its share of this.
    long long total = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        total += grid.columnWidth(c);
    if (grid.width() < total)
        total = grid.width();
    const int tableWidth = pixels(total);
    page += QStringLiteral("<FONT FACE=") + Q + grid.fontName() + Q + QStringLiteral(" SIZE=1>") + CRLF +
            QStringLiteral("<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER WIDTH=") +
            QString::number(tableWidth) + QStringLiteral(">") + CRLF + CRLF;

    // -1 when the grid has no such column, and column 0 is never written, so the tests below then
    // never match.
    const int flagColumn = grid.columnIndex(QStringLiteral("FLG"));
    const int periodColumn = grid.columnIndex(QStringLiteral("RT_FLG"));
    // Asked once: a view's grid finds a column's type by looking down all its rows.
    std::vector<Grid::DataType> types;
    for (int c = 0; c < grid.columnCount(); ++c)
        types.push_back(grid.columnDataType(c));
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.rowHidden(r) || grid.rowHeight(r) == 0)
            continue;
        page += QStringLiteral("<TR>") + CRLF;
        // Column 0, the row-header column, is skipped, as are hidden and zero-width columns.
        for (int c = 1; c < grid.columnCount(); ++c) {
            if (grid.columnHidden(c) || grid.columnWidth(c) == 0)
                continue;
            const Grid::Range range = grid.mergedRange(r, c);
            // Only the top-left cell of a merge is written. A merge over rows 4 to 5 and columns 2
            // to 4 gives one TD with COLSPAN=3 ROWSPAN=2, and nothing for the other five cells.
            if (range.leftCol < c || range.topRow < r)
                continue;
            QString spans;
            if (range.rightCol > c)
                spans += QStringLiteral(" COLSPAN=") + QString::number(range.rightCol - range.leftCol + 1);
            if (range.bottomRow > r)
                spans += QStringLiteral(" ROWSPAN=") + QString::number(range.bottomRow - range.topRow + 1);
            long long width = 0;
            for (int k = range.leftCol; k <= range.rightCol; ++k)
                width += grid.columnWidth(k);

            const Grid::CellInfo cell = grid.cell(r, c);
            QString text = cell.text;
            // The header row shows a check mark; a data row shows one only when its value reads as
            // -1, and is empty otherwise.
            if (c == flagColumn) {
                bool numeric = false;
                const double value = text.trimmed().toDouble(&numeric);
                text = (r == 0 || (numeric && value == -1)) ? CheckMark : QString();
            } else if (c == periodColumn && r == 0) {
                text = CheckMark + QLatin1Char(' ') + text;
            }
            // In data rows, any non-zero value shows Y; zero, or text that is not a number, shows
            // nothing.
            if (r >= grid.fixedRows() && types[std::size_t(c)] == Grid::DataType::Boolean)
                text = text.trimmed().toDouble() != 0 ? QStringLiteral("Y") : QString();

            const bool fixed = r < grid.fixedRows() || c < grid.fixedColumns();
            QString background;
            // A cell's own non-zero colour wins; otherwise fixed cells get a fixed background and
            // the rest none.
            if (cell.backColor && *cell.backColor != 0)
                background = QStringLiteral(" BGCOLOR=") + colorToHtml(*cell.backColor);
            else if (fixed)
                background = QStringLiteral(" BGCOLOR=#000080");
            QString open, close;
            if (cell.bold) {
                open += QStringLiteral("<B>");
                close += QStringLiteral("</B>");
            }
            if (cell.italic) {
                open += QStringLiteral("<I>");
                close += QStringLiteral("</I>");
            }
            if (cell.underline) {
                open += QStringLiteral("<U>");
                close += QStringLiteral("</U>");
            }
            // Alignment is judged on the grid's text, not on a check mark or Y put in its place.
            page += QStringLiteral("<TD WIDTH=") + Q + percent(double(pixels(width)) / tableWidth) + Q + background +
                    alignment(grid, c, types[std::size_t(c)], cell.text) + spans + QStringLiteral(">") +
                    (fixed ? QStringLiteral("<b><font color=\"#FFFFFF\" face=\"Arial\" size=\"2\">")
                           : QStringLiteral("<font face=\"Arial\" size=\"2\">")) +
                    open + htmlEscape(text) + close + QStringLiteral("</FONT></TD>") + CRLF;
        }
        page += QStringLiteral("</TR>") + CRLF;
    }
    page += QStringLiteral("</TABLE>") + CRLF + CRLF + QStringLiteral("</BODY>") + CRLF + QStringLiteral("</HTML>") +
            CRLF + CRLF + CRLF;
    return page.toUtf8();
}

QString suggestedFileName(const QString& account, const QString& view, const QDate& date) {
    QStringList parts;
    if (!account.isEmpty())
        parts << account;
    parts << view << date.toString(Qt::ISODate);
    QString name = parts.join(QStringLiteral(" \u2013 "));
    // A slash would name a folder; control characters have no place in a name.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name + QStringLiteral(".html");
}

bool write(const Grid& grid, const QString& fileName, const QString& title, const QString& dateText) {
    const QByteArray bytes = html(grid, title, dateText);
    // Written whole under another name and then put in place.
    QSaveFile file(fileName);
    // A short write or a failed commit throws with the file's error number and text.
    if (!openToWriteWhole(file) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(int(file.error()), file.errorString());
    return true;
}

} // namespace HtmlReport
