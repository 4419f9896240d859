/*
 * Tests the HTML report writer against a hand-built grid. Each test fills a FakeGrid with sizes,
 * hidden rows and columns, merges, data types and cell text, renders it with HtmlReport::html, and
 * compares the page or its cell lines with exact markup. cellLines returns the cell lines in page
 * order, so a row and column map to one list index. Further tests cover the colour, escaping,
 * number and file-name helpers. The last test checks that a failed write to a locked directory
 * leaves the earlier file as it was.
 */
#include "TestHome.h"
#include "core/exchange/HtmlReport.h"
#include "core/program/Program.h"

#include <QTest>

namespace {

// A small grid set up cell by cell.
struct FakeGrid : Grid {
    // Column 0 and row 0 are the fixed ones, since fixedColumns and fixedRows return 1, so the
    // default grid renders 2 data rows of 3 data columns. gridWidth starts large so the summed
    // column widths decide the table width.
    int rows = 3, cols = 4, gridWidth = 100000;
    // Widths are in twips, one per column index, and columnWidth returns 0 for an index past the
    // list.
    QList<int> widths{300, 1500, 1500, 1500};
    QSet<int> hiddenRows, hiddenCols;
    QHash<int, Alignment> alignments;
    QHash<int, DataType> types;
    QHash<QString, int> keys;
    // A cell never set reads back as a default CellInfo, which the page writes as an empty cell.
    QHash<QPair<int, int>, CellInfo> cells;
    // Every cell a merge covers is keyed to the whole range, and any other cell reports a one-cell
    // range of itself.
    QHash<QPair<int, int>, Range> merged;

    int rowCount() const override { return rows; }
    int columnCount() const override { return cols; }
    int fixedRows() const override { return 1; }
    int fixedColumns() const override { return 1; }
    int width() const override { return gridWidth; }
    QString fontName() const override { return QStringLiteral("Tahoma"); }
    int columnWidth(int c) const override { return widths.value(c); }
    bool columnHidden(int c) const override { return hiddenCols.contains(c); }
    Alignment columnAlignment(int c) const override { return alignments.value(c, Alignment::General); }
    DataType columnDataType(int c) const override { return types.value(c, DataType::Other); }
    int columnIndex(const QString& key) const override { return keys.value(key, -1); }
    int rowHeight(int) const override { return 240; }
    bool rowHidden(int r) const override { return hiddenRows.contains(r); }
    Range mergedRange(int r, int c) const override { return merged.value({r, c}, Range{r, c, r, c}); }
    CellInfo cell(int r, int c) const override { return cells.value({r, c}); }
    bool outlineBar() const override { return false; }
    int outlineColumn() const override { return 0; }
    bool isSubtotal(int) const override { return false; }
    int rowOutlineLevel(int) const override { return 0; }

    void set(int r, int c, const QString& text) { cells[{r, c}].text = text; }
};

// Keeps only lines beginning with "<TD", trimmed of their CRLF ends, so each cell's markup
// compares as a plain string without the row tags around it.
QStringList cellLines(const QByteArray& page) {
    QStringList lines;
    for (const QByteArray& line : page.split('\n'))
        if (line.startsWith("<TD"))
            lines << QString::fromUtf8(line.trimmed());
    return lines;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void pageFrame();
    void cells_data();
    void cells();
    void hiddenAndMerged();
    void textRoutines();
    void unwritableFileKeepsTheOld();
};

void TestExport::pageFrame() {
    FakeGrid grid;
    // One row leaves only the header row, so the page's start and end can be matched with no data
    // cells between them.
    grid.rows = 1;
    // The ampersand and angle brackets check escaping in both the TITLE element and the heading,
    // and the date is appended in the title only.
    const QByteArray page = HtmlReport::html(grid, QStringLiteral("Account: Bonds & <Co>"), QStringLiteral("Mar 05, 2004"));
    QVERIFY(page.startsWith("<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=utf-8\">\r\n"
                            "<META NAME=\"Generator\" CONTENT=\"Tamarindledger " + programVersion().toUtf8() + "\">\r\n"
                            "<TITLE>Account: Bonds &amp; &lt;Co&gt;. Created on Mar 05, 2004</TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n"
                            "<FONT FACE=\"MS Sans Serif\" SIZE=4 color=\"#CC3300\"><p>Account: Bonds &amp; &lt;Co&gt;</p>\r\n"
                            "<FONT FACE=\"Tahoma\" SIZE=1>\r\n<TABLE BORDER CELLSPACING=0 CELLPADDING=2 VALIGN=CENTER WIDTH=416>\r\n\r\n"));
    QVERIFY(page.endsWith("</TR>\r\n</TABLE>\r\n\r\n</BODY>\r\n</HTML>\r\n\r\n\r\n"));
    // Narrower than its columns: the grid's own width counts.
    grid.gridWidth = 1500;
    QVERIFY(HtmlReport::html(grid, {}, {}).contains("WIDTH=130>"));
}

void TestExport::cells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("line");
    // Widths 300 + 3 × 1500 twips: 416 pixels, a data column 130 (31 %).
    QTest::newRow("header") << 0 << 1 << "<TD WIDTH=\"31%\" BGCOLOR=#000080><b><font color=\"#FFFFFF\" face=\"Arial\" size=\"2\">Date</FONT></TD>";
    // Numeric text is right-aligned, keeping its thousands separator and minus sign as typed.
    QTest::newRow("numeric right") << 1 << 2 << "<TD WIDTH=\"31%\" ALIGN=RIGHT><font face=\"Arial\" size=\"2\">1,234.50</FONT></TD>";
    QTest::newRow("negative right") << 2 << 2 << "<TD WIDTH=\"31%\" ALIGN=RIGHT><font face=\"Arial\" size=\"2\">-75.00</FONT></TD>";
    // Two dots make the text not numeric, so the cell gets no ALIGN, and the red background, bold
    // and italic come from the cell's own format.
    QTest::newRow("not numeric") << 1 << 3 << "<TD WIDTH=\"31%\" BGCOLOR=\"#FF0000\"><font face=\"Arial\" size=\"2\"><B><I>12.3.4</B></I></FONT></TD>";
    // A leading plus sign does not count as numeric here, so the cell stays unaligned and is only
    // underlined.
    QTest::newRow("plus sign") << 2 << 3 << "<TD WIDTH=\"31%\"><font face=\"Arial\" size=\"2\"><U>+5</U></FONT></TD>";
    QTest::newRow("escaped") << 1 << 1 << "<TD WIDTH=\"31%\"><font face=\"Arial\" size=\"2\">a&lt;b &amp; c</FONT></TD>";
    // An empty cell is written as a non-breaking space, and the expected line shows it
    // right-aligned.
    QTest::newRow("empty") << 2 << 1 << "<TD WIDTH=\"31%\" ALIGN=RIGHT><font face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>";
}

void TestExport::cells() {
    FakeGrid grid;
    grid.set(0, 1, QStringLiteral("Date"));
    grid.set(1, 1, QStringLiteral("a<b & c"));
    grid.set(1, 2, QStringLiteral("1,234.50"));
    grid.set(2, 2, QStringLiteral("-75.00"));
    grid.set(1, 3, QStringLiteral("12.3.4"));
    grid.cells[{1, 3}].backColor = 0x0000FF; // pure red, stored blue-green-red
    grid.cells[{1, 3}].bold = grid.cells[{1, 3}].italic = true;
    grid.set(2, 3, QStringLiteral("+5"));
    grid.cells[{2, 3}].underline = true;
    QFETCH(int, row);
    QFETCH(int, col);
    const QStringList lines = cellLines(HtmlReport::html(grid, {}, {}));
    // Three rows of three data columns give nine cells, and column 0 writes no TD line of its own.
    QCOMPARE(lines.size(), 9);
    // The index is row * 3 + col - 1: the plus-sign case, row 2 and column 3, gives 6 + 3 - 1 = 8,
    // the last line.
    QTEST(lines[row * 3 + col - 1], "line");
}

void TestExport::hiddenAndMerged() {
    FakeGrid grid;
    grid.rows = 4;
    grid.cols = 5;
    // The last column is only 15 twips wide, the sliver the expected lines below describe.
    grid.widths = {300, 1500, 1500, 1500, 15};
    grid.hiddenRows << 2;
    grid.hiddenCols << 3;
    // Both cells of the merge point at the same range, so a lookup from either one yields the span
    // of columns 1 to 2 in row 1.
    grid.merged[{1, 1}] = grid.merged[{1, 2}] = {1, 1, 1, 2};
    // This range runs to row 4, past rowCount, and is still expected to render as ROWSPAN=2.
    grid.merged[{3, 1}] = {3, 1, 4, 1};
    // In the Boolean column, "1" is expected as a centred "Y", and the column's header is centred
    // too.
    grid.types[2] = Grid::DataType::Boolean;
    // Mapping "FLG" to column 1 makes that column show "-1" and its header as a check mark, and
    // "0" as a blank, per the expected lines.
    grid.keys[QStringLiteral("FLG")] = 1;
    grid.set(0, 1, QStringLiteral("Check"));
    grid.set(3, 1, QStringLiteral("-1"));
    grid.set(3, 2, QStringLiteral("1"));
    grid.set(1, 1, QStringLiteral("0"));
    const QByteArray page = HtmlReport::html(grid, {}, {});
    QCOMPARE(page.count("<TR>"), 3); // the hidden row makes none
    const QStringList lines = cellLines(page);
    // Column 3 hidden; column 4 a sliver of 0.3 %; row 1 merges columns 1 and 2.
    QCOMPARE(lines, (QStringList{
        "<TD WIDTH=\"31%\" BGCOLOR=#000080><b><font color=\"#FFFFFF\" face=\"Arial\" size=\"2\">✓</FONT></TD>",
        "<TD WIDTH=\"31%\" BGCOLOR=#000080 ALIGN=CENTER><b><font color=\"#FFFFFF\" face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>",
        "<TD WIDTH=\"%\" BGCOLOR=#000080 ALIGN=RIGHT><b><font color=\"#FFFFFF\" face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>",
        "<TD WIDTH=\"62%\" ALIGN=RIGHT COLSPAN=2><font face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>",
        "<TD WIDTH=\"%\" ALIGN=RIGHT><font face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>",
        "<TD WIDTH=\"31%\" ALIGN=RIGHT ROWSPAN=2><font face=\"Arial\" size=\"2\">✓</FONT></TD>",
        "<TD WIDTH=\"31%\" ALIGN=CENTER><font face=\"Arial\" size=\"2\">Y</FONT></TD>",
        "<TD WIDTH=\"%\" ALIGN=RIGHT><font face=\"Arial\" size=\"2\">&nbsp;</FONT></TD>"}));
}

void TestExport::textRoutines() {
    // Colours are stored blue-green-red, so the bytes are reversed: 0xFFFFC0 becomes #C0FFFF,
    // returned inside its quotes.
    QCOMPARE(HtmlReport::colorToHtml(0x0000FF), QStringLiteral("\"#FF0000\""));
    QCOMPARE(HtmlReport::colorToHtml(0xFFFFC0), QStringLiteral("\"#C0FFFF\""));
    // An existing entity is escaped again, not passed through.
    QCOMPARE(HtmlReport::htmlEscape(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));
    // A blank counts as numeric, while a minus sign between digits does not.
    QVERIFY(HtmlReport::isNumericText(QStringLiteral(" ")));
    QVERIFY(!HtmlReport::isNumericText(QStringLiteral("1-2")));
    // The slash and the tab become underscores, the parts are joined with en dashes, and the date
    // is written in ISO form.
    QCOMPARE(HtmlReport::suggestedFileName(QStringLiteral("Bonds 1/2\tEU"), QStringLiteral("Rates"), QDate(2026, 3, 5)),
             QStringLiteral("Bonds 1_2_EU \u2013 Rates \u2013 2026-03-05.html"));
    // An empty first part is left out together with its dash.
    QCOMPARE(HtmlReport::suggestedFileName({}, QStringLiteral("Consolidated Balance"), QDate(2026, 3, 5)),
             QStringLiteral("Consolidated Balance \u2013 2026-03-05.html"));
}

void TestExport::unwritableFileKeepsTheOld() {
    TestHome home;
    const QString path = home.path() + QStringLiteral("/report.html");
    writeFile(path, "old report");
    FakeGrid grid;
    {
        // The directory becomes read and search only, so no new file can be made in it, while
        // report.html keeps its own permissions.
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
        UnprivilegedFiles asUser(home.path());
        // The write must fail with ExportError, and the check below shows the existing file is
        // left untouched.
        QVERIFY_THROWS_EXCEPTION(ExportError, HtmlReport::write(grid, path, {}, {}));
    }
    QCOMPARE(fileBytes(path), QByteArray("old report"));
    // Once write permission is back, the same call succeeds and replaces the old report.
    QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(HtmlReport::write(grid, path, {}, {}));
    QVERIFY(fileBytes(path).startsWith("<HTML>"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
