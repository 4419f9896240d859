#pragma once

#include "core/accounts/AccountRowsModel.h"
#include "core/accounts/EntryEditor.h"

#include <QDate>
#include <QWidget>

#include <memory>

namespace Ui {
class EntryTab;
}
class QCalendarWidget;
class QStatusBar;
struct AppContext;

// The entry tab: the account's entries newest first, one at a time in the
// boxes below, added, edited and deleted with their rates recomputed.
class EntryTab : public QWidget {
    Q_OBJECT
public:
    using Mode = EntryEditor::Mode;

    EntryTab(AppContext& context, QStatusBar* status, QWidget* parent = nullptr);
    ~EntryTab() override;

    // Reads the current account's entries and shows the newest.
    void loadEntries();
    void saveEntry();
    void cancelEntry();
    // An entry being typed is saved, dropped or kept, as the user answers;
    // false when it is kept and what was asked must wait.
    bool settleTyping();
    void focusEntries();
    void refreshRates();
    Mode mode() const { return m_mode; }
    AccountRowsModel& model() { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user asked to recompute every rate.
    void refreshRequested();

private:
    void setMode(Mode mode);
    void syncEntryPosition();
    void showCurrentEntry();
    void moveTo(int row);
    void selectDate(const QDate& date);
    void add();
    void edit();
    void deleteSelected();
    void toggleCalendar();
    void setDate(const QDate& date);
    void status(const QString& text);

    std::unique_ptr<Ui::EntryTab> m_ui;
    AppContext& m_context;
    QStatusBar* m_status;
    QString m_statusText;
    int m_statusRow = -1;
    AccountRowsModel m_model;
    QCalendarWidget* m_calendar;
    Mode m_mode = Mode::Browse;
    QDate m_date;
};
