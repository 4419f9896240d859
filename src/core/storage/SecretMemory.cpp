/*
 * Wipes byte arrays and text in place, and keeps fixed-size keys in libsodium's guarded
 * allocations. Each SecretKey owns its own zeroed buffer from guarded(), which starts libsodium
 * first and throws DbError if it cannot start or allocate. Copying copies the bytes into the
 * target's buffer, and equality runs in constant time through sodium_memcmp.
 */
#include "SecretMemory.h"

#include "DbError.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstring>
#include <algorithm>

void wipe(QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // Detaching gives this object its own buffer, so the zeroing writes only to it and not to
    // another array sharing it.
    bytes.detach();
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipe(QString& text) {
    if (text.isEmpty())
        return;
    text.detach();
    // The size counts QChar units of two bytes each: five characters zero ten bytes.
    sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

namespace {

unsigned char* guarded() {
    if (sodium_init() < 0)
        throw DbError(SQLITE_ERROR, QStringLiteral("The encryption library could not start."));
    auto* bytes = static_cast<unsigned char*>(sodium_malloc(SecretKey::Size));
    if (!bytes)
        throw DbError(SQLITE_NOMEM, QStringLiteral("Out of memory for a key."));
    // A zeroed start leaves the tail at zero when a shorter input fills only part of the key.
    sodium_memzero(bytes, SecretKey::Size);
    return bytes;
}

} // namespace

SecretKey::SecretKey() : m_bytes(guarded()) {}

SecretKey::SecretKey(const QByteArray& bytes) : m_bytes(guarded()) {
    // At most Size bytes are copied. A 20-byte input fills the first 20 and leaves the last 12 at
    // zero; a 40-byte input keeps only its first 32.
    std::memcpy(m_bytes, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), Size)));
}

SecretKey::SecretKey(const SecretKey& other) : m_bytes(guarded()) { std::memcpy(m_bytes, other.m_bytes, Size); }

// Assignment reuses this key's existing buffer, so nothing is allocated or freed.
SecretKey& SecretKey::operator=(const SecretKey& other) {
    std::memcpy(m_bytes, other.m_bytes, Size);
    return *this;
}

SecretKey::~SecretKey() { sodium_free(m_bytes); }

bool SecretKey::operator==(const SecretKey& other) const { return sodium_memcmp(m_bytes, other.m_bytes, Size) == 0; }
