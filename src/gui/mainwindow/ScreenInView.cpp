/*
 * Answers questions about the screens currently shown in the main window: which one is the account
 * screen, which help topic applies and which grid a report should use. It works from a list of
 * those screens plus the shared context. helpTopic and reportTarget walk every screen and keep the
 * answer of the last one that gives one, so with several screens the one created later wins. For
 * account and details screens, the context's detailsActive flag decides between the details and
 * the account screen's current tab. reportGrid then finds the grid widget whose object name the
 * chosen target carries.
 */
#include "ScreenInView.h"

#include "core/accounts/AccountRegistry.h"
#include "core/program/AppContext.h"
#include "gui/account/AccountScreen.h"
#include "gui/currency/ConsolidatedScreen.h"
#include "gui/currency/CurrencyScreen.h"
#include "gui/details/AccountDetailsWindow.h"

#include <QAbstractItemView>

ScreenInView::ScreenInView(const QList<QWidget*>& screens, const AppContext& context)
    : m_screens(screens), m_context(context) {}

// Returns the first account screen in the list, or null.
AccountScreen* ScreenInView::accountScreen() const {
    for (QWidget* screen : m_screens)
        if (auto* account = qobject_cast<AccountScreen*>(screen))
            return account;
    return nullptr;
}

// The result is empty when no screen is listed. With detailsActive set, the details topic is
// chosen even when no account screen is listed. A tab other than the three tested leaves the topic
// unchanged, and a widget of any other kind gives the introduction.
QString ScreenInView::helpTopic() const {
    QString topic;
    for (QWidget* screen : m_screens) {
        if (qobject_cast<AccountScreen*>(screen) || qobject_cast<AccountDetailsWindow*>(screen)) {
            const AccountScreen* account = accountScreen();
            if (m_context.detailsActive)
                topic = QStringLiteral("getting_started.htm#accountdetail");
            else if (!account)
                continue;
            else if (account->currentTab() == AccountScreen::Entries)
                topic = QStringLiteral("getting_started.htm#accountscreen");
            else if (account->currentTab() == AccountScreen::Rates)
                topic = QStringLiteral("getting_started.htm#tab2");
            else if (account->currentTab() == AccountScreen::Projection)
                topic = QStringLiteral("getting_started.htm#tab3");
        } else if (qobject_cast<ConsolidatedScreen*>(screen)) {
            topic = QStringLiteral("getting_started.htm#consolidatedscreen");
        } else if (qobject_cast<CurrencyScreen*>(screen)) {
            topic = QStringLiteral("getting_started.htm#currencyscreen");
        } else {
            topic = QStringLiteral("Introduction.htm");
        }
    }
    return topic;
}

std::optional<ScreenInView::ReportTarget> ScreenInView::reportTarget() const {
    std::optional<ReportTarget> target;
    for (QWidget* screen : m_screens) {
        if (qobject_cast<AccountScreen*>(screen) || qobject_cast<AccountDetailsWindow*>(screen)) {
            const AccountScreen* account = accountScreen();
            // The name is looked up for every account or details screen, even when the target is
            // then skipped, which dereferences m_context.database: the data file must be open.
            const QString name = AccountRegistry(*m_context.database, m_context.dialogs)
                                     .nameOf(m_context.currentAccountKey);
            const QString title = QStringLiteral("Account: ") + name;
            // The details target uses the details grid and title. Projection gets a fixed title
            // but keeps the account name and its view name, which build the proposed file name.
            if (m_context.detailsActive)
                target = ReportTarget{QStringLiteral("itemGrid"), QStringLiteral("Account Detail: ") + name, name,
                                      QStringLiteral("Details")};
            else if (!account)
                continue;
            else if (account->currentTab() == AccountScreen::Entries)
                target = ReportTarget{QStringLiteral("entryGrid"), title, name, QStringLiteral("Entries")};
            else if (account->currentTab() == AccountScreen::Rates)
                target = ReportTarget{QStringLiteral("rateGrid"), title, name, QStringLiteral("Rates")};
            else if (account->currentTab() == AccountScreen::Projection)
                target = ReportTarget{QStringLiteral("projectionGrid"), QStringLiteral("Future Projection"), name,
                                      QStringLiteral("Projection")};
        } else if (auto* consolidated = qobject_cast<ConsolidatedScreen*>(screen)) {
            // Consolidated and currency targets carry no account, and their view is the tab title,
            // so the proposed file name follows the tab.
            const QString title = consolidated->currentTab() == ConsolidatedScreen::Balance
                                      ? QStringLiteral("Consolidated Balance")
                                      : QStringLiteral("Consolidated Account Details");
            target = ReportTarget{consolidated->currentTab() == ConsolidatedScreen::Balance ? QStringLiteral("balanceGrid")
                                                                                            : QStringLiteral("detailGrid"),
                                  title, QString(), title};
        } else if (auto* currency = qobject_cast<CurrencyScreen*>(screen)) {
            const QString title = currency->currentTab() == CurrencyScreen::Accounts
                                      ? QStringLiteral("Currency of Accounts")
                                      : QStringLiteral("Currency Conversion Rates");
            target = ReportTarget{currency->currentTab() == CurrencyScreen::Accounts ? QStringLiteral("accountCurrencyGrid")
                                                                                     : QStringLiteral("conversionRateGrid"),
                                  title, QString(), title};
        }
    }
    return target;
}

// Searches the descendants of each screen for a view with the target's object name; the last match
// wins, and the result is null when nothing matches.
const QAbstractItemView* ScreenInView::reportGrid(const ReportTarget& target) const {
    const QAbstractItemView* grid = nullptr;
    for (QWidget* screen : m_screens)
        if (auto* found = screen->findChild<QAbstractItemView*>(target.grid))
            grid = found;
    return grid;
}
