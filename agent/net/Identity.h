#pragma once
// Who this end of a link is: a self-signed certificate and its private key. Peers know each other
// by the certificate's SHA-256 fingerprint alone, so no certificate authority is involved.
#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <optional>

namespace agent::net {

// Raw SHA-256 of the DER form; empty for a null certificate.
QByteArray fingerprintOf(const QSslCertificate& certificate);

struct Identity {
    QSslCertificate certificate;
    QSslKey key;

    QByteArray fingerprint() const;

    // cert.pem and key.pem in `folder`. loadOrCreate makes them with the `openssl` program
    // (ECDSA P-256, self-signed, CN = commonName, 10 years) when missing: folder 0700, files 0600.
    static std::optional<Identity> load(const QString& folder, QString* error = nullptr);
    static std::optional<Identity> loadOrCreate(const QString& folder, const QString& commonName,
                                                QString* error = nullptr);
};

} // namespace agent::net
