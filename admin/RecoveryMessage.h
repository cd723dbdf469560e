#pragma once

#include "admin/MailSender.h"

#include <QString>

// How long a mailed one-time password can be used.
constexpr int kOneTimePasswordValidHours = 24;

// The password-reset mail for the administrator: fixed subject, 11 lines joined by CR LF.
MailMessage recoveryMessage(const QString& from, const QString& to, const QString& userName,
                            const QString& oneTimePassword);

// 12 characters from letters and digits without the look-alikes 0 O o 1 l I, drawn from the
// operating system's cryptographic random source.
QString generateOneTimePassword();
