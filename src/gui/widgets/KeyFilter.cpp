#include "KeyFilter.h"

#include "core/accounts/EntryBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

KeyFilter::KeyFilter(int decimals, QObject* parent) : QObject(parent), m_decimals(decimals) {}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Navigation, Enter, Escape and shortcuts are not typing.
    if (text.size() != 1 || (!text.at(0).isPrint() && text.at(0) != QChar(8)) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = text.at(0);
    if (m_decimals == Comment) {
        if (c != QLatin1Char('\''))
            return false;
        QApplication::beep();
        return true;
    }
    auto* box = static_cast<QLineEdit*>(watched);
    switch (numericKeyVerdict(c, box->text(), box->cursorPosition(), m_decimals)) {
    case KeyVerdict::Pass:
        return false;
    case KeyVerdict::Beep:
        QApplication::beep();
        return true;
    case KeyVerdict::Swallow:
        return true;
    }
    return false;
}

void filterAmountBox(QLineEdit* box, int decimals) {
    box->installEventFilter(new KeyFilter(decimals, box));
    // Pasted text keeps to the same characters; the number itself is checked when it is used.
    const QLocale locale;
    const QString chars = QRegularExpression::escape(locale.groupSeparator() + locale.decimalPoint() +
                                                     locale.negativeSign() + QStringLiteral("-"));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d%1]*").arg(chars)), box));
}

void filterCommentBox(QLineEdit* box) {
    box->installEventFilter(new KeyFilter(KeyFilter::Comment, box));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), box));
}
