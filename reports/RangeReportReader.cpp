/*
 * Runs report reads on a thread of its own. request() stamps each call with a rising id, kept in
 * an atomic shared with the Worker that lives on that thread, and queues the read to it. The
 * Worker opens its Database on first use and sends back the report or the error text with the id.
 * answer(), on the reader's own thread, passes on only the answer to the latest id, as ready() or
 * failed().
 */
#include "reports/RangeReportReader.h"

#include "store/Database.h"
#include "store/StoreError.h"

class RangeReportReader::Worker : public QObject {
    Q_OBJECT
public:
    Worker(std::function<std::unique_ptr<Database>()> openReader,
           std::shared_ptr<std::atomic<quint64>> latest)
        : openReader_(std::move(openReader)), latest_(std::move(latest)) {}

    // Runs on the reader's thread; the connection is opened there on first use and closed there.
    void read(quint64 id, const QDate& from, const QDate& to) {
        // A request overtaken while it waited in the queue is dropped before any query runs.
        if (id != latest_->load())
            return;
        try {
            if (!reader_)
                reader_ = openReader_();
            emit answered(id, readRangeReport(*reader_, from, to), {});
        } catch (const StoreError& error) {
            // A lost server connection is opened afresh with the next request.
            reader_.reset();
            emit answered(id, {}, QString::fromUtf8(error.what()));
        }
    }

signals:
    void answered(quint64 id, const RangeReport& report, const QString& failure);

private:
    std::function<std::unique_ptr<Database>()> openReader_;
    std::shared_ptr<std::atomic<quint64>> latest_;
    std::unique_ptr<Database> reader_;
};

RangeReportReader::RangeReportReader(const Database& shop, QObject* parent)
    : QObject(parent), latest_(std::make_shared<std::atomic<quint64>>(0)) {
    qRegisterMetaType<RangeReport>();
    worker_ = new Worker(shop.readerOpener(), latest_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &Worker::answered, this, &RangeReportReader::answer, Qt::QueuedConnection);
    thread_.setObjectName(QStringLiteral("reports"));
    thread_.start();
}

RangeReportReader::~RangeReportReader() {
    // A read under way ends first; the worker and its connection go with the thread.
    latest_->store(0);
    thread_.quit();
    thread_.wait();
}

void RangeReportReader::request(const QDate& from, const QDate& to) {
    // fetch_add returns the old value, so the first request gets id 1.
    const quint64 id = latest_->fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, id, from, to] { worker->read(id, from, to); },
        Qt::QueuedConnection);
}

void RangeReportReader::answer(quint64 id, const RangeReport& report, const QString& failure) {
    if (id != latest_->load())
        return;
    if (failure.isEmpty())
        emit ready(report);
    else
        emit failed(failure);
}

#include "RangeReportReader.moc"
