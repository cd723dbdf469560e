#pragma once

#include <QString>

// Each shop file made by this program gets a key of its own: 256 random bits in SQLCipher's raw
// form, which opens the file without the slow derivation of a key from a passphrase.
namespace shopkey {

// "x'" + 64 lower-case hex digits + "'".
QString newRawKey();
bool isRawKey(const QString& key);

// The database key in Quillmere.ini in `folder`: the one already there, else a fresh raw key
// written there first (the file made owner-only). Throws StoreError when it cannot be written.
QString ensureInFolder(const QString& folder);

} // namespace shopkey
