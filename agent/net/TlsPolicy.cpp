/*
 * Builds one TLS configuration from an identity and decides which verification errors a
 * self-signed peer may be forgiven.
 */
#include "agent/net/TlsPolicy.h"

#include <QSslSocket>

namespace agent::net {

QSslConfiguration tlsConfiguration(const Identity& identity) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_3OrLater);
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Also stops the system's authorities from being loaded on demand.
    configuration.setCaCertificates({});
    return configuration;
}

bool onlySelfSignedErrors(const QList<QSslError>& errors, const QSslCertificate& peer) {
    // With no peer certificate there is nothing to pin, so no error is forgiven.
    if (peer.isNull())
        return false;
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::HostNameMismatch:
        case QSslError::CertificateUntrusted:
            break;
        default:
            return false;
        }
        // An error that names a certificate must name the peer's own; an error naming none is
        // still accepted.
        if (!error.certificate().isNull() && error.certificate() != peer)
            return false;
    }
    return true;
}

} // namespace agent::net
