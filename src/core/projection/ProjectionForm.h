#pragma once

#include "BalanceProjection.h"
#include "core/storage/Database.h"

// The projection tab's boxes as texts, and what they become.
struct ProjectionForm {
    QString startBalance;
    QString years;
    QString rate;
    QString compounding;
    QString tax;
    QString interval; // empty: no regular investment
    QString amount;
    int month = 1;    // 1-12
    QString year;

    // Preset from the account's latest balance: the month after it, its
    // balance and rate, ten years; without a balance, from today.
    static ProjectionForm defaults(Database& db, int accountKey, const QDate& today);

    // The box a refusal is about.
    enum class Refused { Nothing, Rate, Years, StartBalance, Tax, Amount, StartYear };
    struct Check {
        Refused refused = Refused::Nothing;
        QString message;
    };
    // Empties what is refused and fills empty boxes with "0", as the screen
    // shows them afterwards.
    Check check();
    // The engine set up from the boxes (after check()); a text that is not a
    // number leaves its input at 0.
    BalanceProjection projection() const;
};
