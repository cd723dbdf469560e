#pragma once
// The TLS rules both ends share: TLS 1.3 only, each side shows its own certificate and demands
// the peer's, and no certificate authority is trusted, so a peer is accepted by its fingerprint.
#include "agent/net/Identity.h"

#include <QList>
#include <QSslConfiguration>
#include <QSslError>

namespace agent::net {

QSslConfiguration tlsConfiguration(const Identity& identity);

// True when every error is one a self-signed `peer` certificate raises by being self-signed
// (untrusted, self-signed, not issued for this host name) and names no other certificate.
// Expiry, bad signatures, a missing certificate and the like are never forgiven.
bool onlySelfSignedErrors(const QList<QSslError>& errors, const QSslCertificate& peer);

} // namespace agent::net
