#include "SealedFile.h"

#include "DbError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Magic, version, KDF cost, salt, the two wrapped keys, the shown user name,
// then a checksum of all that, so a damaged header is told from a wrong password.
constexpr char Magic[] = "TMRLSEAL";
constexpr int MagicSize = 8;
constexpr quint16 Version = 1;
constexpr int KeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr int NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int SaltSize = crypto_pwhash_SALTBYTES;
constexpr int WrapSize = NonceSize + KeySize + TagSize;
constexpr int FixedSize = MagicSize + 2 + 8 + 8 + SaltSize; // what each wrap is bound to
constexpr int ChecksumSize = crypto_generichash_BYTES;
constexpr int RecoveryBytes = 20;
constexpr char RecoveryAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

void startSodium() {
    if (sodium_init() < 0)
        throw DbError(SQLITE_ERROR, QStringLiteral("The encryption library could not start."));
}

[[noreturn]] void damaged() {
    throw DbError(SQLITE_CORRUPT, QStringLiteral("The encrypted data file is damaged: its bytes fail their check, so "
                                                 "it cannot be read. It is left as it is."));
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(size));
    return bytes;
}

// Keys leave no copy behind in freed memory.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QByteArray passwordKey(const QString& password, const QByteArray& salt, const SealedFile::Cost& cost) {
    // As the login compares it: letter case never matters.
    QByteArray secret = password.toLower().toUtf8();
    QByteArray key(KeySize, Qt::Uninitialized);
    const int result = crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), KeySize, secret.constData(),
                                      quint64(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                                      cost.operations, size_t(cost.memoryBytes), crypto_pwhash_ALG_ARGON2ID13);
    wipe(secret);
    if (result != 0)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while deriving the key from the password."));
    return key;
}

std::optional<QByteArray> recoveryBytesOf(const QString& text) {
    QByteArray raw;
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : text.toUpper()) {
        if (c.isSpace() || c == QLatin1Char('-'))
            continue;
        char letter = c.toLatin1();
        letter = letter == 'O' ? '0' : (letter == 'I' || letter == 'L') ? '1' : letter;
        const char* at = letter ? std::strchr(RecoveryAlphabet, letter) : nullptr;
        if (!at)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - RecoveryAlphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            raw.append(char((buffer >> bits) & 0xff));
        }
    }
    if (raw.size() != RecoveryBytes)
        return std::nullopt;
    return raw;
}

QString recoveryText(const QByteArray& raw) {
    QString text;
    quint32 buffer = 0;
    int bits = 0;
    for (char byte : raw) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            if (!text.isEmpty() && text.size() % 5 == 4)
                text.append(QLatin1Char('-'));
            text.append(QLatin1Char(RecoveryAlphabet[(buffer >> bits) & 31]));
        }
    }
    return text;
}

QByteArray recoveryKey(const QByteArray& raw, const QByteArray& salt) {
    QByteArray key(KeySize, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), KeySize,
                       reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()));
    return key;
}

QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& bound) {
    QByteArray out = randomBytes(NonceSize);
    out.resize(NonceSize + plain.size() + TagSize);
    unsigned long long written = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytes + NonceSize, &written, reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
        reinterpret_cast<const unsigned char*>(bound.constData()), quint64(bound.size()), nullptr, bytes,
        reinterpret_cast<const unsigned char*>(key.constData()));
    return out;
}

std::optional<QByteArray> decrypt(QByteArrayView sealed, const QByteArray& key, QByteArrayView bound) {
    if (sealed.size() < NonceSize + TagSize)
        return std::nullopt;
    QByteArray plain(sealed.size() - NonceSize - TagSize, Qt::Uninitialized);
    unsigned long long written = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &written, nullptr, bytes + NonceSize,
            quint64(sealed.size() - NonceSize), reinterpret_cast<const unsigned char*>(bound.data()),
            quint64(bound.size()), bytes, reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return plain;
}

// The header's fields as read, with where the sealed image starts.
struct Header {
    SealedFile::Cost cost;
    QByteArray salt, passwordWrap, recoveryWrap, header;
    QString shownUser;
};

Header readHeader(const QByteArray& file) {
    if (!SealedFile::isSealed(file))
        throw DbError(SQLITE_NOTADB, QStringLiteral("The file is not an encrypted Tamarindledger data file."));
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (file.size() < FixedSize + 2 * WrapSize + 2)
        damaged();
    if (qFromLittleEndian<quint16>(bytes + MagicSize) != Version)
        throw DbError(SQLITE_NOTADB, QStringLiteral("The file was written by a newer version of Tamarindledger."));
    Header h;
    h.cost.operations = qFromLittleEndian<quint64>(bytes + MagicSize + 2);
    h.cost.memoryBytes = qFromLittleEndian<quint64>(bytes + MagicSize + 10);
    h.salt = file.mid(MagicSize + 18, SaltSize);
    h.passwordWrap = file.mid(FixedSize, WrapSize);
    h.recoveryWrap = file.mid(FixedSize + WrapSize, WrapSize);
    const qsizetype userAt = FixedSize + 2 * WrapSize;
    const int userSize = qFromLittleEndian<quint16>(bytes + userAt);
    const qsizetype checksumAt = userAt + 2 + userSize;
    if (file.size() < checksumAt + ChecksumSize)
        damaged();
    unsigned char checksum[ChecksumSize];
    crypto_generichash(checksum, ChecksumSize, bytes, size_t(checksumAt), nullptr, 0);
    if (sodium_memcmp(checksum, bytes + checksumAt, ChecksumSize) != 0)
        damaged();
    h.shownUser = QString::fromUtf8(file.mid(userAt + 2, userSize));
    h.header = file.left(checksumAt + ChecksumSize);
    return h;
}

} // namespace

SealedFile::Cost SealedFile::Cost::tuned() {
    static const Cost cost = [] {
        startSodium();
        Cost trial{2, 64ull << 20};
        const QByteArray salt(SaltSize, 'x');
        QElapsedTimer timer;
        timer.start();
        passwordKey(QStringLiteral("tuning"), salt, trial);
        const double seconds = std::max(timer.nsecsElapsed() / 1e9, 1e-3);
        trial.operations = std::clamp<quint64>(quint64(0.5 / seconds * 2 + 0.5), 1, 32);
        return trial;
    }();
    return cost;
}

SealedFile::Cost SealedFile::Cost::least() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

bool SealedFile::isSealed(const QByteArray& fileStart) { return fileStart.startsWith(QByteArrayView(Magic, MagicSize)); }

bool SealedFile::isSealedFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSealed(file.read(MagicSize));
}

SealedFile SealedFile::create(const QString& password, QString& recoveryKeyText, Cost cost) {
    startSodium();
    SealedFile sealed;
    sealed.m_fileKey = randomBytes(KeySize);
    sealed.m_cost = cost;
    sealed.m_salt = randomBytes(SaltSize);
    QByteArray raw = randomBytes(RecoveryBytes);
    recoveryKeyText = recoveryText(raw);
    QByteArray key = recoveryKey(raw, sealed.m_salt);
    sealed.m_recoveryWrap = encrypt(sealed.m_fileKey, key, sealed.headerBytes().left(FixedSize));
    wipe(key);
    wipe(raw);
    sealed.changePassword(password);
    return sealed;
}

SealedFile SealedFile::unlockWithPassword(const QByteArray& fileBytes, const QString& password) {
    return unlock(fileBytes, Secret::Password, password);
}

SealedFile SealedFile::unlockWithRecoveryKey(const QByteArray& fileBytes, const QString& recoveryKeyText) {
    return unlock(fileBytes, Secret::RecoveryKey, recoveryKeyText);
}

SealedFile SealedFile::unlock(const QByteArray& fileBytes, Secret kind, const QString& secret) {
    startSodium();
    const Header h = readHeader(fileBytes);
    QByteArray key;
    if (kind == Secret::Password) {
        if (h.cost.operations < crypto_pwhash_OPSLIMIT_MIN || h.cost.operations > 1000 ||
            h.cost.memoryBytes < crypto_pwhash_MEMLIMIT_MIN || h.cost.memoryBytes > (4ull << 30))
            damaged();
        key = passwordKey(secret, h.salt, h.cost);
    } else {
        const std::optional<QByteArray> raw = recoveryBytesOf(secret);
        if (!raw)
            throw DbError(SQLITE_AUTH, QStringLiteral("The recovery key is wrong: it is 32 letters and digits in "
                                                      "groups of four."));
        key = recoveryKey(*raw, h.salt);
    }
    const QByteArray& wrapped = kind == Secret::Password ? h.passwordWrap : h.recoveryWrap;
    std::optional<QByteArray> fileKey = decrypt(wrapped, key, QByteArrayView(h.header).first(FixedSize));
    wipe(key);
    if (!fileKey)
        throw DbError(SQLITE_AUTH, kind == Secret::Password ? QStringLiteral("The password is wrong.")
                                                            : QStringLiteral("The recovery key is wrong."));
    SealedFile sealed;
    sealed.m_fileKey = *fileKey;
    sealed.m_cost = h.cost;
    sealed.m_salt = h.salt;
    sealed.m_passwordWrap = h.passwordWrap;
    sealed.m_recoveryWrap = h.recoveryWrap;
    sealed.m_shownUser = h.shownUser;
    return sealed;
}

void SealedFile::changePassword(const QString& password) {
    QByteArray key = passwordKey(password, m_salt, m_cost);
    m_passwordWrap = encrypt(m_fileKey, key, headerBytes().left(FixedSize));
    wipe(key);
}

QString SealedFile::shownUserOf(const QByteArray& fileBytes) { return readHeader(fileBytes).shownUser; }

QByteArray SealedFile::headerBytes() const {
    QByteArray header(Magic, MagicSize);
    uchar number[8];
    qToLittleEndian<quint16>(Version, number);
    header.append(reinterpret_cast<const char*>(number), 2);
    qToLittleEndian<quint64>(m_cost.operations, number);
    header.append(reinterpret_cast<const char*>(number), 8);
    qToLittleEndian<quint64>(m_cost.memoryBytes, number);
    header.append(reinterpret_cast<const char*>(number), 8);
    header.append(m_salt);
    header.append(m_passwordWrap.isEmpty() ? QByteArray(WrapSize, '\0') : m_passwordWrap);
    header.append(m_recoveryWrap.isEmpty() ? QByteArray(WrapSize, '\0') : m_recoveryWrap);
    const QByteArray user = m_shownUser.toUtf8().left(1000);
    qToLittleEndian<quint16>(quint16(user.size()), number);
    header.append(reinterpret_cast<const char*>(number), 2);
    header.append(user);
    unsigned char checksum[ChecksumSize];
    crypto_generichash(checksum, ChecksumSize, reinterpret_cast<const unsigned char*>(header.constData()),
                       size_t(header.size()), nullptr, 0);
    header.append(reinterpret_cast<const char*>(checksum), ChecksumSize);
    return header;
}

QByteArray SealedFile::seal(const QByteArray& image) const {
    const QByteArray header = headerBytes();
    return header + encrypt(image, m_fileKey, header);
}

QByteArray SealedFile::open(const QByteArray& fileBytes) const {
    const Header h = readHeader(fileBytes);
    std::optional<QByteArray> image =
        decrypt(QByteArrayView(fileBytes).sliced(h.header.size()), m_fileKey, h.header);
    if (!image)
        damaged();
    return *image;
}

SealedFile::~SealedFile() { wipe(m_fileKey); }
