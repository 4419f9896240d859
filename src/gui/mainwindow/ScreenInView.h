#pragma once

#include <QList>
#include <QString>

#include <optional>

class AccountScreen;
class QAbstractItemView;
class QWidget;
struct AppContext;

// What the screens shown are about: the help topic Help opens and the grid
// an HTML report writes. The screen shown last decides.
class ScreenInView {
public:
    struct ReportTarget {
        QString grid; // the grid's object name
        QString title;
        QString account; // empty for screens of all accounts
        QString view;
    };

    ScreenInView(const QList<QWidget*>& screens, const AppContext& context);

    // The account screen among them; none when it is closed.
    AccountScreen* accountScreen() const;
    QString helpTopic() const;
    std::optional<ReportTarget> reportTarget() const;
    // The grid a report of the screens shown writes; none when nothing to write.
    const QAbstractItemView* reportGrid(const ReportTarget& target) const;

private:
    QList<QWidget*> m_screens;
    const AppContext& m_context;
};
