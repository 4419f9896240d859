#pragma once

#include <QObject>

// Applies numericKeyVerdict to the keys typed into an amount or percent box,
// or refuses the apostrophe in a comment box, with the beep the user hears.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int Comment = -1;
    // decimals: the digits allowed after the point, or Comment.
    KeyFilter(int decimals, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_decimals;
};

// Installs the filter (and, for amounts, a validator against pasted text).
void filterAmountBox(class QLineEdit* box, int decimals);
void filterCommentBox(class QLineEdit* box);
