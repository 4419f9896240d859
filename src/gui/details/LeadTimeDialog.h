/*
 * Declares the lead-time dialog: a read-only box that Edit unlocks, a key filter on it, and a Save
 * that stores the value or keeps editing.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class LeadTimeDialog;
}
struct AppContext;

// How many days ahead the start-up reminders come.
class LeadTimeDialog : public QDialog {
    Q_OBJECT
public:
    explicit LeadTimeDialog(AppContext& context, QWidget* parent = nullptr);
    ~LeadTimeDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool on);
    void save();

    std::unique_ptr<Ui::LeadTimeDialog> m_ui;
    AppContext& m_context;
};
