/*
 * Runs the login dialog in all five of its uses. The constructor sets the captions and chooses
 * which boxes are shown for the use. The login button then goes either to add (for Add, Change and
 * Encrypt), which stores a new login and may encrypt or rekey the data file, or to the checking
 * path (for Login and Verify). That path compares the typed name and password with the stored
 * login or, when the data file is still sealed and not yet opened, unlocks it through unlock.
 * Results go into the shared AppContext as loginPassed, loginRequired and, after an unlock, the
 * opened database. Slow key derivation and hashing run through runWhileBusy.
 */
#include "LoginDialog.h"

#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "gui/widgets/BusyWork.h"
#include "ui_LoginDialog.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

#include <sqlite3.h>

LoginDialog::LoginDialog(AppContext& context, Use use, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LoginDialog>()), m_context(context), m_use(use) {
    m_ui->setupUi(this);
    // The one password rule, as a password file and standard input have it.
    m_ui->passwordEdit->setMaxLength(LoginSecurity::MaxPasswordLength);
    m_ui->confirmEdit->setMaxLength(LoginSecurity::MaxPasswordLength);
    if (use == Use::Add)
        m_ui->loginButton->setText(QStringLiteral("Add &Login"));
    if (use == Use::Verify) {
        m_ui->loginButton->setText(QStringLiteral("&OK"));
        setWindowTitle(QStringLiteral("Tamarindledger Login Verification"));
    }
    if (use == Use::Change) {
        m_ui->loginButton->setText(QStringLiteral("&Change Password"));
        m_ui->passwordLabel->setText(QStringLiteral("New &Password:"));
        setWindowTitle(QStringLiteral("Change Login Password"));
    }
    // A file found plain that has a login is encrypted under it: no new password to confirm.
    const bool hasLogin = context.database && !LoginSecurity::read(*context.database).user.isEmpty();
    if (use == Use::Encrypt) {
        m_ui->loginButton->setText(QStringLiteral("&Encrypt"));
        setWindowTitle(QStringLiteral("Encrypt the Data File"));
        m_ui->hintLabel->setText(hasLogin ? QStringLiteral("Give the login of this data file: it is encrypted with "
                                                           "its password.")
                                          : QStringLiteral("This data file has no login. Choose one: the data file "
                                                           "is encrypted with its password."));
    }
    m_ui->hintLabel->setVisible(use == Use::Encrypt);
    // The confirming box is shown only where a new password is chosen: Add, Change, and Encrypt on
    // a file that has no login yet. add compares the two boxes only while this box is visible.
    const bool newPassword = use == Use::Add || use == Use::Change || (use == Use::Encrypt && !hasLogin);
    m_ui->confirmLabel->setVisible(newPassword);
    m_ui->confirmEdit->setVisible(newPassword);
    // Wide enough for its whole caption.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    // Unlocking is the start-up case where no database is open yet and the file on disk is sealed.
    // Settings cannot be read from a database then, so the user name comes from the file itself
    // and is taken as one to show.
    m_unlocking = use == Use::Login && !context.database && DataFile::isSealed(context.paths.dataFile());
    const LoginSecurity::Settings settings =
        m_unlocking ? LoginSecurity::Settings{DataFile::shownUser(context.paths.dataFile()), true}
                    : LoginSecurity::read(*context.database);
    // The name is filled in only when the settings say to show it and it is not empty.
    if (settings.showUser && !settings.user.isEmpty()) {
        m_ui->showUserCheck->setChecked(true);
        m_ui->userEdit->setText(settings.user);
    }
    // A new password keeps the login's name unless another is typed.
    if (use == Use::Change)
        m_ui->userEdit->setText(settings.user);
    // The encryption tick is shown only when adding or changing a login on a file that has no
    // seal.
    m_ui->encryptCheck->setVisible((use == Use::Add || use == Use::Change) && !context.database->seal());
    // Offered on a change too, but taken only when asked for.
    m_ui->encryptCheck->setChecked(use == Use::Add);
    m_ui->recoveryButton->setVisible(m_unlocking);
    // When a name is already in the box, the password box takes the focus. The zero-delay timer
    // waits for the event loop, so this happens once the dialog is up.
    if (!m_ui->userEdit->text().trimmed().isEmpty())
        QTimer::singleShot(0, m_ui->passwordEdit, qOverload<>(&QWidget::setFocus));
    connect(m_ui->loginButton, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_ui->recoveryButton, &QPushButton::clicked, this, &LoginDialog::useRecoveryKey);
    // Cancelling records a failed login, so callers that read loginPassed afterwards see no pass.
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] {
        m_context.loginPassed = false;
        reject();
    });
}

LoginDialog::~LoginDialog() = default;

// Reads the shared context, not a member, so it reports whatever the last dialog set there.
bool LoginDialog::passed() const { return m_context.loginPassed; }

void LoginDialog::inform(const QString& text, bool warning) {
    m_context.dialogs.message({warning ? Dialogs::Icon::Exclamation : Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                               Dialogs::Answer::Ok, programTitle(), text});
}

// With an empty list nothing is cleared and the focus stays where it was.
void LoginDialog::retype(std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* box : boxes)
        box->clear();
    if (boxes.size() > 0)
        (*boxes.begin())->setFocus();
}

QString LoginDialog::password() const { return m_ui->passwordEdit->text(); }

void LoginDialog::add() {
    Database& db = *m_context.database;
    const QString user = m_ui->userEdit->text();
    QString password = m_ui->passwordEdit->text();
    // An empty name or password stops before any key is derived or anything is stored. The focus
    // goes to the name box if that is empty, otherwise to the password box.
    if (user.isEmpty() || password.isEmpty()) {
        inform(QStringLiteral("User Name or Password cannot be empty"));
        (user.isEmpty() ? m_ui->userEdit : m_ui->passwordEdit)->setFocus();
        return; // nothing stored: the user goes on typing
    }
    // isVisibleTo(this) says whether this use shows the confirm box, even before the dialog itself
    // is on screen.
    if (m_ui->confirmEdit->isVisibleTo(this) && m_ui->confirmEdit->text() != password) {
        inform(QStringLiteral("The two passwords are not the same. Type the password again in both boxes."));
        retype({m_ui->passwordEdit, m_ui->confirmEdit});
        return;
    }
    // A file that has a login is encrypted under that login only.
    const LoginSecurity::Login existing = m_use == Use::Encrypt ? LoginSecurity::stored(db) : LoginSecurity::Login{};
    const QString before = LoginSecurity::read(db).user;
    // Names are compared without case: "Ann" to "ann" is not a rename, but "Ann" to "Bob" is. A
    // file with no earlier login never counts as renamed.
    const bool renamed = !before.isEmpty() && before.toLower() != user.toLower();
    bool notTheLogin = false;
    // Encrypt always encrypts. Add and Change encrypt only when the tick box is both shown and
    // ticked.
    const bool encrypt = m_use == Use::Encrypt || (m_ui->encryptCheck->isVisibleTo(this) && m_ui->encryptCheck->isChecked());
    // The keys are derived on another thread: the window stays drawn meanwhile.
    LoginSecurity::Login login{user, {}};
    const std::optional<SealedFile> current = db.seal() ? std::optional(*db.seal()) : std::nullopt;
    std::optional<SealedFile> seal;
    std::vector<SealedFile> earlier;
    const QString dataFile = db.path();
    QString recoveryKey;
    HomeCopies::Outcome copies;
    try {
        runWhileBusy(this, QStringLiteral("Deriving the keys from the password…"), [&] {
            // True only when a stored login exists and the typed pair does not match it. The
            // lambda then returns before any hashing or sealing.
            notTheLogin = !existing.user.isEmpty() && !LoginSecurity::matches(existing, user, password);
            if (notTheLogin)
                return;
            login.passwordHash = LoginSecurity::hashPassword(password);
            // There are three cases. A sealed file is rekeyed under the new password. A plain file
            // that is to be encrypted gets a new seal, plus the keys of its earlier home copies. A
            // plain file that stays plain leaves seal empty.
            if (current) {
                seal = current->rekeyed(password, recoveryKey);
            } else if (encrypt) {
                seal = SealedFile::create(password, recoveryKey);
                earlier = HomeCopies::earlierKeys(dataFile, password);
            }
        });
        if (notTheLogin) {
            wipe(password);
            inform(QStringLiteral("User Name or Password is incorrect. Try Again!"));
            retype({m_ui->passwordEdit, m_ui->confirmEdit});
            return;
        }
        // One save holds the new login with the new keys, or with the file newly encrypted, or neither.
        if (!current && seal)
            copies = Encryption::encrypt(db, m_context.paths, *seal, login, earlier);
        else
            copies = Encryption::changeLogin(db, m_context.paths, login, seal);
    } catch (const DbError& error) {
        wipe(password);
        // The wording depends on whether this save was also meant to encrypt a plain file.
        m_context.tellFailure(error, seal && !current ? QStringLiteral("The login was not saved and the data file "
                                                                       "was not encrypted; what you typed is still "
                                                                       "in the box")
                                                      : QStringLiteral("The login was not saved; what you typed is "
                                                                       "still in the box"));
        return;
    }
    // Once derivation has started, the password is wiped on each way out: a wrong login, a
    // DbError, and success.
    wipe(password);
    // Encrypt also counts as a passed login, because in that use this dialog takes the place of
    // the start-up login.
    m_context.loginRequired = true;
    if (m_use == Use::Encrypt)
        m_context.loginPassed = true;
    try {
        LoginSecurity::setShowUser(db, m_ui->showUserCheck->isChecked());
    } catch (const DbError& error) {
        // The login stands; only the tick is not kept.
        m_context.tellFailure(error, QStringLiteral("The \"Show User Name\" choice was not saved"));
    }
    // Encrypting again is told by the recovery key's message alone.
    if (m_use == Use::Change)
        inform(renamed ? QStringLiteral("The login's password has been changed, and its user name is now %1.").arg(user)
                       : QStringLiteral("The login's password has been changed."));
    else if (m_use == Use::Add)
        inform(QStringLiteral("The Login information has been added to the database."));
    // The recovery-key message is shown only when one was made. current chooses between "new key"
    // and "newly encrypted" wording, and only a first encryption adds the warning about copies
    // outside the program's home.
    if (!recoveryKey.isEmpty())
        inform(QStringLiteral("%1 Its recovery key, shown only this once:\n\n%2\n\n"
                              "Write it down or print it, and keep it apart from the computer: it opens the data "
                              "file if the password is forgotten.%3")
                   .arg(current ? QStringLiteral("The data file has a new recovery key.")
                                : QStringLiteral("The data file is encrypted, and with it the snapshots and kept "
                                                 "copies in the program's home."),
                        recoveryKey,
                        current ? QString()
                                : QStringLiteral(" Copies made elsewhere (backups, a sync tool's history) stay as "
                                                 "they were: readable by anyone who gets them.")),
               true);
    // Any report on the home copies comes last, after the recovery key has been shown.
    if (const QString told = copies.text(); !told.isEmpty())
        inform(told, true);
    accept();
}

LoginDialog::Unlocked LoginDialog::unlock(const QString& secret, bool recoveryKey) {
    try {
        const QString path = m_context.paths.dataFile();
        // The bytes are read once and used both to unlock the seal and to open the database, so
        // both work on the same contents.
        const QByteArray bytes = DataFile::readFile(path);
        std::optional<SealedFile> seal;
        // The key is derived on another thread: the window stays drawn meanwhile.
        runWhileBusy(this, QStringLiteral("Opening the encrypted data file…"), [&] {
            seal = recoveryKey ? SealedFile::unlockWithRecoveryKey(bytes, secret)
                               : SealedFile::unlockWithPassword(bytes, secret);
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back on every exit after this point, including the Wrong
        // return and a thrown DbError.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        std::unique_ptr<Database> db = DataFile::openSealed(path, bytes, *seal);
        // The password opened the file; the name must be the login's too.
        if (!recoveryKey && LoginSecurity::read(*db).user.toLower() != m_ui->userEdit->text().toLower())
            return Unlocked::Wrong;
        // The database is handed to the context only after the name check has passed and
        // settleOpened has returned. On Wrong, the unique_ptr drops the opened database when it
        // goes out of scope.
        const HomeCopies::Outcome copies = Encryption::settleOpened(*db, m_context.paths);
        m_context.database = std::move(db);
        if (const QString told = copies.text(); !told.isEmpty())
            inform(told, true);
        return Unlocked::Opened;
    } catch (const DbError& error) {
        // SQLITE_AUTH marks a wrong secret. Any other error ends this opening: m_attempts is set
        // to 3 so attemptsUsedUp reports true while no login has passed, and the dialog closes.
        if (error.code() != SQLITE_AUTH) {
            m_context.tellFailure(error, QStringLiteral("The data file was not opened and is as it was"));
            m_attempts = 3;
            reject();
            return Unlocked::Failed;
        }
        // A wrong password is reported by login() together with the attempt count. A wrong
        // recovery key is reported here with the error's own text.
        if (recoveryKey)
            inform(error.text());
        return Unlocked::Wrong;
    }
}

void LoginDialog::useRecoveryKey() {
    const std::optional<QString> key = m_context.dialogs.input(
        QStringLiteral("The recovery key you wrote down when the data file was encrypted:"),
        QStringLiteral("Use Recovery Key"), QString());
    // A cancelled, blank or failed key leaves the dialog open. A recovery-key try never adds to
    // m_attempts.
    if (!key || key->trimmed().isEmpty() || unlock(*key, true) != Unlocked::Opened)
        return;
    // m_recovered lets the caller see, through recovered(), that the file was opened by the
    // recovery key and not the password.
    m_recovered = true;
    m_context.loginPassed = true;
    accept();
}

void LoginDialog::login() {
    // Uses that set a login go to add and do not count attempts.
    if (m_use == Use::Add || m_use == Use::Change || m_use == Use::Encrypt) {
        add();
        return;
    }
    // Every Login or Verify try counts, including one whose unlock fails outright.
    ++m_attempts;
    if (m_unlocking) {
        const Unlocked unlocked = unlock(m_ui->passwordEdit->text(), false);
        if (unlocked == Unlocked::Failed)
            return; // told and closed: the file cannot be opened at all
        // Wrong leaves loginPassed false and falls through to the retry branch below.
        m_context.loginPassed = unlocked == Unlocked::Opened;
    } else {
        // The file is already open here, so the typed pair is compared with the login stored in
        // it.
        const LoginSecurity::Login stored = LoginSecurity::stored(*m_context.database);
        const QString user = m_ui->userEdit->text();
        const QString password = m_ui->passwordEdit->text();
        bool matches = false;
        // The password's hash is worked out on another thread: the window stays drawn meanwhile.
        runWhileBusy(this, QStringLiteral("Checking the password…"),
                     [&] { matches = LoginSecurity::matches(stored, user, password); });
        m_context.loginPassed = matches;
    }
    // The Show User Name tick is saved only after a pass, so a failed try never changes it.
    if (m_context.loginPassed) {
        try {
            LoginSecurity::setShowUser(*m_context.database, m_ui->showUserCheck->isChecked());
        } catch (const DbError& error) {
            // The login stands; only the tick is not kept.
            m_context.tellFailure(error, QStringLiteral("The \"Show User Name\" choice was not saved"));
        }
        accept();
    } else if (m_attempts < 3) {
        inform(QStringLiteral("User Name or Password is incorrect. Try Again!"));
        retype({m_ui->passwordEdit});
    } else {
        inform(QStringLiteral("User Name or Password is incorrect."), true);
        reject();
    }
}
