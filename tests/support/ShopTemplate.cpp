#include "tests/support/ShopTemplate.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QTemporaryDir>

namespace {

// The salt is the file's first 16 bytes; the key is 32 bytes of PBKDF2-HMAC over the passphrase.
constexpr qint64 kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// Holds the key derivation settings; known is set only when the algorithm is recognised and the
// iteration count is above zero.
struct KeyDerivation {
    QCryptographicHash::Algorithm hash = QCryptographicHash::Sha1;
    int iterations = 0;
    bool known = false;
};

// SQLCipher 3 names no algorithm (always HMAC-SHA1); 4 answers PBKDF2_HMAC_SHA1/256/512.
KeyDerivation keyDerivation(Database& db) {
    KeyDerivation kdf;
    // If kdf_iter returns no row, the derivation stays unknown and no raw key is attempted.
    Statement iterations(db, "PRAGMA kdf_iter");
    if (!iterations.next())
        return kdf;
    kdf.iterations = static_cast<int>(iterations.integer(0));
    Statement algorithm(db, "PRAGMA cipher_kdf_algorithm");
    const QString name = algorithm.next() ? algorithm.text(0) : QString();
    if (name.isEmpty() || name == QLatin1String("PBKDF2_HMAC_SHA1"))
        kdf.hash = QCryptographicHash::Sha1;
    else if (name == QLatin1String("PBKDF2_HMAC_SHA256"))
        kdf.hash = QCryptographicHash::Sha256;
    else if (name == QLatin1String("PBKDF2_HMAC_SHA512"))
        kdf.hash = QCryptographicHash::Sha512;
    else
        return kdf;
    // An unrecognised algorithm returned above with known still false; here a zero iteration count
    // also leaves it false.
    kdf.known = kdf.iterations > 0;
    return kdf;
}

QString derivedRawKey(const QString& path, const QString& passphrase, const KeyDerivation& kdf) {
    QFile file(path);
    if (!kdf.known || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(kSaltBytes);
    // A file shorter than the salt gives no key.
    if (salt.size() != kSaltBytes)
        return {};
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(kdf.hash, passphrase.toUtf8(), salt,
                                                              kdf.iterations, kKeyBytes);
    // SQLCipher's raw-key form: 32 key bytes become 64 hex digits inside x'...'.
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(key.toHex()));
}

struct Template {
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("Main_Data.mdb"));
    QString fastKey = TempShop::key();

    Template() {
        KeyDerivation kdf;
        {
            // The braces close this connection before the file's salt is read and the derived key
            // is tried on a separate connection.
            Database db(path, TempShop::key(), Database::Mode::CreateNew);
            schema::createFresh(db);
            kdf = keyDerivation(db);
        }
        const QString raw = derivedRawKey(path, TempShop::key(), kdf);
        // The derived key is kept only if it really opens the file, so a wrong guess about the
        // derivation falls back to the passphrase.
        if (!raw.isEmpty() && opensWithKey(path, raw))
            fastKey = raw;
        else
            qWarning("shop template: no raw key; each test connection derives the key again");
    }
};

const Template& shopTemplate() {
    // Built on the first call and destroyed at process exit, which removes the temporary folder
    // with the file.
    static const Template made;
    return made;
}

} // namespace

namespace shoptemplate {

QString path() {
    return shopTemplate().path;
}

QString fastKey() {
    return shopTemplate().fastKey;
}

} // namespace shoptemplate
