#include "agent/net/Identity.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

namespace agent::net {

namespace {

const QString kCertificateFile = QStringLiteral("cert.pem");
const QString kKeyFile = QStringLiteral("key.pem");
constexpr int kOpensslTimeoutMs = 30000;
constexpr auto kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

std::nullopt_t fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return std::nullopt;
}

std::optional<QByteArray> readFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// openssl reads -subj as /type=value pairs; a name holding those characters stays one value.
QString escapedSubjectValue(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == '\\' || c == '/' || c == '+' || c == '=' || c == ',')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

int tenYearsInDays() {
    const QDate today = QDate::currentDate();
    return int(today.daysTo(today.addYears(10)));
}

std::optional<QString> makeWithOpenssl(const QString& folder, const QString& commonName) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", QString::number(tenYearsInDays()), "-utf8", "-subj",
                   "/CN=" + escapedSubjectValue(commonName), "-keyout", kKeyFile, "-out",
                   kCertificateFile});
    if (!openssl.waitForStarted())
        return QStringLiteral("Cannot run openssl: %1").arg(openssl.errorString());
    if (!openssl.waitForFinished(kOpensslTimeoutMs)) {
        openssl.kill();
        openssl.waitForFinished();
        return QStringLiteral("openssl did not finish making the key");
    }
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return QStringLiteral("openssl could not make the key: %1")
            .arg(QString::fromLocal8Bit(openssl.readAll()).trimmed());
    return std::nullopt;
}

} // namespace

QByteArray fingerprintOf(const QSslCertificate& certificate) {
    if (certificate.isNull())
        return {};
    return QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
}

QByteArray Identity::fingerprint() const {
    return fingerprintOf(certificate);
}

std::optional<Identity> Identity::load(const QString& folder, QString* error) {
    const QDir dir(folder);
    const auto certificatePem = readFile(dir.filePath(kCertificateFile), error);
    if (!certificatePem)
        return std::nullopt;
    const auto keyPem = readFile(dir.filePath(kKeyFile), error);
    if (!keyPem)
        return std::nullopt;

    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(*certificatePem, QSsl::Pem);
    if (certificates.size() != 1 || certificates.first().isNull())
        return fail(error, QStringLiteral("%1 does not hold exactly one certificate")
                               .arg(dir.filePath(kCertificateFile)));
    Identity identity{certificates.first(),
                      QSslKey(*keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    if (identity.key.isNull())
        return fail(
            error,
            QStringLiteral("%1 does not hold an EC private key").arg(dir.filePath(kKeyFile)));
    if (identity.certificate.publicKey().algorithm() != QSsl::Ec)
        return fail(error, QStringLiteral("%1 does not hold an EC certificate")
                               .arg(dir.filePath(kCertificateFile)));
    return identity;
}

std::optional<Identity> Identity::loadOrCreate(const QString& folder, const QString& commonName,
                                               QString* error) {
    const QDir dir(folder);
    // A key without its certificate is a creation cut short: no peer can have pinned it yet, so
    // both are made afresh. A certificate without its key is reported by load().
    if (QFileInfo::exists(dir.filePath(kCertificateFile)))
        return load(folder, error);

    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Cannot create the folder %1").arg(folder));
    if (!QFile::setPermissions(folder, kOwnerOnlyFolder))
        return fail(error, QStringLiteral("Cannot make %1 private").arg(folder));

    // The service and the pairing command may both start on a PC that has no identity yet; one
    // makes it and the other reads it, never a key from one beside a certificate from the other.
    QLockFile lock(dir.filePath(QStringLiteral(".identity.lock")));
    if (!lock.tryLock(kOpensslTimeoutMs * 2))
        return fail(error,
                    QStringLiteral("Another program is making the identity in %1").arg(folder));
    if (QFileInfo::exists(dir.filePath(kCertificateFile)))
        return load(folder, error);

    // Made in a private folder beside the final place, so the key is never readable by others
    // and a half-made pair never stands under the final names.
    QTemporaryDir scratch(dir.filePath(QStringLiteral(".identity-XXXXXX")));
    if (!scratch.isValid())
        return fail(error, QStringLiteral("Cannot create a working folder in %1").arg(folder));
    if (const auto problem = makeWithOpenssl(scratch.path(), commonName))
        return fail(error, *problem);

    for (const QString& name : {kKeyFile, kCertificateFile}) {
        const QString made = QDir(scratch.path()).filePath(name);
        const QString target = dir.filePath(name);
        if (!QFile::setPermissions(made, kOwnerOnlyFile))
            return fail(error, QStringLiteral("Cannot make %1 private").arg(made));
        QFile::remove(target);
        // The certificate goes last: its presence marks a complete identity.
        if (!QFile::rename(made, target))
            return fail(error, QStringLiteral("Cannot move the new %1 into %2").arg(name, folder));
    }
    return load(folder, error);
}

} // namespace agent::net
