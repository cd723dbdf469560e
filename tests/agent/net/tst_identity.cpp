/*
 * Checks Identity::loadOrCreate and Identity::load against real files: permissions and contents of
 * a new identity, reuse on later starts, one result when several net_peer processes create it at
 * once, names with separator characters, damaged files, a lone key, and a missing openssl. File
 * modes are read through QFileInfo, and key–certificate agreement is checked by running openssl
 * itself.
 */
#include "agent/net/Identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using agent::net::fingerprintOf;
using agent::net::Identity;

namespace {

// Mode 0600 for the key and certificate files; the folder also needs the owner's execute bit,
// giving 0700.
constexpr auto kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto kOwnerOnlyFolder = kOwnerOnlyFile | QFile::ExeOwner;

// QFileInfo reports user and owner bits both; only the owner bits are the file's mode.
QFile::Permissions modeOf(const QString& path) {
    // Masks the user bits off, so the result compares equal to the owner-only constants above.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // QVERIFY here returns from this helper only; the calling test keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, which compares unequal to any real PEM
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray opensslOutput(const QStringList& arguments) {
    QProcess openssl;
    openssl.start("openssl", arguments);
    // Empty output stands for failure: not started, over 30 s, or a nonzero exit.
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0
               ? openssl.readAllStandardOutput()
               : QByteArray();
}

} // namespace

class TestIdentity : public QObject {
    Q_OBJECT

    QTemporaryDir root;

private slots:
    void initTestCase() { QVERIFY(root.isValid()); }

    // Made once, private to its owner; later starts read the same key instead of making another.
    void madeOnceThenLoaded() {
        // A nested path, so creation must also make the missing parent folder.
        const QString folder = root.filePath("state/agent");
        QString error;
        const auto made = Identity::loadOrCreate(folder, "PC 07", &error);
        QVERIFY2(made, qPrintable(error));

        QCOMPARE(modeOf(folder), kOwnerOnlyFolder);
        QCOMPARE(modeOf(folder + "/key.pem"), kOwnerOnlyFile);
        QCOMPARE(modeOf(folder + "/cert.pem"), kOwnerOnlyFile);
        // Hidden entries are listed too, so a leftover temporary file would fail the comparison.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"cert.pem", "key.pem"}));

        QCOMPARE(made->certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"PC 07"});
        // Issuer equal to subject: the certificate is self-signed.
        QCOMPARE(made->certificate.issuerDisplayName(), made->certificate.subjectDisplayName());
        QCOMPARE(made->key.algorithm(), QSsl::Ec);
        QCOMPARE(made->key.length(), 256);
        // At least ten years of validity, with two days of slack for the clock and calendar
        // arithmetic.
        QVERIFY(made->certificate.expiryDate() >
                QDateTime::currentDateTimeUtc().addYears(10).addDays(-2));
        QCOMPARE(made->fingerprint(),
                 QCryptographicHash::hash(made->certificate.toDer(), QCryptographicHash::Sha256));
        // SHA-256 of the DER certificate, 32 bytes.
        QCOMPARE(made->fingerprint().size(), 32);

        const QByteArray keyBefore = readFile(folder + "/key.pem");
        // A different name on the second call must not make a new certificate; the key file's
        // bytes stay the same.
        const auto again = Identity::loadOrCreate(folder, "another name");
        QVERIFY(again);
        QCOMPARE(again->fingerprint(), made->fingerprint());
        QCOMPARE(readFile(folder + "/key.pem"), keyBefore);
        const auto loaded = Identity::load(folder);
        QVERIFY(loaded);
        QCOMPARE(loaded->fingerprint(), made->fingerprint());
        QCOMPARE(loaded->key, made->key);
    }

    // Programs starting together on a PC without an identity all end up with the one stored,
    // and its key is the certificate's.
    void madeOnceWhenStartedTogether() {
        const QString folder = root.filePath("together");
        std::vector<std::unique_ptr<QProcess>> programs;
        // Four net_peer processes run the identity command on the same empty folder at once,
        // racing to create it.
        for (int i = 0; i < 4; ++i) {
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->start(NET_PEER_PROGRAM, {"identity", folder});
        }
        QSet<QByteArray> prints;
        for (const auto& program : programs) {
            QVERIFY(program->waitForFinished(30000));
            QCOMPARE(program->exitCode(), 0);
            prints << program->readAllStandardOutput().trimmed();
        }
        // Every process printed the same hex fingerprint.
        QCOMPARE(prints.size(), 1);
        const auto stored = Identity::load(folder);
        QVERIFY(stored);
        QCOMPARE(stored->fingerprint().toHex(), *prints.begin());
        // The public key derived from key.pem must match the one in cert.pem, so the stored key
        // belongs to the certificate.
        const QByteArray fromKey = opensslOutput({"pkey", "-in", folder + "/key.pem", "-pubout"});
        QVERIFY(!fromKey.isEmpty());
        QCOMPARE(opensslOutput({"x509", "-in", folder + "/cert.pem", "-pubkey", "-noout"}),
                 fromKey);
    }

    // A host name is one value, even with the characters openssl reads as name separators.
    void nameKeptWhole() {
        const QString name = QStringLiteral("café/pc+1=a,b\\c");
        const auto made = Identity::loadOrCreate(root.filePath("odd"), name);
        QVERIFY(made);
        // The common name comes back as one entry equal to the whole input.
        QCOMPARE(made->certificate.subjectInfo(QSslCertificate::CommonName), QStringList{name});
    }

    void fingerprintOfNothingIsEmpty() { QVERIFY(fingerprintOf(QSslCertificate()).isEmpty()); }

    void damagedFilesReported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::newRow("cert garbage") << "cert.pem" << QByteArray("not a certificate\n");
        QTest::newRow("cert cut short")
            << "cert.pem" << QByteArray("-----BEGIN CERTIFICATE-----\nMIIB");
        // The explicit size keeps the leading zero bytes, which a C string would stop at.
        QTest::newRow("key garbage") << "key.pem" << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("key missing") << "key.pem" << QByteArray();
    }

    // Reported with the file's name, never replaced: a new key would break every pin made on it.
    void damagedFilesReported() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("id");
        const auto made = Identity::loadOrCreate(folder, "hub");
        QVERIFY(made);
        const QString path = folder + '/' + file;
        if (content.isEmpty())
            QVERIFY(QFile::remove(path));
        else
            writeFile(path, content);
        // Read after the damage, to check below that loading never rewrites the certificate.
        const QByteArray certificateBefore = readFile(folder + "/cert.pem");

        QString error;
        QVERIFY(!Identity::load(folder, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        error.clear();
        // loadOrCreate must fail too, naming the path, instead of making a new pair.
        QVERIFY(!Identity::loadOrCreate(folder, "hub", &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(readFile(folder + "/cert.pem"), certificateBefore);
    }

    // A key left without its certificate was never shown to a peer; a new pair replaces it.
    void keyWithoutCertificateMadeAfresh() {
        const QString folder = root.filePath("cut");
        const auto first = Identity::loadOrCreate(folder, "hub");
        QVERIFY(first);
        QVERIFY(QFile::remove(folder + "/cert.pem"));
        const auto second = Identity::loadOrCreate(folder, "hub");
        QVERIFY(second);
        // Both fingerprint and key differ, so the pair was made again, not reloaded.
        QVERIFY(second->fingerprint() != first->fingerprint());
        QVERIFY(!(second->key == first->key));
    }

    // Without openssl nothing is made and nothing half-made is left behind.
    void noOpensslReported() {
        const QByteArray path = qgetenv("PATH");
        // PATH points at a folder that does not exist, so no openssl program can be found.
        qputenv("PATH", root.filePath("no-such-folder").toLocal8Bit());
        QString error;
        const auto made = Identity::loadOrCreate(root.filePath("bare"), "hub", &error);
        // Restored before any check, so a failing QVERIFY, which returns at once, cannot leave
        // PATH changed for later tests.
        qputenv("PATH", path);
        QVERIFY(!made);
        QVERIFY2(error.contains("openssl"), qPrintable(error));
        // No key or certificate, and no partial file, remains in the folder.
        QVERIFY(QDir(root.filePath("bare"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
