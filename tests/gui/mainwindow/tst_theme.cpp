/*
 * Checks that, under a dark desktop palette, the account screen stays readable: the labels of an
 * entry being typed, a projection's year rows, and the chart's legend, axis labels and lines. The
 * palette is set for the whole application once, before any widget exists. The single test then
 * starts the program on a fresh test home and walks the entry form, the projection tab and the
 * chart tab in that order. Each check compares the measured contrast ratio with one of the two
 * thresholds below, using `>=`.
 */
#include "ProgramRun.h"
#include "gui/account/AccountScreen.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/ThemeColours.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QXYSeries>

namespace {

// A dark theme as a desktop hands it over: light text on near black.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(45, 45, 45));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Mid, QColor(90, 90, 90));
    return dark;
}

constexpr double ReadableText = 4.5; // WCAG AA for text
constexpr double VisibleLine = 3.0;  // WCAG AA for graphics

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    // Set before the test builds any screen, so every widget created later starts from this
    // palette rather than from the one the platform supplies.
    void initTestCase() { QApplication::setPalette(darkPalette()); }
    void darkPaletteReads();
};

void TestTheme::darkPaletteReads() {
    TestHome home;
    ProgramRun run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    AccountScreen& screen = *run.mdi().accountScreen();
    const auto find = [&screen](const char* name) { return screen.findChild<QWidget*>(QLatin1String(name)); };

    // The labels of an entry being typed.
    QTest::mouseClick(static_cast<QPushButton*>(find("addButton")), Qt::LeftButton);
    // The palette is read per widget, so a widget that overrides its own colours is measured by
    // what it paints, not by the application palette.
    for (const char* label : {"dateLabel", "entryGroup"}) {
        const QPalette& p = find(label)->palette();
        QVERIFY2(ThemeColours::contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= ReadableText, label);
    }

    // A projection's year rows; the entry typed is dropped.
    run.dialogs.answers << Dialogs::Answer::No;
    // The queued No is taken by the question raised when the typed entry is left; with an empty
    // queue, ScriptedDialogs fails the test as an unscripted question.
    screen.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(AccountScreen::Projection);
    static_cast<QLineEdit*>(find("yearsEdit"))->setText(QStringLiteral("2"));
    QTest::mouseClick(static_cast<QPushButton*>(find("makeProjectionButton")), Qt::LeftButton);
    const QAbstractItemModel* rows = static_cast<QTreeView*>(find("projectionGrid"))->model();
    // Checking the label first pins that the row picked is a year row, so the colours measured
    // below are the ones that row uses.
    const QModelIndex yearRow = rows->index(1, 0);
    QCOMPARE(yearRow.data().toString(), QStringLiteral("Year 1"));
    // When the model sets no foreground, the view paints with the palette's Text colour, so that
    // colour is measured instead and the check matches what is drawn.
    const QColor text = yearRow.data(Qt::ForegroundRole).isValid() ? yearRow.data(Qt::ForegroundRole).value<QBrush>().color()
                                                                    : QApplication::palette().color(QPalette::Text);
    QVERIFY(ThemeColours::contrast(text, yearRow.data(Qt::BackgroundRole).value<QBrush>().color()) >= ReadableText);

    // The account's chart: its text and lines against its background.
    screen.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(AccountScreen::Chart);
    const QChart* chart = screen.findChild<ChartView*>(QStringLiteral("growthChart"))->chart();
    const QColor background = chart->backgroundBrush().color();
    // The chart background must itself count as dark; wrapping the single colour in a palette lets
    // ThemeColours::isDark judge it.
    QVERIFY(ThemeColours::isDark(QPalette(background)));
    QVERIFY(ThemeColours::contrast(chart->legend()->labelColor(), background) >= ReadableText);
    for (const QAbstractAxis* axis : chart->axes())
        QVERIFY2(ThemeColours::contrast(axis->labelsColor(), background) >= ReadableText, qPrintable(axis->titleText()));
    // Only XY series carry a pen colour; other series are skipped. Lines are held to the lower
    // graphics ratio of 3, not the text ratio of 4.5.
    for (QAbstractSeries* series : chart->series())
        if (auto* line = qobject_cast<QXYSeries*>(series))
            QVERIFY2(ThemeColours::contrast(line->pen().color(), background) >= VisibleLine, qPrintable(line->name()));
}

// QTEST_MAIN builds a full QApplication, which the widgets and the palette call in initTestCase
// need.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
