/*
 * Imports a delimited file into one account in a fixed chain of steps. readTable fills m_table
 * from the file, and showFirstLines shows its first records and the column choices. A stored
 * profile or guessedSettings picks the settings, showSettings puts them in the boxes, and preview
 * builds m_plan from the boxes and hands it to the preview model. Every pass over the file goes
 * through reading, under a progress dialog with Cancel, and one cancelled pass closes the dialog.
 * m_filling is raised while code fills boxes, so their change signals start no read or preview
 * partway through.
 */
#include "ImportDialog.h"

#include "core/exchange/ImportFile.h"
#include "core/exchange/ImportProfiles.h"
#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "ui_ImportDialog.h"

#include <QDir>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// The raw table shows at most this many of the first records, and fewer when the file has fewer.
constexpr int ShownLines = 8;

// Raw-table cells are selectable and enabled but lack the editable flag, so the file's text can be
// copied but not changed.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// m_path must be set before the closing applyProfile call reads the file, and each box's items are
// added before its signal is connected.
ImportDialog::ImportDialog(AppContext& context, int accountKey, const QString& path, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ImportDialog>()), m_context(context), m_accountKey(accountKey) {
    m_ui->setupUi(this);
    m_ui->fileLabel->setText(QDir::toNativeSeparators(path));
    // The separator's own character is the item data: showFirstLines finds the item by
    // m_table.separator, and the lambda below passes currentData().toChar() to readTable. No read
    // starts while the box is filled from empty, since its signal is connected later.
    m_ui->separatorBox->addItem(QStringLiteral("Comma"), QChar(QLatin1Char(',')));
    m_ui->separatorBox->addItem(QStringLiteral("Semicolon"), QChar(QLatin1Char(';')));
    m_ui->separatorBox->addItem(QStringLiteral("Tab"), QChar(QLatin1Char('\t')));
    // Each date form's int value is stored as item data, so showSettings can pick it by
    // int(s.dateForm) and settingsShown can cast it back.
    for (auto form : {ImportSettings::DateForm::Iso, ImportSettings::DateForm::Locale, ImportSettings::DateForm::DayFirst,
                      ImportSettings::DateForm::MonthFirst})
        m_ui->dateFormBox->addItem(ImportSettings::dateFormName(form), int(form));
    m_ui->decimalBox->addItem(QStringLiteral("Point (1,234.56)"), int(ImportSettings::Decimal::Point));
    m_ui->decimalBox->addItem(QStringLiteral("Comma (1.234,56)"), int(ImportSettings::Decimal::Comma));
    // The object name lets showPlan find this button among the box's buttons and enable it only
    // when the plan would write something.
    QPushButton* import = m_ui->buttons->addButton(QStringLiteral("I&mport"), QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("importButton"));
    // Import runs importEntries rather than accept, so the dialog closes only after the write has
    // succeeded.
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &ImportDialog::importEntries);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_path = path;
    // The model is a member, so it lives as long as the view that shows it.
    m_ui->previewTable->setModel(&m_preview);
    m_ui->previewTable->verticalHeader()->hide();
    m_ui->previewTable->horizontalHeader()->setStretchLastSection(true);
    // A new separator reads the whole file again, refills the first lines and column boxes, and
    // guesses the settings afresh. A cancelled read stops the chain at once. While m_filling is
    // set this is skipped, because showFirstLines sets this box itself to the separator the read
    // found.
    connect(m_ui->separatorBox, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling || !readTable(m_ui->separatorBox->currentData().toChar()))
            return;
        showFirstLines();
        if (const std::optional<ImportSettings> guessed = guessedSettings())
            showSettings(*guessed);
    });
    // Any change of column, date form or decimal form rebuilds the plan from the boxes.
    // showSettings raises m_filling, so setting all of them in a row makes one preview at its end,
    // not eight.
    for (QComboBox* box : {m_ui->dateColumnBox, m_ui->investmentColumnBox, m_ui->withdrawalColumnBox,
                           m_ui->balanceColumnBox, m_ui->commentColumnBox, m_ui->checkColumnBox, m_ui->dateFormBox,
                           m_ui->decimalBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ImportDialog::preview);
    connect(m_ui->headerCheck, &QCheckBox::toggled, this, &ImportDialog::preview);
    // Replace versus skip only changes how the existing plan is shown and counted, so no new plan
    // is built.
    connect(m_ui->replaceOption, &QRadioButton::toggled, this, &ImportDialog::showPlan);
    connect(m_ui->profileBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            applyProfile(m_ui->profileBox->currentData().toString());
    });
    connect(m_ui->saveProfileButton, &QPushButton::clicked, this, &ImportDialog::saveProfile);
    connect(m_ui->renameProfileButton, &QPushButton::clicked, this, &ImportDialog::renameProfile);
    connect(m_ui->deleteProfileButton, &QPushButton::clicked, this, &ImportDialog::deleteProfile);
    // The profile used last for this account reads the file, when there is one.
    listProfiles(QString());
    // Item 0 is always "(as the file reads)", so index 1 is the first profile listed. m_filling
    // stops the box's signal from applying it here, and the next line applies whichever item is
    // current exactly once.
    if (m_ui->profileBox->count() > 1) {
        m_filling = true;
        m_ui->profileBox->setCurrentIndex(1);
        m_filling = false;
    }
    applyProfile(m_ui->profileBox->currentData().toString());
}

// The first item has empty data and stands for reading without a profile. If listing fails, the
// failure is reported and only that item remains.
void ImportDialog::listProfiles(const QString& selected) {
    m_filling = true;
    m_ui->profileBox->clear();
    m_ui->profileBox->addItem(QStringLiteral("(as the file reads)"), QString());
    try {
        for (const ImportProfiles::Profile& p : ImportProfiles::list(*m_context.database, m_accountKey))
            m_ui->profileBox->addItem(p.name, p.name);
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The profiles could not be listed"));
    }
    // A name that is not found gives findData -1, which std::max turns into item 0.
    m_ui->profileBox->setCurrentIndex(std::max(0, m_ui->profileBox->findData(selected)));
    m_ui->renameProfileButton->setEnabled(!selected.isEmpty());
    m_ui->deleteProfileButton->setEnabled(!selected.isEmpty());
    m_filling = false;
}

// An empty name, or a failed or missing lookup, leaves profile empty. The file is then read with
// no separator given and the settings are guessed.
void ImportDialog::applyProfile(const QString& name) {
    m_ui->renameProfileButton->setEnabled(!name.isEmpty());
    m_ui->deleteProfileButton->setEnabled(!name.isEmpty());
    std::optional<ImportProfiles::Profile> profile;
    try {
        if (!name.isEmpty())
            profile = ImportProfiles::find(*m_context.database, m_accountKey, name);
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The profile could not be read"));
    }
    // A cancelled read returns here and leaves the settings boxes as they were.
    if (!readTable(profile ? std::optional(profile->separator) : std::nullopt))
        return;
    showFirstLines();
    if (!profile) {
        if (const std::optional<ImportSettings> guessed = guessedSettings())
            showSettings(*guessed);
        return;
    }
    // showFirstLines has just rewritten the label as path, newline, read summary, so this note
    // follows the summary. The next showFirstLines keeps only the path line, so notes never pile
    // up.
    m_ui->fileLabel->setText(m_ui->fileLabel->text() + QStringLiteral(" Read with the profile \"%1\".").arg(name));
    showSettings(profile->settings);
}

// The current profile's name is proposed. Cancelling or entering a blank name does nothing. The
// shown separator and settings are saved under the trimmed name, cut to 50 characters.
void ImportDialog::saveProfile() {
    const std::optional<QString> name =
        m_context.dialogs.input(QStringLiteral("The name of the profile, for files of this kind:"),
                                QStringLiteral("Save as Profile"), m_ui->profileBox->currentData().toString());
    if (!name || name->trimmed().isEmpty())
        return;
    try {
        ImportProfiles::save(*m_context.database, m_accountKey,
                             {name->trimmed().left(50), m_ui->separatorBox->currentData().toChar(), settingsShown()});
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The profile was not saved"));
        return;
    }
    // The same trimmed, 50-character name is used here, so the profile just saved is the one
    // selected.
    listProfiles(name->trimmed().left(50));
}

// A false result from rename means the new name is taken; that is reported and the box is left as
// it was.
void ImportDialog::renameProfile() {
    const QString from = m_ui->profileBox->currentData().toString();
    const std::optional<QString> to =
        m_context.dialogs.input(QStringLiteral("The new name of the profile:"), QStringLiteral("Rename Profile"), from);
    // Nothing happens when the "(as the file reads)" item is current, or when the input is
    // cancelled or blank.
    if (from.isEmpty() || !to || to->trimmed().isEmpty())
        return;
    try {
        if (!ImportProfiles::rename(*m_context.database, m_accountKey, from, to->trimmed().left(50))) {
            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                       programTitle(), QStringLiteral("A profile of that name exists already.")});
            return;
        }
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The profile was not renamed"));
        return;
    }
    listProfiles(to->trimmed().left(50));
}

// The question defaults to No.
void ImportDialog::deleteProfile() {
    const QString name = m_ui->profileBox->currentData().toString();
    if (name.isEmpty() ||
        m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
                                   QStringLiteral("Delete the profile \"%1\"?").arg(name)}) != Dialogs::Answer::Yes)
        return;
    try {
        ImportProfiles::remove(*m_context.database, m_accountKey, name);
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The profile was not deleted"));
        return;
    }
    // After deleting, item 0 is selected but the file is not read again, because listProfiles
    // raises m_filling while setting the index. The settings shown stay as they are.
    listProfiles(QString());
}

ImportDialog::~ImportDialog() = default;

// The progress dialog is parented to this dialog once it is visible, and to its parent otherwise,
// since the constructor reads the file before the dialog is shown. A Cancel seen inside the
// callback throws ImportCancelled out of the work, which becomes false here. Other exceptions,
// such as DbError, reach the caller.
bool ImportDialog::underProgress(const QString& label, const std::function<void(const ReadProgress&)>& work) {
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 100, isVisible() ? this : parentWidget());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        // Once shown, the dialog keeps the window painting as its value is set.
        work([&progress](double done) {
            // The work reports the fraction done, so 0.37 shows as 37 on the 0 to 100 range.
            progress.setValue(int(done * 100));
            if (progress.wasCanceled())
                throw ImportCancelled();
        });
        return true;
    } catch (const ImportCancelled&) {
        return false;
    }
}

// After one cancelled pass, every later pass returns false without running, and readingCancelled()
// reports it. The dialog is rejected only when visible; a cancel during the constructor's read
// leaves it unshown.
bool ImportDialog::reading(const std::function<void(const ReadProgress&)>& pass) {
    if (m_readingCancelled)
        return false;
    if (underProgress(QStringLiteral("Reading the file…"), pass))
        return true;
    m_readingCancelled = true;
    if (isVisible())
        reject();
    return false;
}

bool ImportDialog::readTable(std::optional<QChar> separator) {
    // m_table is assigned only when the read finishes. A cancel throws out of readImportFile
    // before the assignment, so the previous table stays.
    return reading([&](const ReadProgress& progress) { m_table = readImportFile(m_path, separator, progress); });
}

// Guessing is a pass of its own: cancelling it gives nullopt, and callers then leave the settings
// shown as they are.
std::optional<ImportSettings> ImportDialog::guessedSettings() {
    ImportSettings guessed;
    if (!reading([&](const ReadProgress& progress) { guessed = ImportSettings::guess(m_table, QLocale(), progress); }))
        return std::nullopt;
    return askedDateForm(guessed);
}

// The first lines as read, and the columns to choose from.
void ImportDialog::showFirstLines() {
    // The raised m_filling keeps the separator box's signal from starting another read when it is
    // set below.
    m_filling = true;
    // A separator that is not among the three items gives index -1, which leaves the box with no
    // item selected.
    m_ui->separatorBox->setCurrentIndex(m_ui->separatorBox->findData(m_table.separator));
    // The column count is that of the widest first record, so a ragged line still shows all its
    // fields; shorter records leave cells empty.
    qsizetype columns = 0;
    for (const CsvRecord& r : m_table.firstRecords)
        columns = std::max(columns, r.fields.size());
    QTableWidget* raw = m_ui->rawTable;
    raw->clear();
    raw->setColumnCount(int(columns));
    raw->setRowCount(int(std::min<std::size_t>(ShownLines, m_table.firstRecords.size())));
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QStringLiteral("%1").arg(c + 1);
    raw->setHorizontalHeaderLabels(names);
    QStringList lineNumbers;
    for (int r = 0; r < raw->rowCount(); ++r) {
        const CsvRecord& record = m_table.firstRecords[std::size_t(r)];
        // The row header shows each record's line in the file, not the row index.
        lineNumbers << QString::number(record.line);
        for (int c = 0; c < record.fields.size(); ++c)
            raw->setItem(r, c, cell(record.fields[c]));
    }
    raw->setVerticalHeaderLabels(lineNumbers);
    raw->resizeColumnsToContents();

    // Column choices are labelled with the first record's text cut to 30 characters, such as "3:
    // Amount". value(c) gives an empty label where the first record is shorter than the widest.
    const QStringList first = m_table.firstRecords.empty() ? QStringList() : m_table.firstRecords.front().fields;
    for (QComboBox* box : {m_ui->dateColumnBox, m_ui->investmentColumnBox, m_ui->withdrawalColumnBox,
                           m_ui->balanceColumnBox, m_ui->commentColumnBox, m_ui->checkColumnBox}) {
        box->clear();
        // (none) carries -1, which settingsShown passes on as the column index.
        box->addItem(QStringLiteral("(none)"), -1);
        for (int c = 0; c < columns; ++c)
            box->addItem(QStringLiteral("%1: %2").arg(c + 1).arg(first.value(c).left(30)), c);
    }
    const bool unreadable = m_table.recordCount == 0 && !m_table.problems.empty() && m_table.problems.front().line == 0;
    m_ui->fileLabel->setText(m_ui->fileLabel->text().section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') +
                             (unreadable ? m_table.problems.front().reason
                                         : QStringLiteral("Read as %1, %2 lines.").arg(m_table.encoding).arg(m_table.recordCount)));
    m_filling = false;
}

// Only a guess marked ambiguous asks. Yes, the default, picks DayFirst and No picks MonthFirst.
// For example, 03/04 can read as 3 April or as 4 March.
ImportSettings ImportDialog::askedDateForm(ImportSettings s) {
    if (!s.datesAmbiguous)
        return s;
    const Dialogs::Answer answer = m_context.dialogs.message(
        {Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes, programTitle(),
         QStringLiteral("The dates of this file read two ways:\n%1\n\nDo the days come first?")
             .arg(s.ambiguousDatesShown(m_table))});
    s.dateForm = answer == Dialogs::Answer::Yes ? ImportSettings::DateForm::DayFirst : ImportSettings::DateForm::MonthFirst;
    return s;
}

// A value found in no item selects item 0, which is (none) for the column boxes. m_filling is
// lowered before preview, which would otherwise return at once.
void ImportDialog::showSettings(const ImportSettings& s) {
    m_filling = true;
    auto pick = [](QComboBox* box, int value) { box->setCurrentIndex(std::max(0, box->findData(value))); };
    pick(m_ui->dateColumnBox, s.dateColumn);
    pick(m_ui->investmentColumnBox, s.investmentColumn);
    pick(m_ui->withdrawalColumnBox, s.withdrawalColumn);
    pick(m_ui->balanceColumnBox, s.balanceColumn);
    pick(m_ui->commentColumnBox, s.commentColumn);
    pick(m_ui->checkColumnBox, s.checkColumn);
    pick(m_ui->dateFormBox, int(s.dateForm));
    pick(m_ui->decimalBox, int(s.decimal));
    m_ui->headerCheck->setChecked(s.header);
    m_filling = false;
    preview();
}

// Everything is read back from item data, so a column set to (none) comes out as -1.
ImportSettings ImportDialog::settingsShown() const {
    ImportSettings s;
    s.header = m_ui->headerCheck->isChecked();
    s.dateForm = ImportSettings::DateForm(m_ui->dateFormBox->currentData().toInt());
    s.decimal = ImportSettings::Decimal(m_ui->decimalBox->currentData().toInt());
    s.dateColumn = m_ui->dateColumnBox->currentData().toInt();
    s.investmentColumn = m_ui->investmentColumnBox->currentData().toInt();
    s.withdrawalColumn = m_ui->withdrawalColumnBox->currentData().toInt();
    s.balanceColumn = m_ui->balanceColumnBox->currentData().toInt();
    s.commentColumn = m_ui->commentColumnBox->currentData().toInt();
    s.checkColumn = m_ui->checkColumnBox->currentData().toInt();
    return s;
}

// The plan is built into a local and moved into m_plan only after the pass completes, so a
// cancelled pass keeps the previous plan that the model points to. make is given the database and
// account, so the plan compares lines with the stored entries.
void ImportDialog::preview() {
    if (m_filling)
        return;
    ImportPlan plan;
    if (!reading([&](const ReadProgress& progress) {
            plan = ImportPlan::make(m_table, settingsShown(), *m_context.database, m_accountKey, QLocale(), progress);
        }))
        return;
    m_plan = std::move(plan);
    showPlan();
}

// This is also called alone when Replace is toggled, reusing m_plan as it stands.
void ImportDialog::showPlan() {
    const bool replace = m_ui->replaceOption->isChecked();
    m_preview.show(m_plan, replace ? ExistingEntries::Replace : ExistingEntries::Skip);
    m_ui->previewTable->resizeColumnsToContents();
    m_ui->summaryLabel->setText(m_plan.summary(replace ? ExistingEntries::Replace : ExistingEntries::Skip) +
                                QStringLiteral(" Dates read as %1.")
                                    .arg(ImportSettings::dateFormName(ImportSettings::DateForm(
                                        m_ui->dateFormBox->currentData().toInt()))));
    // Import is enabled only when something would be written. Additions always count, and
    // replacements count only under Replace; under Skip, changed lines alone write nothing.
    const bool anything = !m_plan.additions.empty() || (replace && !m_plan.replacements.empty());
    m_ui->buttons->findChild<QPushButton*>(QStringLiteral("importButton"))->setEnabled(anything);
}

// When any line is unreadable, the user is asked first, with No as the default. One problem reads
// "1 line" and three read "3 lines".
void ImportDialog::importEntries() {
    if (!m_plan.problems.empty() &&
        m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
                                   QStringLiteral("%1 cannot be read and will be left out. Import the other entries?")
                                       .arg(m_plan.problems.size() == 1 ? QStringLiteral("1 line")
                                                                        : QStringLiteral("%1 lines").arg(m_plan.problems.size()))}) !=
            Dialogs::Answer::Yes)
        return;
    const ExistingEntries changed = m_ui->replaceOption->isChecked() ? ExistingEntries::Replace : ExistingEntries::Skip;
    try {
        // The profile read the file: it is the one proposed next time.
        if (const QString profile = m_ui->profileBox->currentData().toString(); !profile.isEmpty())
            if (const auto stored = ImportProfiles::find(*m_context.database, m_accountKey, profile))
                ImportProfiles::save(*m_context.database, m_accountKey, *stored);
        // A DbError from the profile save or from the write reaches the catch below, and the
        // dialog stays open.
        if (!underProgress(QStringLiteral("Writing the entries and recomputing the rates…"), [&](const ReadProgress& progress) {
                m_written = applyImport(*m_context.database, m_context.log, m_accountKey, m_plan, changed, progress);
            })) {
            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                       QStringLiteral("The import was cancelled; the account is as it was.")});
            return;
        }
        // The dialog closes only here, after m_written holds applyImport's count.
        accept();
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("No entry was imported; the account is as it was"));
    }
}
