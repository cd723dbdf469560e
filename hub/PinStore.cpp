/*
 * Keeps the map from certificate fingerprint to computer number in a JSON object whose keys are
 * the fingerprints in hex and whose values are the computer numbers. load checks every entry into
 * a scratch map and adopts it only when all of them pass. pin and unpin edit a copy of the map and
 * hand it to save, which replaces the in-memory map only after the file is committed, so memory
 * and disk change together or not at all.
 */
#include "hub/PinStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace hub {

namespace {

// A fingerprint is 32 raw bytes, which is 64 hex digits as a key in the file.
constexpr qsizetype kFingerprintBytes = 32;

// Callers may pass a null error pointer when they do not want the text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

PinStore::PinStore(QString path) : path(std::move(path)) {}

bool PinStore::load(QString* error) {
    QFile file(path);
    // No file yet means no pins; the map is cleared so a reload after the file is removed forgets
    // the old pins.
    if (!file.exists()) {
        byFingerprint.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        setError(error, QStringLiteral("%1 is not a list of paired PCs.").arg(path));
        return false;
    }
    QMap<QByteArray, QString> read;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray fingerprint = QByteArray::fromHex(it.key().toLatin1());
        const QString computer = it.value().toString();
        // A key must decode to exactly 32 bytes and encode back to the same text, so uppercase or
        // stray characters count as damaged because toHex gives lowercase. Empty computer numbers
        // are rejected, and so is a computer number used twice, which keeps fingerprintOf to one
        // answer.
        if (fingerprint.size() != kFingerprintBytes || fingerprint.toHex() != it.key().toLatin1() ||
            computer.isEmpty() || read.values().contains(computer)) {
            setError(error, QStringLiteral("%1 has a damaged entry: %2").arg(path, it.key()));
            return false;
        }
        read.insert(fingerprint, computer);
    }
    // Assigned only after every entry passed, so a failed load leaves the pins already in memory
    // untouched.
    byFingerprint = read;
    return true;
}

std::optional<QString> PinStore::computerOf(const QByteArray& fingerprint) const {
    const auto it = byFingerprint.find(fingerprint);
    return it == byFingerprint.end() ? std::nullopt : std::optional<QString>(*it);
}

QByteArray PinStore::fingerprintOf(const QString& computer) const {
    // Gives an empty QByteArray for an unknown computer; callers test isEmpty rather than an
    // optional.
    return byFingerprint.key(computer);
}

bool PinStore::pin(const QByteArray& fingerprint, const QString& computer, QString* error) {
    if (fingerprint.size() != kFingerprintBytes || computer.isEmpty()) {
        setError(error, QStringLiteral("A PC needs a certificate and a computer number."));
        return false;
    }
    QMap<QByteArray, QString> next = byFingerprint;
    // Drops the computer's previous pin; when it had none, key gives an empty array and nothing is
    // removed. The insert then overwrites any other name this fingerprint held, so pinning A's
    // fingerprint as "3" while it was "1" leaves only A -> "3".
    next.remove(next.key(computer));
    next.insert(fingerprint, computer);
    return save(next, error);
}

bool PinStore::unpin(const QString& computer, QString* error) {
    QMap<QByteArray, QString> next = byFingerprint;
    // An unknown computer is not an error, and nothing is written.
    if (!next.remove(next.key(computer)))
        return true;
    return save(next, error);
}

bool PinStore::save(const QMap<QByteArray, QString>& next, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot make the folder %1.").arg(folder));
        return false;
    }
    QJsonObject object;
    for (auto it = next.begin(); it != next.end(); ++it)
        object.insert(QString::fromLatin1(it.key().toHex()), it.value());
    QSaveFile file(path);
    // Permissions go on before any bytes are written, and commit replaces the old file only if
    // every earlier step succeeded.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(QJsonDocument(object).toJson()) >= 0 && file.commit();
    if (!written) {
        setError(error, QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Memory follows the file only after the commit.
    byFingerprint = next;
    return true;
}

} // namespace hub
