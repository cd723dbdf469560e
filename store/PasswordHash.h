#pragma once

#include <QString>

namespace password {
// Argon2id hash in libsodium's self-describing text form. Throws StoreError if hashing fails.
QString hash(const QString& clear);
// Exact, case-sensitive check of a typed password against a stored hash.
bool verify(const QString& storedHash, const QString& typed);
} // namespace password
