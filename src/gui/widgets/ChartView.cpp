/*
 * A QChartView for the program's charts, with zoom by wheel and keys, keyboard scrolling, a focus
 * frame, and a hover position sent as pointed. Reset is left to the owner through resetRequested.
 * A context menu saves the chart as PNG or SVG. The chart is recoloured by followPalette on each
 * new chart and each palette change.
 */
#include "ChartView.h"

#include "ChartParts.h"
#include "DesktopOpen.h"
#include "core/program/Dialogs.h"
#include "core/program/Program.h"
#include "core/program/WholeFile.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWheelEvent>

namespace {

// Each wheel notch or key press zooms in by 1.25, or out by 1 / 1.25 = 0.8.
constexpr qreal ZoomStep = 1.25;

} // namespace

namespace {

// A screen reader hears a chart as a chart, with the name and summary the
// screen gives it, rather than as an empty filler.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object) {
    // Only a ChartView widget gets the chart role; nullptr lets other factories or the default
    // answer for any other class.
    if (className == QLatin1String("ChartView") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    return nullptr;
}

} // namespace

ChartView::ChartView(Dialogs& dialogs, QWidget* parent) : QChartView(parent), m_dialogs(dialogs) {
    // The factory is installed once per process, by the first view made.
    static const bool installed = [] {
        QAccessible::installFactory(chartAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// The old chart is deleted after setChart hands it back, since the view lets go of the previous
// chart without deleting it.
void ChartView::showChart(QChart* chart) {
    QChart* old = this->chart();
    setChart(chart);
    delete old;
    followPalette(chart, palette());
    showFocus();
}

void ChartView::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette(chart(), palette());
}

// The chart's frame shows the keyboard focus, as a view frame would.
void ChartView::showFocus() {
    chart()->setBackgroundPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : QPen(Qt::NoPen));
}

void ChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    showFocus();
}

void ChartView::focusOutEvent(QFocusEvent* event) {
    QChartView::focusOutEvent(event);
    showFocus();
}

void ChartView::wheelEvent(QWheelEvent* event) {
    // Only the vertical wheel zooms; a horizontal-only scroll goes to the base class.
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return QChartView::wheelEvent(event);
    // One step per event, whatever the size of the delta.
    chart()->zoom(steps > 0 ? ZoomStep : 1 / ZoomStep);
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    // The cursor is mapped from view to scene to chart coordinates, for the owner to turn into
    // values.
    emit pointed(chart()->mapFromScene(mapToScene(event->position().toPoint())));
}

void ChartView::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    // (-1, -1) tells the owner that the pointer has left the chart.
    emit pointed(QPointF(-1, -1));
}

bool ChartView::viewportEvent(QEvent* event) {
    // The scene would hide the tooltip its owner shows: no chart item has one.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QChartView::viewportEvent(event);
}

void ChartView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        chart()->zoom(ZoomStep);
        break;
    case Qt::Key_Minus:
        chart()->zoom(1 / ZoomStep);
        break;
    case Qt::Key_0:
        // The view does not know the chart's full range, so the owner does the reset.
        emit resetRequested();
        break;
    case Qt::Key_Left:
        // Scrolls by a tenth of the plot area's width.
        chart()->scroll(-chart()->plotArea().width() / 10, 0);
        break;
    case Qt::Key_Right:
        chart()->scroll(chart()->plotArea().width() / 10, 0);
        break;
    default:
        return QChartView::keyPressEvent(event);
    }
    event->accept();
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Reset here too just emits resetRequested.
    menu.addAction(QStringLiteral("&Reset Zoom"), this, &ChartView::resetRequested);
    menu.addAction(QStringLiteral("&Save Chart As…"), this, &ChartView::saveWithDialog);
    menu.exec(event->globalPos());
}

void ChartView::saveWithDialog() {
    // Proposes m_imageName in the user's pictures folder; an empty path means the dialog was
    // cancelled.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"),
                                                      QDir(userFolder(QStandardPaths::PicturesLocation)).filePath(m_imageName),
                                                      QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty())
        return;
    if (!saveImage(path))
        m_dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                           QStringLiteral("The chart was not saved as %1: the file could not be written. Choose another "
                                          "folder, or make room on the disk.")
                               .arg(QDir::toNativeSeparators(path))});
}

QString ChartView::imageTitle() const {
    const QWidget* screen = parentWidget();
    // Walks up to the nearest ancestor with a window title.
    while (screen && screen->windowTitle().isEmpty())
        screen = screen->parentWidget();
    // Gives "screen title – chart name", or just the accessible name when no ancestor has a title.
    return screen ? QStringLiteral("%1 \u2013 %2").arg(screen->windowTitle(), accessibleName()) : accessibleName();
}

bool ChartView::saveImage(const QString& path) {
    QSaveFile file(path);
    // QSaveFile writes aside, so an existing file at the path stays as it was until commit.
    if (!openToWriteWhole(file))
        return false;
    // A saved image tells what it shows, the screen's title and the chart's
    // name, above the chart; the chart on screen keeps its own title.
    const QString shownTitle = chart()->title();
    const QString title = shownTitle.isEmpty() ? imageTitle() : shownTitle;
    chart()->setTitle(title);
    // The layout is activated so the title's space is taken before drawing, and again after the
    // title is put back.
    chart()->layout()->activate();
    bool drawn = true;
    // The choice is made by the extension alone: any path not ending in .svg gets PNG data.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size());
        svg.setViewBox(rect());
        svg.setTitle(title);
        QPainter painter(&svg);
        render(&painter);
    } else {
        drawn = grab().save(&file, "PNG");
    }
    chart()->setTitle(shownTitle);
    chart()->layout()->activate();
    // After cancelWriting, a failed PNG leaves no partial file behind.
    if (!drawn) {
        file.cancelWriting();
        return false;
    }
    // The result of the final write to the path.
    return file.commit();
}
