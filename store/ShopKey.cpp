/*
 * Makes and keeps the per-folder database key. newRawKey draws 32 random bytes with libsodium and
 * writes them as a SQLCipher raw-key literal, and isRawKey checks a text for that shape.
 * ensureInFolder returns the key already stored in the folder's ini; when there is none, it makes
 * the ini owner-only before writing a fresh key into it.
 */
#include "store/ShopKey.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <sodium.h>

namespace {

constexpr int kKeyBytes = 32;
const auto kKeyEntry = QStringLiteral("Database/Key");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file exists owner-only before anything secret goes into it.
void createOwnerOnly(const QString& path) {
    QFile file(path);
    if (file.exists())
        return;
    // NewOnly fails when the file already exists, so a file that appears after the check above is
    // reported as an error rather than opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw StoreError("cannot create " + path.toStdString());
}

} // namespace

namespace shopkey {

QString newRawKey() {
    if (sodium_init() < 0)
        throw StoreError("libsodium could not be initialised");
    unsigned char bytes[kKeyBytes];
    randombytes_buf(bytes, sizeof bytes);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
    // The stack copy of the random bytes is wiped once the hex text holds them.
    sodium_memzero(bytes, sizeof bytes);
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(hex));
}

bool isRawKey(const QString& key) {
    static const QRegularExpression form(QStringLiteral("^x'[0-9a-fA-F]{64}'$"));
    return form.match(key).hasMatch();
}

QString ensureInFolder(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("Quillmere.ini"));
    {
        const QSettings existing(path, QSettings::IniFormat);
        const QString key = existing.value(kKeyEntry).toString();
        if (!key.isEmpty())
            return key;
    }
    createOwnerOnly(path);
    // An ini that was readable by others is closed before the key goes in.
    if (!QFile::setPermissions(path, kOwnerOnly))
        throw StoreError("cannot make " + path.toStdString() + " owner-only");
    const QString key = newRawKey();
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(kKeyEntry, key);
    ini.sync();
    // sync flushes the write, and status reports whether it failed. The permissions are set again
    // afterwards, so the ini holding the key ends up owner-only whatever the write did to them.
    if (ini.status() != QSettings::NoError || !QFile::setPermissions(path, kOwnerOnly))
        throw StoreError("cannot write the key to " + path.toStdString());
    return key;
}

} // namespace shopkey
