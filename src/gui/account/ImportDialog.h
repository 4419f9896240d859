#pragma once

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
    // How many entries the import wrote.
    int written() const { return m_written; }
    // Writes the plan after the user confirmed it; closes on success.
    void importEntries();

private:
    // The file as a table: an OFX or QFX statement, else CSV with the separator given.
    CsvTable readTable(std::optional<QChar> separator) const;
    void readFile();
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
    void preview();

    std::unique_ptr<Ui::ImportDialog> m_ui;
    AppContext& m_context;
    int m_accountKey;
    QByteArray m_bytes;
    QString m_path;
    CsvTable m_table;
    ImportPlan m_plan;
    bool m_filling = false;
    int m_written = 0;
};
