/*
 * Derives a six-digit pairing code from two 32-byte certificate fingerprints by hashing a fixed
 * domain string and both fingerprints in sorted order with libsodium's generic hash. Input of the
 * wrong size, or a failed sodium_init, gives no code.
 */
#include "agent/PairingCode.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace agent {

namespace {

constexpr qsizetype kFingerprintBytes = 32;
constexpr char kDomain[] = "quillmere-pairing-v1";

} // namespace

std::optional<QString> pairingCode(const QByteArray& fingerprint,
                                   const QByteArray& peerFingerprint) {
    if (fingerprint.size() != kFingerprintBytes || peerFingerprint.size() != kFingerprintBytes)
        return std::nullopt;
    if (sodium_init() < 0)
        return std::nullopt;
    // Sorting the pair makes both sides hash the same bytes, whichever fingerprint is their own.
    const auto [low, high] = std::minmax(fingerprint, peerFingerprint);
    const QByteArray input = QByteArray(kDomain) + low + high;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(input.constData()),
                       std::size_t(input.size()), nullptr, 0);
    // The first 8 bytes, big-endian; the bias of reducing 2^64 by a million is negligible.
    quint64 number = 0;
    for (std::size_t i = 0; i < 8; ++i)
        number = (number << 8) | digest[i];
    // E.g. 42 becomes "000042".
    return QStringLiteral("%1").arg(number % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace agent
