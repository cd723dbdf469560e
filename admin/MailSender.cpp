#include "admin/MailSender.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::atomic<int> workers{0};

CURLcode globalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isPlainAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// RFC 2047 encoded words, split on whole UTF-8 characters so each word decodes on its own.
QByteArray encodeHeaderText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (isPlainAscii(utf8))
        return utf8;
    constexpr qsizetype maxChunk = 45; // 60 base64 characters, inside the 75-character limit
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        qsizetype end = std::min(pos + maxChunk, utf8.size());
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(pos, end - pos).toBase64() + "?=";
        pos = end;
    }
    return out;
}

// SMTP forbids bare CR or LF; every line break becomes CR LF.
QByteArray crlfLines(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    return bytes;
}

// RFC 5322's dot-atom-text, the form a Message-ID's domain part takes.
const QRegularExpression& dotAtom() {
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    return form;
}

using Clock = std::chrono::steady_clock;

// libcurl's CURLOPT_TIMEOUT does not cover the wait for the reply to the end of the data, so a
// server that holds that reply would keep the worker until libcurl's own response limit. This
// aborts the whole send at the configured time instead (checked about once a second).
int abortAfterDeadline(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return Clock::now() >= *static_cast<const Clock::time_point*>(userdata) ? 1 : 0;
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userdata) {
    auto* upload = static_cast<Upload*>(userdata);
    const size_t left = static_cast<size_t>(upload->data.size() - upload->offset);
    const size_t n = std::min(size * count, left);
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += static_cast<qsizetype>(n);
    return n;
}

QByteArray angleAddress(const QString& address) {
    return "<" + address.trimmed().toUtf8() + ">";
}

QString withoutSecrets(QString text, const MailSettings& settings) {
    const QString secrets[] = {settings.password, QUrl(settings.url).password()};
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

SendResult failed(const QString& detail) {
    return {SendResult::Failed, detail};
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

QByteArray mailDate(const QDateTime& at) {
    // The C locale's names are the English ones the form asks for. (Qt's own RFC 2822 form
    // leaves out the day's name.)
    const int offsetMinutes = at.offsetFromUtc() / 60;
    const int absolute = qAbs(offsetMinutes);
    return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           (offsetMinutes < 0 ? '-' : '+') +
           QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

QByteArray newMessageId(const QString& senderAddress) {
    QString domain = senderAddress.section(QLatin1Char('@'), -1).trimmed();
    if (domain.endsWith(QLatin1Char('>')))
        domain.chop(1);
    const QByteArray ascii =
        senderAddress.contains(QLatin1Char('@')) ? QUrl::toAce(domain) : QByteArray();
    const bool usable = !ascii.isEmpty() && dotAtom().match(QString::fromLatin1(ascii)).hasMatch();
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray left =
        QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    return "<" + left + "@" + (usable ? ascii : QByteArray("localhost")) + ">";
}

QByteArray composeMessage(const MailMessage& message, const QDateTime& date,
                          const QByteArray& messageId) {
    if (hasLineBreak(message.from) || hasLineBreak(message.to) || hasLineBreak(message.subject) ||
        messageId.contains('\r') || messageId.contains('\n'))
        return {};
    QByteArray out;
    out += "Date: " + mailDate(date) + "\r\n";
    out += "From: " + message.from.toUtf8() + "\r\n";
    out += "To: " + message.to.toUtf8() + "\r\n";
    out += "Subject: " + encodeHeaderText(message.subject) + "\r\n";
    out += "Message-ID: " + messageId + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n";
    out += crlfLines(message.body);
    return out;
}

SendResult::Outcome classifyCurlResult(int curlCode, long responseCode, bool tlsEstablished) {
    if (curlCode == CURLE_OK)
        return SendResult::Accepted;
    // libcurl reports a refused MAIL FROM, RCPT TO or DATA as a send error and a refusal after
    // the data as a weird reply; the reply code tells them from broken connections. Before TLS
    // is up, a 4xx/5xx (greeting, EHLO) means no usable session rather than a refused message.
    const bool messageStage = curlCode == CURLE_SEND_ERROR || curlCode == CURLE_RECV_ERROR ||
                              curlCode == CURLE_WEIRD_SERVER_REPLY;
    if (messageStage && tlsEstablished && responseCode >= 400 && responseCode < 600)
        return SendResult::Refused;
    return SendResult::Failed;
}

SendResult sendMail(const MailSettings& settings, const MailMessage& message) {
    const QUrl url(settings.url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")))
        return failed(QStringLiteral("mail server address is not an smtp:// or smtps:// URL"));
    if (message.to.trimmed().isEmpty())
        return failed(QStringLiteral("no recipient"));
    if (!settings.user.isEmpty() && settings.password.isEmpty())
        return failed(QStringLiteral("no mail password configured"));
    const QString envelopeFrom = settings.from.isEmpty() ? message.from : settings.from;
    if (hasLineBreak(envelopeFrom))
        return failed(QStringLiteral("sender address contains a line break"));

    MailMessage headed = message;
    if (headed.from.isEmpty())
        headed.from = envelopeFrom;
    Upload upload{composeMessage(headed, QDateTime::currentDateTime(), newMessageId(headed.from))};
    if (upload.data.isEmpty())
        return failed(QStringLiteral("a header contains a line break"));

    if (globalInit() != CURLE_OK)
        return failed(QStringLiteral("libcurl could not be initialised"));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failed(QStringLiteral("libcurl could not be initialised"));
    std::unique_ptr<curl_slist, CurlDeleter> recipients(
        curl_slist_append(nullptr, angleAddress(message.to).constData()));
    if (!recipients)
        return failed(QStringLiteral("out of memory"));

    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, settings.url.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(settings.caFile).constData());
    if (!settings.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, settings.user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, angleAddress(envelopeFrom).constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    // Zero would mean "wait forever" to libcurl.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::max(1, settings.connectTimeoutSeconds)));
    const int timeoutSeconds = std::max(1, settings.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abortAfterDeadline);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &deadline);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // Without this the connection waits in libcurl's cache and curl_easy_cleanup sends QUIT and
    // waits for its reply, even after an abort; closing at the end of the transfer skips that.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode code = curl_easy_perform(h);

    long responseCode = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &responseCode);
    curl_off_t tlsDoneMicroseconds = 0;
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &tlsDoneMicroseconds);

    const SendResult::Outcome outcome =
        classifyCurlResult(code, responseCode, tlsDoneMicroseconds > 0);
    QString detail;
    if (outcome == SendResult::Accepted) {
        detail = QStringLiteral("accepted (server replied %1)").arg(responseCode);
    } else {
        const QString text = code == CURLE_ABORTED_BY_CALLBACK
                                 ? QStringLiteral("no answer within %1 s").arg(timeoutSeconds)
                             : errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                              : QString::fromUtf8(curl_easy_strerror(code));
        detail = QStringLiteral("%1 (curl error %2").arg(text).arg(static_cast<int>(code));
        if (responseCode > 0)
            detail += QStringLiteral(", server replied %1").arg(responseCode);
        detail += QLatin1Char(')');
    }
    return {outcome, withoutSecrets(detail, settings)};
}

MailSenderJob::MailSenderJob(const MailSettings& settings, const MailMessage& message,
                             QObject* parent)
    : QObject(parent), settings_(settings), message_(message) {
    qRegisterMetaType<SendResult>();
}

MailSenderJob::~MailSenderJob() = default;

int MailSenderJob::runningWorkers() {
    return workers.load();
}

void MailSenderJob::start() {
    if (started_)
        return;
    started_ = true;
    running_ = true;
    // The worker owns copies of everything it reads, so it may outlive this job; the result
    // travels back through QThread::finished, which Qt drops once this job is gone.
    auto result = std::make_shared<SendResult>();
    ++workers;
    QThread* worker = QThread::create([settings = settings_, message = message_, result] {
        *result = sendMail(settings, message);
        --workers;
    });
    connect(worker, &QThread::finished, this, [this, result] {
        running_ = false;
        emit finished(*result);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
