/*
 * Implements the account listing, the entry listing, import, export and the undoing of an import.
 * Each command builds its own parser on the shared options and lets readOptions and
 * homeWithDataFile end it early. Listing and export open the data file only to read; import first
 * holds the home through holdHome, then opens with the check. Import reads the CSV file and
 * guesses its settings before the home is held, and does all its writing inside one transaction.
 * That transaction is committed only after every refusal has had its turn, and database failures
 * end each command through databaseFailure.
 */
#include "EntryCommands.h"

#include "CommandParts.h"
#include "Console.h"
#include "core/accounts/AccountRegistry.h"
#include "core/exchange/EntryExport.h"
#include "core/exchange/EntryImport.h"
#include "core/exchange/ImportProfiles.h"
#include "core/exchange/ImportFile.h"
#include "core/exchange/ImportUndo.h"
#include "core/program/DatabaseFailure.h"
#include "core/program/ErrorLog.h"
#include "core/program/SingleInstance.h"
#include "core/program/WholeFile.h"
#include "core/money/Dates.h"
#include "core/storage/DataFile.h"
#include "core/storage/NameKey.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlQuery>

#include <stdexcept>

namespace {

// A listing prints either as JSON for scripts or as tab-separated lines for people.
void printListing(bool asJson, const QJsonArray& rows, const QStringList& lines) {
    // JSON output is one indented array. The text output starts with a header line, so an empty
    // listing prints the header alone.
    if (asJson)
        out() << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    else
        out() << lines.join(QLatin1Char('\n')) << Qt::endl;
}

int undoLastImport(const QCommandLineParser& parser, const HomePaths& paths, const QString& name) {
    SingleInstance instance(paths.lockFile());
    // The home is held before the data file opens, and stays held while the import is undone.
    if (const std::optional<QString> refusal = holdHome(instance, paths))
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = openHomeData(parser, paths);
        const std::optional<int> key = accountKey(*db, name);
        if (!key)
            return noAccount(name);
        // The offer is taken before undo, so its description still tells what the import did once
        // its entries are gone.
        const std::optional<ImportUndo::Offer> offer = ImportUndo::offer(*db, *key);
        const ErrorLog log(paths.errorLog(), [] { return QDate::currentDate(); });
        // A missing offer and a failed undo get the same message, since either way nothing is
        // undone.
        if (!offer || !ImportUndo::undo(*db, log, *key))
            return refuse(QStringLiteral("there is no import into \"%1\" to undo, or its entries changed since").arg(name));
        out() << QStringLiteral("The last import is undone. %1 Those it added are removed, those it replaced are put "
                                "back, and the rates recomputed.")
                     .arg(offer->told())
              << Qt::endl;
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(paths, e);
    }
}

} // namespace

int listAccounts(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists the accounts: name, currency, latest balance and its date, its start "
                                    "rate, and whether the account counts in the net balance."));
    parser.addOption(JsonOption);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    // failure starts as BadUsage, and homeWithDataFile sets it on each path where it returns
    // nullopt.
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "accounts");
    if (!paths)
        return failure;
    try {
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        QJsonArray rows;
        // The header is the first line; the callback below appends one line per account, in the
        // order of the name key.
        QStringList lines{QStringLiteral("Account\tCurrency\tBalance\tDate\tRate\tNet balance")};
        // Row by row with a failure thrown: a page that cannot be read ends the listing as an error.
        db->forEachRow(
            QStringLiteral("SELECT A.ACCT_NM, A.CRRNCY_CD, R.BLNCE, R.DT, R.RT, A.NETBLNCE_FLG FROM ACCOUNT AS A "
                           "LEFT JOIN Q_LatestAcctBlnce AS L ON L.ACCT_KY = A.ACCT_KY "
                           "LEFT JOIN RATE AS R ON R.ACCT_KY = L.ACCT_KY AND R.DT = L.MaxOfDT "
                           "WHERE A.ACCT_NM <> ? ORDER BY A.ACCT_NM_KEY"),
            {AccountRegistry::Placeholder}, [&rows, &lines](const SqlRow& row) {
                // An account with no rate row gets nulls from both left joins, so its balance
                // stays nullopt and prints as JSON null.
                const std::optional<Money> balance =
                    row.isNull(2) ? std::nullopt : std::optional(Money::fromUnits(row.integer(2)));
                // The account counts in the net balance only when its flag holds -1; any other
                // value prints as no.
                const bool marked = row.integer(5) == -1;
                const auto textOrNull = [&row](int column) {
                    // Date and rate become JSON null when the table has none, just as the balance
                    // does.
                    return row.isNull(column) ? QJsonValue() : QJsonValue(row.text(column));
                };
                rows.append(QJsonObject{{QStringLiteral("name"), row.text(0)},
                                        {QStringLiteral("currency"), row.text(1)},
                                        {QStringLiteral("balance"), jsonAmount(balance)},
                                        {QStringLiteral("date"), textOrNull(3)},
                                        {QStringLiteral("rate"), textOrNull(4)},
                                        {QStringLiteral("netBalance"), marked}});
                lines << QStringList{row.text(0), row.text(1), EntryExport::plainAmount(balance), row.text(3),
                                     row.text(4), marked ? QStringLiteral("yes") : QStringLiteral("no")}
                             .join(QLatin1Char('\t'));
            });
        printListing(parser.isSet(JsonOption), rows, lines);
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int listEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists an account's entries with their stored rates, oldest first."));
    parser.addOptions({AccountOption, JsonOption});
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "entries");
    if (!paths)
        return failure;
    if (!parser.isSet(AccountOption))
        return complain(QStringLiteral("entries needs --account NAME"));
    try {
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        // The name is looked up as given, whereas import trims it first.
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        QJsonArray rows;
        QStringList lines{QStringLiteral("Date\tInvestment\tBalance\tStart rate\tPeriod rate\tChecked\tComment")};
        for (const EntryExport::Entry& e : EntryExport::entries(*db, *key)) {
            // Empty rate text becomes JSON null, while the text line leaves that column empty.
            rows.append(QJsonObject{{QStringLiteral("date"), e.date},
                                    {QStringLiteral("investment"), jsonAmount(e.investment)},
                                    {QStringLiteral("balance"), jsonAmount(e.balance)},
                                    {QStringLiteral("startRate"), e.startRate.isEmpty() ? QJsonValue() : e.startRate},
                                    {QStringLiteral("periodRate"), e.periodRate.isEmpty() ? QJsonValue() : e.periodRate},
                                    {QStringLiteral("checked"), e.checked},
                                    {QStringLiteral("comment"), e.comment}});
            // The comment is simplified, so its newlines and tabs become single spaces and each
            // entry stays on one tab-separated line.
            lines << QStringList{e.date, EntryExport::plainAmount(e.investment), EntryExport::plainAmount(e.balance),
                                 e.startRate, e.periodRate, e.checked ? QStringLiteral("x") : QString(),
                                 e.comment.simplified()}
                         .join(QLatin1Char('\t'));
        }
        printListing(parser.isSet(JsonOption), rows, lines);
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}


// Every usage check comes before the file is read and before the home is held, so a mistaken
// command changes nothing.
int importEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Imports entries from a CSV file into an account, with the reader the program uses: it finds the encoding, "
        "the separator, a header line, the date form and the decimal separator, and the columns by their names. "
        "All entries land, with the account's rates recomputed, or none: a line that cannot be read stops the "
        "import, and so do entries that differ from the account's on their dates, unless --replace or --skip says "
        "what to do. Entries the account has as the file has them are left alone. The summary counts the new, "
        "same, changed and unreadable lines, and names the date form used."));
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("Make the account when there is none."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Tell what would be done; change nothing."));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Replace entries that differ on dates the account has."));
    const QCommandLineOption skip(QStringLiteral("skip"), QStringLiteral("Keep the account's entries where they differ."));
    const QCommandLineOption dateForm(QStringLiteral("date-format"),
                                      QStringLiteral("iso, locale, day-first or month-first."), QStringLiteral("FORM"));
    const QCommandLineOption decimal(QStringLiteral("decimal"), QStringLiteral("The decimal separator: . or ,"),
                                     QStringLiteral("C"));
    const QCommandLineOption profileOption(QStringLiteral("profile"),
                                           QStringLiteral("Read the file as the account's import profile of this name "
                                                          "(saved in the program's import dialog) says."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption undo(QStringLiteral("undo"),
                                  QStringLiteral("Undo the account's last import, while its entries are as it left them."));
    const QCommandLineOption progressOption(
        QStringLiteral("progress"),
        QStringLiteral("Show how far reading and recomputing have come on standard error, also when it is no terminal."));
    parser.addOptions({AccountOption, create, dryRun, replace, skip, dateForm, decimal, undo, profileOption, progressOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The CSV file."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "import");
    if (!paths)
        return failure;
    // --undo takes its own path before the other import options are checked; it needs an account
    // and no file.
    if (parser.isSet(undo)) {
        if (!parser.isSet(AccountOption) || !parser.positionalArguments().isEmpty())
            return complain(QStringLiteral("import --undo needs --account NAME and no FILE"));
        return undoLastImport(parser, *paths, parser.value(AccountOption).trimmed());
    }
    if (!parser.isSet(AccountOption) || parser.positionalArguments().size() != 1)
        return complain(QStringLiteral("import needs --account NAME and one FILE"));
    if (parser.isSet(replace) && parser.isSet(skip))
        return complain(QStringLiteral("--replace and --skip exclude each other"));
    std::optional<ImportSettings::DateForm> form;
    // An unknown form name leaves form empty and counts as a usage mistake. form also stays
    // nullopt when the option is absent.
    if (parser.isSet(dateForm) && !(form = ImportSettings::dateFormNamed(parser.value(dateForm))))
        return complain(QStringLiteral("--date-format takes iso, locale, day-first or month-first"));
    if (parser.isSet(decimal) && parser.value(decimal) != QLatin1String(".") && parser.value(decimal) != QLatin1String(","))
        return complain(QStringLiteral("--decimal takes . or ,"));

    const QString path = parser.positionalArguments().first();
    // Progress shows on a terminal, and elsewhere too with --progress.
    ProgressLine progress(parser.isSet(progressOption) || standardErrorIsTerminal());
    // The file is read and its settings guessed before the home is held or the data file opened,
    // so a file that cannot be read is refused without touching the home.
    CsvTable table = readImportFile(path, std::nullopt, progress.phase(QStringLiteral("Reading the file")));
    // A file that cannot be read as a whole says so before anything else.
    if (table.recordCount == 0 && !table.problems.empty() && table.problems.front().line == 0)
        return refuse(QStringLiteral("%1: %2").arg(path, table.problems.front().reason));
    ImportSettings settings =
        ImportSettings::guess(table, QLocale(), progress.phase(QStringLiteral("Reading the dates")));
    // What the command line says goes before a profile's and the guess.
    const auto given = [&](ImportSettings& s) {
        if (form)
            s.dateForm = *form;
        if (parser.isSet(decimal))
            s.decimal = parser.value(decimal) == QLatin1String(",") ? ImportSettings::Decimal::Comma
                                                                     : ImportSettings::Decimal::Point;
    };
    // The command line's choices are applied to the guess now, so a given date form settles the
    // ambiguity check below. They are applied again after a profile replaces the settings.
    given(settings);
    // With a profile named, the ambiguity is left to the profile's settings, which can only be
    // read once the data file is open.
    if (!form && settings.datesAmbiguous && !parser.isSet(profileOption))
        return refuse(QStringLiteral("every date of the file reads both day first and month first; choose "
                                     "--date-format day-first or --date-format month-first"));

    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        // Blanks around a name are no part of it, as in the window.
        const QString name = parser.value(AccountOption).trimmed();
        if (name.isEmpty())
            return refuse(QStringLiteral("an account needs a name that is not blank"));
        std::optional<int> key = accountKey(*db, name);
        // The transaction begins before any write. The created account, the saved profile and the
        // import land together only at commit; every earlier return, a dry run included, leaves
        // them uncommitted.
        Transaction transaction(*db);
        if (!key && !parser.isSet(create))
            return refuse(QStringLiteral("there is no account named \"%1\"; --create makes it").arg(name));
        if (!key) {
            // accountKey never finds the placeholder row, so its name arrives here as missing and
            // must be refused rather than made a second time.
            if (name == AccountRegistry::Placeholder)
                return refuse(QStringLiteral("\"%1\" cannot name an account").arg(name));
            // A new account starts in USD, with only its name and name key set.
            db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES (?, ?, 'USD')"),
                     {name, accountNameKey(name)});
            key = db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        }
        if (parser.isSet(profileOption)) {
            const std::optional<ImportProfiles::Profile> profile =
                ImportProfiles::find(*db, *key, parser.value(profileOption));
            if (!profile)
                return refuse(QStringLiteral("\"%1\" has no import profile named \"%2\"")
                                  .arg(name, parser.value(profileOption)));
            // The file is read again with the profile's separator, replacing the table that the
            // guess used.
            table = readImportFile(path, profile->separator, progress.phase(QStringLiteral("Reading the file")));
            // The profile's settings replace the guess, and the command line's date form and
            // decimal separator are laid over them again.
            settings = profile->settings;
            given(settings);
            ImportProfiles::save(*db, *key, *profile); // proposed next time
        }
        ImportPlan plan = ImportPlan::make(table, settings, *db, *key, QLocale(),
                                                 progress.phase(QStringLiteral("Reading the entries")));
        // Without either option this is Skip, which the summary uses; the import then goes on only
        // when no entry differs.
        const ExistingEntries changed = parser.isSet(replace) ? ExistingEntries::Replace : ExistingEntries::Skip;
        out() << QStringLiteral("Dates read as %1.").arg(ImportSettings::dateFormName(settings.dateForm)) << Qt::endl
              << plan.summary(changed) << Qt::endl;
        for (const LineProblem& p : plan.problems)
            QTextStream(stderr) << (p.line > 0 ? QStringLiteral("line %1: ").arg(p.line) : QString()) << p.reason << Qt::endl;
        // Any unreadable line refuses the whole import, but only after all of them have been told.
        if (!plan.problems.empty())
            return Refused;
        // For example, a file with three entries that differ from the account's, given neither
        // option, is refused with "3 of the entries differ …".
        if (!plan.replacements.empty() && !parser.isSet(replace) && !parser.isSet(skip))
            return refuse(QStringLiteral("%1 of the entries differ from the account's on their dates: choose --replace "
                                         "or --skip")
                              .arg(plan.replacements.size()));
        // A dry run stops after the summary and its problems, leaving the transaction uncommitted.
        if (parser.isSet(dryRun))
            return Done;
        const ErrorLog log(paths->errorLog(), [] { return QDate::currentDate(); });
        const int written =
            applyImport(*db, log, *key, std::move(plan), changed, progress.phase(QStringLiteral("Recomputing the rates")));
        transaction.commit();
        // One entry prints "1 entry written"; any other count, zero included, prints "entries
        // written".
        out() << written << (written == 1 ? " entry written" : " entries written") << Qt::endl;
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int exportEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Writes an account's entries as CSV (with the stored rates) or as a plain-text "
                                    "accounting journal, to standard output or a file."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv (the default) or journal."),
                                    QStringLiteral("FORMAT"), QStringLiteral("csv"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The file to write."), QStringLiteral("FILE"));
    parser.addOptions({AccountOption, format, output});
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "export");
    if (!paths)
        return failure;
    if (!parser.isSet(AccountOption))
        return complain(QStringLiteral("export needs --account NAME"));
    // Any format other than csv or journal is a usage mistake; csv is the default when --format is
    // absent.
    const bool journal = parser.value(format) == QLatin1String("journal");
    if (!journal && parser.value(format) != QLatin1String("csv"))
        return complain(QStringLiteral("--format takes csv or journal"));
    // The output path is checked against the home before the data file opens, so a refused path
    // ends the command without opening it.
    if (parser.isSet(output))
        if (const QString refusal = paths->refusalToWrite(parser.value(output)); !refusal.isEmpty())
            return refuse(QStringLiteral("cannot write %1: %2").arg(parser.value(output), refusal));
    try {
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        // The whole text is built before anything is written, so a failure while building it
        // writes nothing.
        const QByteArray text = (journal ? EntryExport::journal(*db, *key) : EntryExport::csv(*db, *key)).toUtf8();
        if (!parser.isSet(output)) {
            out() << QString::fromUtf8(text);
            return Done;
        }
        QSaveFile file(parser.value(output));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        if (!openToWriteWhole(file) || file.write(text) != text.size() || !file.commit())
            return refuse(QStringLiteral("cannot write %1: %2").arg(parser.value(output), file.errorString()));
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    } catch (const std::overflow_error&) {
        return refuse(QStringLiteral("a running total of the account is beyond what an amount can hold"));
    }
}
