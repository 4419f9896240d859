#pragma once

#include <QByteArray>
#include <QString>

// An encrypted data file: a header of its own, then the SQLite image sealed
// with XChaCha20-Poly1305 under a random file key. The file key is kept in
// the header twice, wrapped by a key derived from the password (Argon2id) and
// by a recovery key, so a password change rewraps only the file key.
//
// A wrong password or recovery key throws DbError with SQLITE_AUTH; a file
// whose bytes fail their check throws SQLITE_CORRUPT. Nothing here writes.
class SealedFile {
public:
    // How hard the password key is to derive.
    struct Cost {
        quint64 operations = 0;
        quint64 memoryBytes = 0;
        // About half a second on this machine.
        static Cost tuned();
        // The least Argon2id allows: for tests only.
        static Cost least();
    };

    // Whether the bytes start as an encrypted data file does.
    static bool isSealed(const QByteArray& fileStart);
    static bool isSealedFile(const QString& path);

    // A new file key; `recoveryKey` receives the key's text to show once.
    static SealedFile create(const QString& password, QString& recoveryKey, Cost cost = Cost::tuned());
    // Unlocks the file's bytes (its header suffices).
    static SealedFile unlockWithPassword(const QByteArray& fileBytes, const QString& password);
    static SealedFile unlockWithRecoveryKey(const QByteArray& fileBytes, const QString& recoveryKey);

    // Wraps the same file key under a new password; the recovery key stays.
    void changePassword(const QString& password);
    // The user name shown in the login box before the file is opened; "" for none.
    void setShownUser(const QString& user) { m_shownUser = user; }
    QString shownUser() const { return m_shownUser; }
    static QString shownUserOf(const QByteArray& fileBytes);

    // The whole file for a SQLite image, sealed under a fresh nonce.
    QByteArray seal(const QByteArray& image) const;
    // The SQLite image of a file sealed under this file key.
    QByteArray open(const QByteArray& fileBytes) const;
    // The header as a file sealed now begins: the same for the same keys and name.
    QByteArray headerBytes() const;

    SealedFile(const SealedFile&) = default;
    SealedFile& operator=(const SealedFile&) = default;
    ~SealedFile();

private:
    enum class Secret { Password, RecoveryKey };
    SealedFile() = default;
    static SealedFile unlock(const QByteArray& fileBytes, Secret kind, const QString& secret);

    QByteArray m_fileKey;
    Cost m_cost;
    QByteArray m_salt;
    QByteArray m_passwordWrap;
    QByteArray m_recoveryWrap;
    QString m_shownUser;
};
