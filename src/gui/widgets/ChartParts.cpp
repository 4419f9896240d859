/*
 * Builders and helpers shared by the program's charts. newChart and newValueAxis give charts with
 * the locale's number format. followPalette recolours a chart, with its axes and series, after the
 * palette. chartX and dayOfChartX map Julian day numbers to an axis in milliseconds and back.
 * toggleFromLegend makes one legend entry stand for a group of series.
 */
#include "ChartParts.h"

#include "ThemeColours.h"

#include <cmath>

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QDate>
#include <QDateTime>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPalette>
#include <QValueAxis>

QChart* newChart() {
    auto* chart = new QChart;
    // The default QLocale, so axis numbers get the user's separators.
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

void followPalette(QChart* chart, const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    QColor grid = text;
    // The grid is the text colour at about a fifth of full opacity, faint on light and dark themes
    // alike.
    grid.setAlpha(50);
    chart->setBackgroundBrush(palette.color(QPalette::Base));
    chart->setTitleBrush(text);
    chart->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(palette.color(QPalette::Mid));
        axis->setGridLineColor(grid);
        axis->setMinorGridLineColor(grid);
    }
    // Only the pen's colour changes; its width and style stay as the series set them.
    const auto recolour = [&palette](QPen pen) {
        pen.setColor(ThemeColours::onChart(pen.color(), palette));
        return pen;
    };
    for (QAbstractSeries* series : chart->series()) {
        if (auto* line = qobject_cast<QXYSeries*>(series)) {
            line->setPen(recolour(line->pen()));
        } else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            area->setBrush(ThemeColours::onChart(area->brush().color(), palette));
        } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                set->setColor(ThemeColours::onChart(set->color(), palette));
                set->setLabelColor(text);
            }
        }
    }
}

QValueAxis* newValueAxis(const QString& title, const QString& labelFormat) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(labelFormat);
    return axis;
}

namespace {

constexpr qint64 MsADay = 24 * 60 * 60 * 1000;
constexpr qint64 UnixEpochDay = 2440588; // 1970-01-01

// Local noon of today's offset from UTC: the date axis labels in local time,
// and noon stays on its date through any daylight-saving shift. Plain
// arithmetic, as a time zone lookup a point would cost more than the drawing.
qint64 localNoon() {
    // Static: computed once, on the first call, from the offset in force at that moment, so every
    // point of the run uses the same noon.
    static const qint64 noon = MsADay / 2 - qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    return noon;
}

} // namespace

// Julian day to milliseconds since 1970 at local noon. Example, at UTC+2: noon = 43,200,000 −
// 7,200,000 = 36,000,000 ms, so day 2440589 (1970-01-02) gives 86,400,000 + 36,000,000 =
// 122,400,000.
qreal chartX(qint64 day) { return qreal((day - UnixEpochDay) * MsADay + localNoon()); }

// Inverse of chartX, rounded to the nearest day: any x within half a day of a day's noon gives
// that day. For example, chartX(d) plus 0.4 of a day gives d.
qint64 dayOfChartX(qreal x) { return UnixEpochDay + qint64(std::floor((x - qreal(localNoon())) / MsADay + 0.5)); }

namespace {

void hideFollowers(QChart* chart, const QList<QAbstractSeries*>& group) {
    // The markers of every series after the first are hidden; the first series carries the entry.
    for (qsizetype i = 1; i < group.size(); ++i)
        for (QLegendMarker* marker : chart->legend()->markers(group[i]))
            marker->setVisible(false);
}

} // namespace

void toggleFromLegend(QChart* chart, const QList<QAbstractSeries*>& group) {
    // An empty group has no entry to carry.
    if (group.isEmpty())
        return;
    hideFollowers(chart, group);
    for (QLegendMarker* marker : chart->legend()->markers(group.first()))
        QObject::connect(marker, &QLegendMarker::clicked, marker, [chart, marker, group] {
            // The first series' visibility decides for the whole group, so a group that is out of
            // step is brought back in line on the next click.
            const bool show = !group.first()->isVisible();
            for (QAbstractSeries* series : group)
                series->setVisible(show);
            // A series shown or hidden shows or hides its marker too; the
            // entry stays to be clicked again.
            hideFollowers(chart, group);
            marker->setVisible(true);
            QFont font = marker->font();
            font.setStrikeOut(!show);
            marker->setFont(font);
        });
}
