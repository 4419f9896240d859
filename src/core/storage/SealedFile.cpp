/*
 * Encrypts a whole database image into one file, and opens it again, with libsodium. A random file
 * key encrypts the image with XChaCha20-Poly1305. The header wraps that key twice: once under an
 * Argon2id key derived from the password, and once for a recovery key (a second wrap in version 1,
 * a sealed box to a key pair derived from the recovery key in version 2). headerBytes() writes the
 * header with a checksum and readHeader() parses and checks it. seal() and open() bind the whole
 * header into the image's encryption. create() and rekeyed() make new keys, and unlock() recovers
 * the file key from either secret.
 */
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

// Magic, version, KDF cost, salt, the password's wrap of the file key, the
// recovery's (version 1: a second wrap; version 2: a public key and the file
// key sealed to it), the shown user name, then a checksum of all that, so a
// damaged header is told from a wrong password.
constexpr char Magic[] = "TMRLSEAL";
constexpr int MagicSize = 8;
constexpr quint16 FirstVersion = 1;
constexpr quint16 Version = 2;
constexpr int KeySize = SecretKey::Size;
constexpr int NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int SaltSize = crypto_pwhash_SALTBYTES;
constexpr int WrapSize = NonceSize + KeySize + TagSize;
constexpr int PublicKeySize = crypto_box_PUBLICKEYBYTES;
constexpr int BoxSize = crypto_box_SEALBYTES + KeySize;
// That is 8 + 2 + 8 + 8 + SaltSize bytes, so the salt starts at byte 26.
constexpr int FixedSize = MagicSize + 2 + 8 + 8 + SaltSize; // what the password's wrap is bound to
constexpr int ChecksumSize = crypto_generichash_BYTES;
constexpr int RecoveryBytes = 20;
// 20 random bytes are 160 bits, which makes 32 symbols of 5 bits each.
constexpr int RecoverySymbols = RecoveryBytes * 8 / 5;
// 32 symbols, one for each 5-bit value; I, L, O and U are absent, which is why recoveryBytesOf
// maps I, L and O onto digits.
constexpr char RecoveryAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// One 32-byte size serves as SecretKey, the AEAD key and the sealed-box seed.
static_assert(KeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES && KeySize == crypto_box_SEEDBYTES);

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

// The trailer is a second WrapSize wrap in version 1; in version 2 it is a public key followed by
// a sealed box.
int recoveryTrailerSize(quint16 version) { return version == FirstVersion ? WrapSize : PublicKeySize + BoxSize; }

// The key is Argon2id over the file's own salt and cost; any failure is reported as running out of
// memory, and the secret text is wiped either way.
SecretKey passwordKey(const QString& password, const QByteArray& salt, const SealedFile::Cost& cost) {
    // As the login compares it: letter case never matters.
    QByteArray secret = password.toLower().toUtf8();
    SecretKey key;
    const int result = crypto_pwhash(key.data(), KeySize, secret.constData(), quint64(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), cost.operations,
                                     size_t(cost.memoryBytes), crypto_pwhash_ALG_ARGON2ID13);
    wipe(secret);
    if (result != 0)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory while deriving the key from the password."));
    return key;
}

// Exactly the key's 32 letters and digits, as written down: any case,
// with or without dashes and spaces, O for 0, I and L for 1.
std::optional<QByteArray> recoveryBytesOf(const QString& text) {
    // Each symbol adds 5 bits to buffer, and whenever 8 or more are pending the top byte is taken
    // out, so 32 symbols give exactly 20 bytes. For example, "0G" is 0 then 16: after G, 10 bits
    // are pending and the byte is 16 >> 2 = 4, with 2 bits kept.
    QByteArray raw;
    quint32 buffer = 0;
    int bits = 0;
    int symbols = 0;
    for (QChar c : text.toUpper()) {
        if (c.isSpace() || c == QLatin1Char('-'))
            continue;
        // toLatin1 gives 0 for a character outside Latin-1, and that 0 is refused before strchr,
        // which would otherwise match the alphabet's terminator.
        char letter = c.toLatin1();
        letter = letter == 'O' ? '0' : (letter == 'I' || letter == 'L') ? '1' : letter;
        const char* at = letter ? std::strchr(RecoveryAlphabet, letter) : nullptr;
        // Only accepted symbols are counted: a 33rd fails at once, and fewer than 32 fail after
        // the loop.
        if (!at || ++symbols > RecoverySymbols)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(at - RecoveryAlphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            raw.append(char((buffer >> bits) & 0xff));
        }
    }
    if (symbols != RecoverySymbols)
        return std::nullopt;
    return raw;
}

// Does the reverse: 8 bits in, 5 bits out, highest first. A dash goes in whenever the text's
// length is 4 more than a multiple of 5, so 20 bytes print as eight groups of four joined by
// dashes.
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

// Version 1: the key the recovery key's wrap is made with.
SecretKey firstVersionRecoveryKey(const QByteArray& raw, const QByteArray& salt) {
    SecretKey key;
    crypto_generichash(key.data(), KeySize, reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()));
    return key;
}

// Version 2: the key pair the recovery key stands for.
struct RecoveryPair {
    QByteArray publicKey;
    SecretKey secretKey;
};
// The seed is an unkeyed hash of the raw bytes, so a recovery key always gives the same key pair.
// Only the public key is stored; the secret key is derived again from the typed key.
RecoveryPair recoveryPair(const QByteArray& raw) {
    SecretKey seed;
    crypto_generichash(seed.data(), KeySize, reinterpret_cast<const unsigned char*>(raw.constData()), size_t(raw.size()),
                       nullptr, 0);
    RecoveryPair pair{QByteArray(PublicKeySize, Qt::Uninitialized), {}};
    crypto_box_seed_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()), pair.secretKey.data(), seed.data());
    return pair;
}

// The output is nonce, ciphertext, then tag: NonceSize + size + TagSize bytes. The nonce is random
// on each call. bound is authenticated but not stored, so decrypt must be given the same bytes.
QByteArray encrypt(QByteArrayView plain, const SecretKey& key, QByteArrayView bound) {
    QByteArray out = randomBytes(NonceSize);
    out.resize(NonceSize + plain.size() + TagSize);
    unsigned long long written = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + NonceSize, &written,
                                               reinterpret_cast<const unsigned char*>(plain.data()), quint64(plain.size()),
                                               reinterpret_cast<const unsigned char*>(bound.data()), quint64(bound.size()),
                                               nullptr, bytes, key.data());
    return out;
}

// Decrypts into `plain`, which holds the sealed size less nonce and tag.
bool decrypt(QByteArrayView sealed, const SecretKey& key, QByteArrayView bound, unsigned char* plain) {
    // Anything shorter than nonce plus tag is refused. A wrong key, changed bytes or a different
    // bound also make the call fail, and false is returned.
    if (sealed.size() < NonceSize + TagSize)
        return false;
    unsigned long long written = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    return crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &written, nullptr, bytes + NonceSize,
                                                      quint64(sealed.size() - NonceSize),
                                                      reinterpret_cast<const unsigned char*>(bound.data()),
                                                      quint64(bound.size()), bytes, key.data()) == 0;
}

// crypto_box_seal needs only the public key, so a new file key can be sealed to an existing
// recovery key without that key being known.
QByteArray sealToRecovery(const SecretKey& fileKey, const QByteArray& publicKey) {
    QByteArray box(BoxSize, Qt::Uninitialized);
    crypto_box_seal(reinterpret_cast<unsigned char*>(box.data()), fileKey.data(), KeySize,
                    reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return box;
}

// The header's fields as read.
struct Header {
    quint16 version = 0;
    SealedFile::Cost cost;
    QByteArray salt, passwordWrap, recoveryWrap, recoveryPublicKey, header;
    QString shownUser;
};

// The checks run in order: magic, room for the version, a known version, room up to the user-name
// length, the full length, then the checksum. Cost, salt and the wraps are read only after all of
// these pass.
Header readHeader(QByteArrayView file) {
    if (!file.startsWith(QByteArrayView(Magic, MagicSize)))
        throw DbError(SQLITE_NOTADB, QStringLiteral("The file is not an encrypted Tamarindledger data file."));
    const auto* bytes = reinterpret_cast<const uchar*>(file.data());
    if (file.size() < MagicSize + 2)
        damaged();
    Header h;
    h.version = qFromLittleEndian<quint16>(bytes + MagicSize);
    if (h.version == 0)
        damaged();
    if (h.version > Version)
        throw DbError(SQLITE_NOTADB, QStringLiteral("The file was written by a newer version of Tamarindledger."));
    // The user-name length follows the fixed part, the password wrap and this version's recovery
    // trailer.
    const qsizetype userAt = FixedSize + WrapSize + recoveryTrailerSize(h.version);
    if (file.size() < userAt + 2)
        damaged();
    const int userSize = qFromLittleEndian<quint16>(bytes + userAt);
    const qsizetype checksumAt = userAt + 2 + userSize;
    if (file.size() < checksumAt + ChecksumSize)
        damaged();
    unsigned char checksum[ChecksumSize];
    // The checksum is unkeyed, so it tells a damaged header apart from a wrong password; the
    // password wrap's own tag is what tests the password.
    crypto_generichash(checksum, ChecksumSize, bytes, size_t(checksumAt), nullptr, 0);
    if (sodium_memcmp(checksum, bytes + checksumAt, ChecksumSize) != 0)
        damaged();
    h.cost.operations = qFromLittleEndian<quint64>(bytes + MagicSize + 2);
    h.cost.memoryBytes = qFromLittleEndian<quint64>(bytes + MagicSize + 10);
    // A cost no version of the program sets would stall the machine before
    // the password is even tried.
    const SealedFile::Cost least = SealedFile::Cost::least();
    const SealedFile::Cost most = SealedFile::Cost::most();
    if (h.cost.operations < least.operations || h.cost.operations > most.operations ||
        h.cost.memoryBytes < least.memoryBytes || h.cost.memoryBytes > most.memoryBytes)
        damaged();
    h.salt = file.sliced(MagicSize + 18, SaltSize).toByteArray();
    h.passwordWrap = file.sliced(FixedSize, WrapSize).toByteArray();
    if (h.version == FirstVersion) {
        h.recoveryWrap = file.sliced(FixedSize + WrapSize, WrapSize).toByteArray();
    } else {
        h.recoveryPublicKey = file.sliced(FixedSize + WrapSize, PublicKeySize).toByteArray();
        h.recoveryWrap = file.sliced(FixedSize + WrapSize + PublicKeySize, BoxSize).toByteArray();
    }
    h.shownUser = QString::fromUtf8(file.sliced(userAt + 2, userSize));
    // h.header keeps the exact bytes up to and including the checksum; open() passes them as
    // associated data for the image.
    h.header = file.first(checksumAt + ChecksumSize).toByteArray();
    return h;
}

} // namespace

// This is measured once per process: 2 passes at 64 MiB are timed, then the pass count is scaled
// toward half a second and kept within 1 to 32. For example, 0.25 s gives 0.5 / 0.25 * 2 = 4
// passes; the 1e-3 floor keeps the division finite.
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

// least() and most() bound the costs readHeader accepts.
SealedFile::Cost SealedFile::Cost::least() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

SealedFile::Cost SealedFile::Cost::most() { return {64, 64ull << 20}; }

bool SealedFile::isSealed(const QByteArray& fileStart) { return fileStart.startsWith(QByteArrayView(Magic, MagicSize)); }

// Returns false also when the file cannot be opened.
bool SealedFile::isSealedFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isSealed(file.read(MagicSize));
}

// The file key, cost and salt are set before both wraps, which need them. The recovery key's text
// is handed back through recoveryKeyText and is not kept in the object.
SealedFile SealedFile::create(const QString& password, QString& recoveryKeyText, Cost cost) {
    startSodium();
    SealedFile sealed;
    sealed.m_version = Version;
    randombytes_buf(sealed.m_fileKey.data(), KeySize);
    sealed.m_cost = cost;
    sealed.m_salt = randomBytes(SaltSize);
    sealed.wrapForRecovery(recoveryKeyText);
    sealed.wrapForPassword(password);
    return sealed;
}

// Makes a fresh file key and salt, keeping the same cost and shown user. Recovery::Keep reuses the
// stored public key only for a version 2 file, sealing the new file key to it and leaving
// recoveryKeyText empty. Otherwise a new recovery key is made and its text returned, because a
// version 1 file has no public key to seal to.
SealedFile SealedFile::rekeyed(const QString& password, QString& recoveryKeyText, Recovery recovery) const {
    SealedFile next;
    next.m_version = Version;
    randombytes_buf(next.m_fileKey.data(), KeySize);
    next.m_cost = m_cost;
    next.m_salt = randomBytes(SaltSize);
    next.m_shownUser = m_shownUser;
    recoveryKeyText.clear();
    if (recovery == Recovery::Keep && m_version == Version) {
        next.m_recoveryPublicKey = m_recoveryPublicKey;
        next.m_recoveryWrap = sealToRecovery(next.m_fileKey, m_recoveryPublicKey);
    } else {
        next.wrapForRecovery(recoveryKeyText);
    }
    next.wrapForPassword(password);
    return next;
}

void SealedFile::wrapForRecovery(QString& recoveryKeyText) {
    QByteArray raw = randomBytes(RecoveryBytes);
    recoveryKeyText = recoveryText(raw);
    const RecoveryPair pair = recoveryPair(raw);
    wipe(raw);
    m_recoveryPublicKey = pair.publicKey;
    m_recoveryWrap = sealToRecovery(m_fileKey, pair.publicKey);
}

// The wrap is bound only to the first FixedSize bytes, which do not contain the wrap itself; that
// is why headerBytes can be used here before m_passwordWrap is set.
void SealedFile::wrapForPassword(const QString& password) {
    const SecretKey key = passwordKey(password, m_salt, m_cost);
    m_passwordWrap = encrypt(QByteArrayView(m_fileKey.data(), KeySize), key, headerBytes().first(FixedSize));
}

SealedFile SealedFile::unlockWithPassword(const QByteArray& fileBytes, const QString& password) {
    return unlock(fileBytes, Secret::Password, password);
}

SealedFile SealedFile::unlockWithRecoveryKey(const QByteArray& fileBytes, const QString& recoveryKeyText) {
    return unlock(fileBytes, Secret::RecoveryKey, recoveryKeyText);
}

// The file key is decrypted straight into the result. Every other field is copied from the header
// as read, so sealing again keeps the same version, cost, salt and wraps.
SealedFile SealedFile::unlock(const QByteArray& fileBytes, Secret kind, const QString& secret) {
    startSodium();
    const Header h = readHeader(fileBytes);
    SealedFile sealed;
    bool opened = false;
    if (kind == Secret::Password) {
        const SecretKey key = passwordKey(secret, h.salt, h.cost);
        opened = decrypt(h.passwordWrap, key, QByteArrayView(h.header).first(FixedSize), sealed.m_fileKey.data());
    } else {
        // A text that is not exactly 32 alphabet symbols is refused before any key work.
        std::optional<QByteArray> raw = recoveryBytesOf(secret);
        if (!raw)
            throw DbError(SQLITE_AUTH, QStringLiteral("The recovery key is wrong: it is 32 letters and digits in "
                                                      "groups of four."));
        if (h.version == FirstVersion) {
            const SecretKey key = firstVersionRecoveryKey(*raw, h.salt);
            opened = decrypt(h.recoveryWrap, key, QByteArrayView(h.header).first(FixedSize), sealed.m_fileKey.data());
        } else {
            const RecoveryPair pair = recoveryPair(*raw);
            // The derived public key must match the stored one first, so a wrong recovery key
            // fails without opening the box.
            opened = pair.publicKey == h.recoveryPublicKey &&
                     crypto_box_seal_open(sealed.m_fileKey.data(),
                                          reinterpret_cast<const unsigned char*>(h.recoveryWrap.constData()), BoxSize,
                                          reinterpret_cast<const unsigned char*>(pair.publicKey.constData()),
                                          pair.secretKey.data()) == 0;
        }
        wipe(*raw);
    }
    if (!opened)
        throw DbError(SQLITE_AUTH, kind == Secret::Password ? QStringLiteral("The password is wrong.")
                                                            : QStringLiteral("The recovery key is wrong."));
    sealed.m_version = h.version;
    sealed.m_cost = h.cost;
    sealed.m_salt = h.salt;
    sealed.m_passwordWrap = h.passwordWrap;
    sealed.m_recoveryWrap = h.recoveryWrap;
    sealed.m_recoveryPublicKey = h.recoveryPublicKey;
    sealed.m_shownUser = h.shownUser;
    return sealed;
}

QString SealedFile::shownUserOf(const QByteArray& fileBytes) { return readHeader(fileBytes).shownUser; }

// Returns the magic, fixed fields and password wrap, or empty bytes when the input is not an
// encrypted file or is too short.
QByteArray SealedFile::passwordWrapping(const QByteArray& fileBytes) {
    if (!isSealed(fileBytes) || fileBytes.size() < FixedSize + WrapSize)
        return {};
    return fileBytes.left(FixedSize + WrapSize);
}

// The layout is magic, version, operations and memoryBytes (little-endian), salt, the password
// wrap (or WrapSize zeros while none exists), the recovery trailer for this version, a 2-byte user
// length and the user name, then a checksum of everything before it.
QByteArray SealedFile::headerBytes() const {
    QByteArray header(Magic, MagicSize);
    uchar number[8];
    qToLittleEndian<quint16>(m_version, number);
    header.append(reinterpret_cast<const char*>(number), 2);
    qToLittleEndian<quint64>(m_cost.operations, number);
    header.append(reinterpret_cast<const char*>(number), 8);
    qToLittleEndian<quint64>(m_cost.memoryBytes, number);
    header.append(reinterpret_cast<const char*>(number), 8);
    header.append(m_salt);
    header.append(m_passwordWrap.isEmpty() ? QByteArray(WrapSize, '\0') : m_passwordWrap);
    if (m_version == FirstVersion) {
        header.append(m_recoveryWrap);
    } else {
        header.append(m_recoveryPublicKey);
        header.append(m_recoveryWrap);
    }
    // The name is cut to 1000 bytes so that its length fits the 2-byte field.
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

// The whole header, checksum included, is the associated data, so a change to any header byte
// makes open() fail.
QByteArray SealedFile::seal(const QByteArray& image) const {
    const QByteArray header = headerBytes();
    return header + encrypt(image, m_fileKey, header);
}

// readHeader finds where the header ends; the rest is nonce, ciphertext and tag. A failed
// decryption wipes the partly filled buffer before damage is reported.
QByteArray SealedFile::open(const QByteArray& fileBytes) const {
    const Header h = readHeader(fileBytes);
    const QByteArrayView sealed = QByteArrayView(fileBytes).sliced(h.header.size());
    if (sealed.size() < NonceSize + TagSize)
        damaged();
    QByteArray image(sealed.size() - NonceSize - TagSize, Qt::Uninitialized);
    if (!decrypt(sealed, m_fileKey, h.header, reinterpret_cast<unsigned char*>(image.data()))) {
        wipe(image);
        damaged();
    }
    return image;
}
