#pragma once

#include "core/rates/RateExplanation.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class RateExplanationDialog;
}

// What a balance's rate was computed from: its start rate and, inside a
// checked period, the period's rate; "Copy" puts the table on the clipboard.
class RateExplanationDialog : public QDialog {
    Q_OBJECT
public:
    RateExplanationDialog(RateExplanation startRate, std::optional<RateExplanation> periodRate, bool periodFirst,
                          QWidget* parent = nullptr);
    ~RateExplanationDialog() override;

    const RateExplanation& shown() const;
    void copyTable();

private:
    void showExplanation();

    std::unique_ptr<Ui::RateExplanationDialog> m_ui;
    RateExplanation m_startRate;
    std::optional<RateExplanation> m_periodRate;
};
