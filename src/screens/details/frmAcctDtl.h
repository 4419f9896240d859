#pragma once

#include "DetailItems.h"

#include <QWidget>

#include <memory>

namespace Ui {
class frmAcctDtl;
}
class QCalendarWidget;
class QStandardItemModel;
class frmMDI;
struct AppContext;

// The account detail screen: the current account's tasks and notes, with
// their reminder dates and task-complete marks.
class frmAcctDtl : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, AddNew, Edit };

    frmAcctDtl(AppContext& context, frmMDI& mdi, const QString& accountCaption, QWidget* parent = nullptr);
    ~frmAcctDtl() override;

    Mode mode() const { return m_mode; }
    void SaveItem();
    void EndEdit();

    // The recurrence dialog's list of dates, and whether it stands in for the date box.
    void setDateList(const QList<QDate>& dates);
    void showDateList(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void SetMode(Mode mode);
    void SyncCurrentItem();
    void ShowItem(bool show);
    void moveTo(int row);
    void add();
    void edit();
    void deleteSelected();
    void toggleCalendar();
    void setDate(const std::optional<QDate>& date);
    void taskToggled(int row, bool done);
    void status(const QString& text);

    std::unique_ptr<Ui::frmAcctDtl> m_ui;
    AppContext& m_context;
    frmMDI& m_mdi;
    DetailItems m_items;
    std::vector<DetailItems::Item> m_list;
    QStandardItemModel* m_model;
    QCalendarWidget* m_calendar;
    Mode m_mode = Mode::Browse;
    std::optional<QDate> m_date;
    QList<QDate> m_dates;
    int m_itemKey = -1;
    bool m_loading = false;
};
