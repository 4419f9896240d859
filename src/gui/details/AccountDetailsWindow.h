#pragma once

#include "core/details/DetailItems.h"

#include <QWidget>

#include <memory>

namespace Ui {
class AccountDetailsWindow;
}
class QCalendarWidget;
class RecurrenceDialog;
class QStandardItemModel;
struct AppContext;

// The account detail screen: the current account's tasks and notes, with
// their reminder dates and task-complete marks.
class AccountDetailsWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, AddNew, Edit };

    AccountDetailsWindow(AppContext& context, const QString& accountCaption, QWidget* parent = nullptr);
    ~AccountDetailsWindow() override;

    Mode mode() const { return m_mode; }
    void saveItem();
    void endEdit();

    // The recurrence dialog's list of dates, and whether it stands in for the date box.
    void setDateList(const QList<QDate>& dates);
    void showDateList(bool shown);
    // The recurrence dialog, its list of dates going to this screen.
    std::unique_ptr<RecurrenceDialog> recurrenceDialog();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void setMode(Mode mode);
    void syncCurrentItem();
    void showItem(bool show);
    void moveTo(int row);
    void add();
    void edit();
    void deleteSelected();
    void toggleCalendar();
    void setDate(const std::optional<QDate>& date);
    void taskToggled(int row, bool done);
    void status(const QString& text);

    std::unique_ptr<Ui::AccountDetailsWindow> m_ui;
    AppContext& m_context;
    DetailItems m_items;
    std::vector<DetailItems::Item> m_list;
    QStandardItemModel* m_model;
    QCalendarWidget* m_calendar;
    Mode m_mode = Mode::Browse;
    QList<QDate> m_dates;
    int m_itemKey = -1;
    QString m_accountName;
    bool m_loading = false;
    QString m_statusText;
    int m_statusRow = -1;
};
