#pragma once

#include <QObject>

class QLineEdit;

// Refuses the apostrophe in a comment or name box, with the beep the user
// hears. Amount boxes take what is typed as it is typed: the whole text is
// read when it is used, and refused in words when it is no number.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyFilter(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter, and a validator against pasted text.
void filterCommentBox(QLineEdit* box);
