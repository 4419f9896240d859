#pragma once

#include "core/accounts/AccountEntries.h"
#include "core/accounts/AccountRowsModel.h"

#include <QWidget>

#include <memory>

namespace Ui {
class RateTab;
}
class QStatusBar;
struct AppContext;

// The rate tab: every entry with both rates; checking a balance here sets
// the periods of the period rates.
class RateTab : public QWidget {
    Q_OBJECT
public:
    RateTab(AppContext& context, QStatusBar* status, QWidget* parent = nullptr);
    ~RateTab() override;

    // The total, the rows in the chosen display and the grid's layout.
    void load();
    AccountRowsModel& model() { return m_model; }
    // Explains the rates of the selected entry in a dialog.
    void explainSelectedRate();
    // Keeps the index in the file, under a name the user gives, and compares
    // accounts with it (the chart tab follows when shown).
    void importIndex(const QString& path);

private:
    void search();
    void setCheckMark(int row, bool checked);
    // The account's returns and its benchmark at the rate typed.
    void showReturns();
    void showBenchmark();
    // The benchmark box: a yearly rate, then the indexes kept.
    void listBenchmarks();
    void chooseBenchmark();
    void keepBenchmark();

    std::unique_ptr<Ui::RateTab> m_ui;
    AppContext& m_context;
    QStatusBar* m_status;
    AccountRowsModel m_model;
    bool m_searchAgain = false;
    QString m_foundText;
    std::vector<RateEntry> m_entries; // as the returns were last computed
};
