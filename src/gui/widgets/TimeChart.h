#pragma once

#include "core/charts/ChartLine.h"

#include <QObject>
#include <QPen>

#include <optional>
#include <vector>

class ChartView;
class QAbstractSeries;
class QAreaSeries;
class QCategoryAxis;
class QChart;
class QGraphicsLineItem;
class QLineSeries;

// A chart over time: dates below, marked on calendar boundaries; amounts at
// the left and rates at the right, marked at round values. Whenever the
// dates in view change (a range, a zoom, a scroll) each line is thinned to
// them and the value axes fit every shown line in view. A crosshair follows
// the pointer and tells each shown line's value on its date.
//
// The figures given stay the caller's and must outlive the chart.
class TimeChart : public QObject {
    Q_OBJECT
public:
    enum class Scale { Amount, Rate };

    // Makes a new chart for the view; it is shown by show().
    explicit TimeChart(ChartView* view);

    QChart* chart() const { return m_chart; }
    QCategoryAxis* dateAxis() const { return m_dateAxis; }
    QCategoryAxis* axis(Scale scale) const { return scale == Scale::Amount ? m_amountAxis : m_rateAxis; }

    QLineSeries* addLine(const ChartLine& figures, const QString& name, Scale scale, const QPen& pen);
    // A line broken into runs, shown and hidden as one from its legend entry.
    void addRuns(const std::vector<ChartLine>& runs, const QString& name, Scale scale, const QPen& pen);
    void addBand(const GainBand& band, const QString& name, const QColor& colour);

    // Hands the chart to the view, with no dates in view yet.
    void show();
    // Days the lines run over; nullopt without any.
    std::optional<std::pair<qint64, qint64>> allDays() const;
    void showDays(qint64 fromDay, qint64 toDay);
    std::pair<qint64, qint64> daysShown() const;

private:
    struct Line {
        QLineSeries* series;
        const ChartLine* figures;
        Scale scale;
        QString name; // empty: not in the readout
    };
    struct Band {
        QAreaSeries* series;
        const GainBand* figures;
    };

    // How many marks each axis has room for.
    struct MarksRoom {
        int dates = 0;
        int values = 0;
        bool operator==(const MarksRoom&) const = default;
    };
    MarksRoom marksRoom() const;
    QLineSeries* newSeries(const ChartLine& figures, const QString& name, Scale scale, const QPen& pen);
    void attach(QAbstractSeries* series, Scale scale);
    // Lines thinned to the days in view, value axes fitted to them.
    void follow();
    void fit(Scale scale, qint64 fromDay, qint64 toDay);
    void markDates(qint64 fromDay, qint64 toDay);
    void showReadout(const QPointF& at);

    ChartView* m_view;
    QChart* m_chart;
    QCategoryAxis* m_dateAxis;
    QCategoryAxis* m_amountAxis;
    QCategoryAxis* m_rateAxis;
    std::vector<Line> m_lines;
    std::vector<Band> m_bands;
    QGraphicsLineItem* m_crosshair;
    bool m_following = false;
    MarksRoom m_marksRoom;
};
