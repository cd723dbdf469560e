/*
 * Checks pairingCode, which turns the agent's and the hub's certificate fingerprints into a
 * six-digit code that both screens show. initTestCase makes four throw-away certificates with the
 * openssl command and keeps their SHA-256 digests. The other slots check that the code is the same
 * whichever side computes it and differs for any other peer. They also check that it stays the
 * same when read again from disk and matches a BLAKE2b-512 digest computed separately. Last, they
 * check that it keeps leading zeros and that anything other than a 32-byte print is refused.
 */
#include "agent/PairingCode.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using agent::pairingCode;

namespace {

// A throw-away self-signed certificate, as the agent and the hub make at install.
QByteArray makeCertificateFingerprint(const QString& folder, const QString& name) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // Makes an unencrypted (-nodes) P-256 key and a certificate valid for one day, written to
    // NAME.key and NAME.pem in the folder.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=" + name, "-keyout", name + ".key", "-out",
                   name + ".pem"});
    // A missing openssl, a run over 30 s or a failed run gives an empty result, which then fails
    // the 32-byte check in initTestCase.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(folder + '/' + name + ".pem");
    // The file must hold exactly one certificate; its SHA-256 digest is the 32-byte fingerprint.
    return certificates.size() == 1 ? certificates.first().digest(QCryptographicHash::Sha256)
                                    : QByteArray();
}

} // namespace

class TestPairingCode : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Filled once by initTestCase and read by every other slot.
    QByteArray agentPrint, hubPrint, otherHubPrint, otherAgentPrint;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        agentPrint = makeCertificateFingerprint(folder.path(), "agent");
        hubPrint = makeCertificateFingerprint(folder.path(), "hub");
        otherHubPrint = makeCertificateFingerprint(folder.path(), "fakehub");
        otherAgentPrint = makeCertificateFingerprint(folder.path(), "otheragent");
        for (const QByteArray& print : {agentPrint, hubPrint, otherHubPrint, otherAgentPrint})
            QCOMPARE(print.size(), 32);
    }

    void bothScreensShowTheSameCode() {
        const auto onAgent = pairingCode(agentPrint, hubPrint);
        // The hub passes its own print first, so equal codes show that argument order does not
        // matter.
        const auto onHub = pairingCode(hubPrint, agentPrint);
        QVERIFY(onAgent);
        QCOMPARE(onAgent, onHub);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(*onAgent).hasMatch());
    }

    void anotherPeerGivesAnotherCode() {
        const auto paired = pairingCode(agentPrint, hubPrint);
        QVERIFY(pairingCode(agentPrint, otherHubPrint) != paired);
        QVERIFY(pairingCode(otherAgentPrint, hubPrint) != paired);
        QVERIFY(pairingCode(otherAgentPrint, otherHubPrint) != paired);
    }

    // Read again from the files, the pair gives the code it gave before.
    void stableForTheSamePair() {
        const auto first = pairingCode(agentPrint, hubPrint);
        const QByteArray again = QSslCertificate::fromPath(folder.filePath("agent.pem"))
                                     .first()
                                     .digest(QCryptographicHash::Sha256);
        QCOMPARE(pairingCode(again, hubPrint), first);
    }

    // BLAKE2b-512 (crypto_generichash at its longest) computed by openssl instead of libsodium.
    void derivedFromBothFingerprints() {
        // Rebuilds the expected input: the prefix, then the lower print, then the higher, which is
        // what makes the code independent of argument order.
        const auto& [low, high] = std::minmax(agentPrint, hubPrint);
        QFile input(folder.filePath("pair.bin"));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(QByteArray("quillmere-pairing-v1") + low + high);
        input.close();
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"dgst", "-blake2b512", "-binary", input.fileName()});
        QVERIFY(openssl.waitForFinished(30000));
        const QByteArray digest = openssl.readAllStandardOutput();
        QCOMPARE(digest.size(), 64);
        quint64 number = 0;
        // The first 8 digest bytes are read big-endian into a 64-bit number, and its remainder mod
        // 1000000, padded to six digits, is the expected code; a remainder of 4217 is written
        // 004217.
        for (int i = 0; i < 8; ++i)
            number = (number << 8) | quint8(digest[i]);
        QCOMPARE(*pairingCode(agentPrint, hubPrint),
                 QStringLiteral("%1").arg(number % 1000000, 6, 10, QLatin1Char('0')));
    }

    void codesKeepTheirLeadingZeros() {
        bool sawLeadingZero = false;
        for (int i = 0; i < 256; ++i) {
            // 256 pairs of constant-byte prints give enough codes that the test expects at least
            // one to start with 0.
            const auto code = pairingCode(QByteArray(32, char(i)), QByteArray(32, char(255 - i)));
            QVERIFY(code && code->size() == 6);
            sawLeadingZero = sawLeadingZero || code->startsWith(u'0');
        }
        QVERIFY(sawLeadingZero);
    }

    void refusesWhatIsNotAFingerprint_data() {
        QTest::addColumn<QByteArray>("print");
        // Each row must be refused as either argument: 0, 20 and 64 bytes, where only 32 bytes is
        // a SHA-256 fingerprint.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("SHA-1 size") << QByteArray(20, 'a');
        QTest::newRow("hex text") << QByteArray(64, 'a');
    }

    void refusesWhatIsNotAFingerprint() {
        QFETCH(QByteArray, print);
        QVERIFY(!pairingCode(print, hubPrint));
        QVERIFY(!pairingCode(hubPrint, print));
    }
};

QTEST_GUILESS_MAIN(TestPairingCode)
#include "tst_pairingcode.moc"
