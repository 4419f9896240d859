#pragma once

#include "SecretMemory.h"

#include <QByteArray>
#include <QString>

#include <optional>

// An encrypted data file: a header of its own, then the SQLite image sealed
// with XChaCha20-Poly1305 under a random file key. The header keeps the file
// key wrapped by a key derived from the password (Argon2id), and sealed to a
// recovery public key whose secret half only the recovery key gives: so a
// password change can make a new file key that the same recovery key opens,
// and an old copy with the old password opens nothing written since.
//
// A wrong password or recovery key throws DbError with SQLITE_AUTH; a file
// whose bytes fail their check throws SQLITE_CORRUPT. Nothing here writes,
// and nothing here touches a database, so the slow key derivations may run
// on any thread.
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
        // The most a header may ask for: what tuned() ever sets, with room
        // for a machine twice as fast. More is refused as damage, unread.
        static Cost most();
    };

    // Whether the bytes start as an encrypted data file does.
    static bool isSealed(const QByteArray& fileStart);
    static bool isSealedFile(const QString& path);

    // A new file key; `recoveryKey` receives the key's text to show once.
    static SealedFile create(const QString& password, QString& recoveryKey, Cost cost = Cost::tuned());
    // Unlocks the file's bytes (its header suffices).
    static SealedFile unlockWithPassword(const QByteArray& fileBytes, const QString& password);
    static SealedFile unlockWithRecoveryKey(const QByteArray& fileBytes, const QString& recoveryKey);

    // The same file under a new file key and salt, wrapped by `password`.
    // The recovery key stays, unless `newRecoveryKey` or the file's format
    // cannot keep it (files of the first version): then `recoveryKey`
    // receives the new key's text, to show once; it is empty otherwise.
    enum class Recovery { Keep, New };
    SealedFile rekeyed(const QString& password, QString& recoveryKey, Recovery recovery = Recovery::Keep) const;
    // The user name shown in the login box before the file is opened; "" for none.
    void setShownUser(const QString& user) { m_shownUser = user; }
    QString shownUser() const { return m_shownUser; }
    static QString shownUserOf(const QByteArray& fileBytes);
    // What a password unlocks in a file's header (its cost, salt and wrap):
    // alike for files under the same password wrapping. Empty when not sealed.
    static QByteArray passwordWrapping(const QByteArray& fileBytes);
    // Whether both are under the same file key.
    bool sameFileKey(const SealedFile& other) const { return m_fileKey == other.m_fileKey; }

    // The whole file for a SQLite image, sealed under a fresh nonce.
    QByteArray seal(const QByteArray& image) const;
    // The SQLite image of a file sealed under this file key.
    QByteArray open(const QByteArray& fileBytes) const;
    // The header as a file sealed now begins: the same for the same keys and name.
    QByteArray headerBytes() const;

private:
    enum class Secret { Password, RecoveryKey };
    SealedFile() = default;
    static SealedFile unlock(const QByteArray& fileBytes, Secret kind, const QString& secret);
    void wrapForPassword(const QString& password);
    void wrapForRecovery(QString& recoveryKeyText);

    quint16 m_version = 0;
    SecretKey m_fileKey;
    Cost m_cost;
    QByteArray m_salt;
    QByteArray m_passwordWrap;
    // Version 1: the file key wrapped by a key from the recovery key and the salt.
    // Version 2: the recovery public key, and the file key sealed to it.
    QByteArray m_recoveryWrap;
    QByteArray m_recoveryPublicKey;
    QString m_shownUser;
};
