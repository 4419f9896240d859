#pragma once

class QLabel;
class QToolButton;

// A sort direction with its label and button, as the currency and
// consolidated screens show it.
class SortDirection {
public:
    SortDirection(QLabel* label, QToolButton* button);
    bool descending() const { return m_descending; }
    void flip();

private:
    void show();

    QLabel* m_label;
    QToolButton* m_button;
    bool m_descending = false;
};
