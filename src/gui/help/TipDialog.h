#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TipDialog;
}
struct AppContext;

// One tip at a time, picked at random from the tips shipped with the program.
class TipDialog : public QDialog {
    Q_OBJECT
public:
    TipDialog(AppContext& context, bool showAtStartup, QWidget* parent = nullptr);
    ~TipDialog() override;

    QString tipText() const;
    void showRandomTip();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::TipDialog> m_ui;
    AppContext& m_context;
    QStringList m_tips;
    bool m_tipsChanged = false;
};

// The tip of the day: at start-up (mode 1) when the settings ask for it,
// from the menu (mode 2) always.
void showTipOfTheDay(AppContext& context, int startupMode, QWidget* parent);
