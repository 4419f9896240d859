#pragma once

#include <QChartView>

class Dialogs;

// A chart that zooms with the wheel, a dragged rectangle or the + and - keys,
// goes back with Reset Zoom (or 0), and saves as PNG or SVG from its
// context menu.
class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(Dialogs& dialogs, QWidget* parent = nullptr);

    // Takes the chart and drops the one shown before.
    void showChart(QChart* chart);
    // The image type follows the suffix: .svg, else PNG. False when the file
    // could not be written.
    bool saveImage(const QString& path);
    // The title a saved image carries when the chart shows none: the
    // screen's title and the chart's accessible name.
    QString imageTitle() const;
    // A file name the save dialog proposes.
    void setImageName(const QString& name) { m_imageName = name; }

signals:
    // The user asked for the whole chart again.
    void resetRequested();
    // The pointer moved to that place of the chart (its own coordinates), or
    // left it (a place before the chart's origin).
    void pointed(const QPointF& at);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void saveWithDialog();
    void showFocus();

    Dialogs& m_dialogs;
    QString m_imageName = QStringLiteral("chart.png");
};
