#pragma once

#include "ImportPreviewModel.h"
#include "core/exchange/EntryImport.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ImportDialog;
}
struct AppContext;

// Reads a CSV file into an account: shows the first lines as read and the
// guessed columns and forms, lets the user turn every guess, and lists what
// each line would do before anything is written.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(AppContext& context, int accountKey, const QString& path, QWidget* parent = nullptr);
    ~ImportDialog() override;

    const ImportPlan& plan() const { return m_plan; }
    // The user cancelled reading the file: nothing is shown, nothing written.
    bool readingCancelled() const { return m_readingCancelled; }
    // How many entries the import wrote.
    int written() const { return m_written; }
    // Writes the plan after the user confirmed it; closes on success.
    void importEntries();

private:
    // Reads the file again, with the separator given or guessed; false when
    // the user cancelled.
    bool readTable(std::optional<QChar> separator);
    // The settings guessed from the file, asking for the date form where the
    // file leaves it open.
    std::optional<ImportSettings> guessedSettings();
    // Runs long work under a progress dialog with Cancel that shows after
    // half a second; false when the user cancelled.
    bool underProgress(const QString& label, const std::function<void(const ReadProgress&)>& work);
    // One pass of reading the file; when the user cancels it, the dialog closes.
    bool reading(const std::function<void(const ReadProgress&)>& pass);
    void showFirstLines();
    void showSettings(const ImportSettings& settings);
    // Where every date reads two ways, the user says which.
    ImportSettings askedDateForm(ImportSettings settings);
    ImportSettings settingsShown() const;
    // The account's profiles in the box, the one named selected ("" for none).
    void listProfiles(const QString& selected);
    // Reads the file as the profile says, or as guessed for "".
    void applyProfile(const QString& name);
    void saveProfile();
    void renameProfile();
    void deleteProfile();
    // Reads the file as the settings shown say, then shows the plan.
    void preview();
    void showPlan();

    std::unique_ptr<Ui::ImportDialog> m_ui;
    AppContext& m_context;
    int m_accountKey;
    QString m_path;
    CsvTable m_table;
    ImportPlan m_plan;
    ImportPreviewModel m_preview;
    bool m_filling = false;
    bool m_readingCancelled = false;
    int m_written = 0;
};
