#pragma once
// Which certificate is which of the café's computers: fingerprint (hex of the raw SHA-256) ->
// computer number, in pcs.json in the hub's state folder. Only the owner may read it (0600), and
// every change is written whole to a new file that replaces the old one, so a crash mid-write
// leaves the previous pins, never half of them.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace hub {

class PinStore {
public:
    explicit PinStore(QString path);

    // A missing file is an empty list; an unreadable one is an error, and nothing is loaded, so
    // the next save cannot silently wipe pins that were only misread.
    bool load(QString* error = nullptr);

    std::optional<QString> computerOf(const QByteArray& fingerprint) const;
    QByteArray fingerprintOf(const QString& computer) const;
    const QMap<QByteArray, QString>& pins() const { return byFingerprint; }

    // Both store the change before they return true; on failure the pins stay as they were.
    // A computer has one certificate: pinning another one in its name replaces the old pin.
    bool pin(const QByteArray& fingerprint, const QString& computer, QString* error = nullptr);
    bool unpin(const QString& computer, QString* error = nullptr);

private:
    bool save(const QMap<QByteArray, QString>& next, QString* error);

    QString path;
    QMap<QByteArray, QString> byFingerprint;
};

} // namespace hub
