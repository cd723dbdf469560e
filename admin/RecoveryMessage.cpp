/*
 * Builds the password-reset mail and the random one-time password it carries.
 */
#include "admin/RecoveryMessage.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ"
                            "abcdefghijkmnpqrstuvwxyz"
                            "23456789";
// sizeof counts the trailing NUL, hence minus one, so the terminator can never be drawn as a
// character.
constexpr int alphabetSize = sizeof(alphabet) - 1;
constexpr int oneTimePasswordLength = 12;

} // namespace

MailMessage recoveryMessage(const QString& from, const QString& to, const QString& userName,
                            const QString& oneTimePassword) {
    // The empty QStrings become blank lines once the list is joined.
    const QStringList lines = {
        QStringLiteral("Hi ") + userName + QStringLiteral(","),
        QString(),
        // What is mailed is a fresh password, not the stored one (kept only as a hash).
        QStringLiteral("You recently requested a one-time password for your Quillmere "
                       "administrator account. It works for %1 hours.")
            .arg(kOneTimePasswordValidHours),
        QString(),
        QStringLiteral("Username : ") + userName,
        QStringLiteral("Password : ") + oneTimePassword,
        QString(),
        QStringLiteral("If you did not request a password reset, please ignore this email or "
                       "reply to let us know."),
        QString(),
        QStringLiteral("Thanks,"),
        QStringLiteral("Brackwell Lab Support Center"),
    };
    // Lines are joined with CR LF, the line ending mail messages use.
    return {from, to, QStringLiteral("Quillmere - Password Reset"),
            lines.join(QStringLiteral("\r\n"))};
}

QString generateOneTimePassword() {
    QRandomGenerator* random = QRandomGenerator::system();
    QString password;
    password.reserve(oneTimePasswordLength);
    for (int i = 0; i < oneTimePasswordLength; ++i)
        password += QLatin1Char(alphabet[random->bounded(alphabetSize)]);
    return password;
}
