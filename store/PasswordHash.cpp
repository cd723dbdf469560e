/*
 * Hashes and checks login passwords with libsodium's password-hash string format, which keeps its
 * salt and cost settings inside the text.
 */
#include "store/PasswordHash.h"

#include "store/StoreError.h"

#include <sodium.h>

namespace {
void ensureSodium() {
    // The static keeps sodium_init's result from the first call, so a failure there throws on
    // every later call as well.
    static const int ready = sodium_init();
    if (ready < 0)
        throw StoreError("libsodium could not be initialised");
}
} // namespace

namespace password {

QString hash(const QString& clear) {
    ensureSodium();
    const QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw StoreError("password hashing ran out of memory");
    // The output is a NUL-terminated ASCII string, so reading it as Latin-1 leaves it unchanged.
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& typed) {
    ensureSodium();
    const QByteArray stored = storedHash.toLatin1();
    // An empty stored text, or one too long to fit crypto_pwhash_STRBYTES with its terminator,
    // counts as a mismatch without calling libsodium.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

} // namespace password
