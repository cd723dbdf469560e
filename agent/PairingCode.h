#pragma once
// The 6-digit code both screens show while a PC is paired with the hub: a hash over both
// certificates' SHA-256 fingerprints, the same whichever side computes it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace agent {

// Both fingerprints are raw 32-byte SHA-256 digests; anything else gives no code.
std::optional<QString> pairingCode(const QByteArray& fingerprint,
                                   const QByteArray& peerFingerprint);

} // namespace agent
