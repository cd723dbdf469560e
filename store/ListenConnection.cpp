/*
 * Keeps one PostgreSQL connection open on the event loop without ever blocking, and turns the
 * server's notifications into change signals. Control runs from begin to connectNow, then to
 * advanceConnect each time a socket notifier fires, then to subscribe, and from there to readInput
 * and finishSubscribing; phase_ decides which of these a socket event reaches. Any failure along
 * the way goes to lose, which closes the connection, reports the outage and arms retry_, whose
 * timeout calls connectNow again. Each notification's kind passes through bursts_ before changed
 * is emitted.
 */
#include "store/ListenConnection.h"

#include "store/ChangeBursts.h"
#include "store/PgConnect.h"
#include "store/StoreError.h"

#include <QSocketNotifier>
#include <QTimer>
#include <libpq-fe.h>

namespace {
// A new connection listens to nothing, so this is sent again after every reconnect.
const char* const kListen = "LISTEN quillmere_changes";
const char* const kPurpose = "Quillmere listener";
} // namespace

ListenConnection::ListenConnection(ServerAddress address, QObject* parent)
    : QObject(parent), address_(std::move(address)),
      readable_(new QSocketNotifier(QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(QSocketNotifier::Write, this)),
      connectDeadline_(new QTimer(this)), retry_(new QTimer(this)),
      bursts_(new ChangeBursts(kHoldMs, this)) {
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    connect(readable_, &QSocketNotifier::activated, this, &ListenConnection::socketReady);
    connect(writable_, &QSocketNotifier::activated, this, &ListenConnection::socketReady);
    // The deadline covers only the handshake: advanceConnect stops it once polling reports OK, so
    // a server that accepts the socket but never finishes is dropped after kConnectTimeoutSeconds.
    connectDeadline_->setSingleShot(true);
    connectDeadline_->setInterval(pgconnect::kConnectTimeoutSeconds * 1000);
    connect(connectDeadline_, &QTimer::timeout, this, [this] {
        lose(QStringLiteral("cannot reach the server at %1: no answer within %2 seconds")
                 .arg(pgconnect::placeOf(address_.url))
                 .arg(pgconnect::kConnectTimeoutSeconds));
    });
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &ListenConnection::connectNow);
    connect(bursts_, &ChangeBursts::changed, this, &ListenConnection::changed);
}

ListenConnection::~ListenConnection() {
    closeConnection();
}

// Example: "bills" comes back as "bills", while "invoices" or an empty payload comes back as
// "all", so a kind this list does not know is never dropped.
QString ListenConnection::kindOf(const QString& payload) {
    static const QStringList kinds = {QStringLiteral("usages"),    QStringLiteral("settings"),
                                      QStringLiteral("computers"), QStringLiteral("packages"),
                                      QStringLiteral("users"),     QStringLiteral("bills")};
    return kinds.contains(payload) ? payload : QStringLiteral("all");
}

void ListenConnection::begin() {
    // Only the first call starts anything; the retry timer reconnects on its own after a loss.
    if (phase_ == Phase::Idle)
        connectNow();
}

void ListenConnection::connectNow() {
    // Closing first frees any connection left over from a failed attempt and silences its
    // notifiers.
    closeConnection();
    phase_ = Phase::Connecting;
    try {
        connection_ = pgconnect::start(address_, kPurpose);
    } catch (const StoreError& error) {
        lose(QString::fromUtf8(error.what()));
        return;
    }
    if (PQstatus(connection_) == CONNECTION_BAD) {
        lose(QString::fromUtf8(pgconnect::failure(connection_, address_).what()));
        return;
    }
    // The server's words when it ends the connection (a shutdown, say) arrive as a notice.
    PQsetNoticeProcessor(
        connection_,
        [](void* self, const char* message) {
            // Only the last notice is kept; readInput prefers it to libpq's error text when the
            // connection drops.
            static_cast<ListenConnection*>(self)->lastNotice_ =
                QString::fromUtf8(message).trimmed();
        },
        this);
    connectDeadline_->start();
    // libpq's non-blocking connect starts as if its poll had asked for a writable socket.
    watch(writable_);
}

// Only the notifier for what libpq waits for is on. The socket may change while connecting.
void ListenConnection::watch(QSocketNotifier* notifier) {
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    const int socket = PQsocket(connection_);
    if (socket < 0) {
        lose(QStringLiteral("the connection to the server has no socket"));
        return;
    }
    notifier->setSocket(socket);
    notifier->setEnabled(true);
}

void ListenConnection::socketReady() {
    // In Idle or Waiting there is no connection, so a stray activation does nothing.
    if (phase_ == Phase::Connecting)
        advanceConnect();
    else if (phase_ == Phase::Subscribing || phase_ == Phase::Listening)
        readInput();
}

void ListenConnection::advanceConnect() {
    // Each poll answer names the socket direction libpq needs next, and only that notifier is
    // enabled, so the handshake advances only when the socket is ready.
    switch (PQconnectPoll(connection_)) {
    case PGRES_POLLING_READING:
        watch(readable_);
        return;
    case PGRES_POLLING_WRITING:
        watch(writable_);
        return;
    case PGRES_POLLING_OK:
        connectDeadline_->stop();
        subscribe();
        return;
    default:
        lose(QString::fromUtf8(pgconnect::failure(connection_, address_).what()));
        return;
    }
}

void ListenConnection::subscribe() {
    phase_ = Phase::Subscribing;
    // This only queues the command; finishSubscribing reads the answer once the socket becomes
    // readable.
    if (!PQsendQuery(connection_, kListen)) {
        lose(QString::fromUtf8(PQerrorMessage(connection_)).trimmed());
        return;
    }
    watch(readable_);
}

void ListenConnection::readInput() {
    if (!PQconsumeInput(connection_) || PQstatus(connection_) == CONNECTION_BAD) {
        const QString reason = QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
        lose(lastNotice_.isEmpty() ? reason : lastNotice_);
        return;
    }
    // While LISTEN's answer is still incomplete, notifications stay queued in libpq and are
    // drained on a later call.
    if (phase_ == Phase::Subscribing && !finishSubscribing())
        return;
    while (PGnotify* notification = PQnotifies(connection_)) {
        const QString payload = QString::fromUtf8(notification->extra);
        PQfreemem(notification);
        // bursts_ limits how often a flood of one kind reaches changed.
        bursts_->add(kindOf(payload));
    }
}

// True once LISTEN has been answered; every change made before it is then unknown.
bool ListenConnection::finishSubscribing() {
    QString refusal;
    // A null result means the command's results are complete; a failed result is remembered, but
    // reading goes on until that null.
    while (!PQisBusy(connection_)) {
        PGresult* result = PQgetResult(connection_);
        if (!result) {
            if (!refusal.isEmpty()) {
                lose(refusal);
                return false;
            }
            // Success resets the backoff and the outage flag, so the next loss is reported again
            // and retried after one second.
            phase_ = Phase::Listening;
            retryMs_ = kFirstRetryMs;
            outageReported_ = false;
            lastNotice_.clear();
            if (online_ != true) {
                online_ = true;
                emit online(true);
            }
            // Notifications sent before LISTEN took effect were never heard, so an "all" stands
            // for whatever changed in the meantime.
            bursts_->add(QStringLiteral("all"));
            return true;
        }
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            refusal = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    return false;
}

void ListenConnection::lose(const QString& reason) {
    closeConnection();
    phase_ = Phase::Waiting;
    // online_ starts empty, so the first loss emits online(false) even though online(true) never
    // came.
    if (online_ != false) {
        online_ = false;
        emit online(false);
    }
    // failed fires once per outage; retries that fail again stay silent until a successful
    // subscribe clears the flag.
    if (!outageReported_) {
        outageReported_ = true;
        emit failed(reason);
    }
    retry_->start(retryMs_);
    // The pause doubles up to the cap, so successive losses wait 1000, 2000, 4000, 5000 and then
    // 5000 ms.
    retryMs_ = qMin(retryMs_ * 2, kLongestRetryMs);
}

// The notifiers let go of the socket before libpq closes it.
void ListenConnection::closeConnection() {
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    // Stopping the deadline here keeps an abandoned attempt's timeout from calling lose on the
    // next attempt.
    connectDeadline_->stop();
    if (connection_) {
        PQfinish(connection_);
        // Nulling the pointer makes a second call, such as the destructor's after a lose, finish
        // nothing twice.
        connection_ = nullptr;
    }
}
