#pragma once

#include <QByteArray>
#include <QString>

// Keys and plain copies of the data kept out of freed memory, swap and core
// dumps as far as the process can.

// Zeroes the bytes (detached first, so no shared copy is left) and empties them.
void wipe(QByteArray& bytes);
void wipe(QString& text);

// A key of fixed size in libsodium's guarded memory: locked in RAM, left
// out of core dumps, fenced by guard pages and zeroed when freed.
class SecretKey {
public:
    static constexpr int Size = 32;
    SecretKey();
    explicit SecretKey(const QByteArray& bytes); // takes the first Size bytes
    SecretKey(const SecretKey& other);
    SecretKey& operator=(const SecretKey& other);
    ~SecretKey();

    unsigned char* data() { return m_bytes; }
    const unsigned char* data() const { return m_bytes; }
    bool operator==(const SecretKey& other) const;

private:
    unsigned char* m_bytes;
};
