#pragma once

#include "reports/ExportControl.h"
#include "reports/ReportPdf.h"
#include "reports/ReportTable.h"

#include <QDate>
#include <QFutureWatcher>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class Database;

// One export (the bills of a range as CSV, a breakdown as CSV, the PDF report) written on a
// worker thread into a file of the owner's choosing. The file is written under a temporary name
// beside the target and renamed over it only once complete: a cancelled or failed export leaves
// no file, and an existing file as it was. Progress and the end reach the object's own thread
// as queued signals; failures come as a message, never as an exception.
class ExportJob : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Written, Cancelled, Failed };
    Q_ENUM(Outcome)

    // Runs on the worker: writes the whole export into `out`, checking the control's flag per
    // row or page; false when it stopped for it. May throw ExportFailure or StoreError.
    using Writer = std::function<bool(QIODevice& out, const ExportControl& control)>;
    // Opens a connection of the worker's own; Database::readerOpener() gives one.
    using ReaderOpener = std::function<std::unique_ptr<Database>()>;

    ExportJob(const QString& path, Writer writer, QObject* parent = nullptr);
    // A running export is cancelled and waited for; it stops at its next row or page.
    ~ExportJob() override;

    const QString& path() const { return path_; }
    bool isRunning() const { return watcher_.isRunning(); }
    // Starts the worker; does nothing while it runs.
    void start();
    // Asks the worker to stop; finished() follows with Cancelled unless it had already ended.
    void cancel();

    // The bills of `from` to `to`, read on a connection that `openReader` opens on the worker.
    static Writer billsCsv(ReaderOpener openReader, const QDate& from, const QDate& to);
    static Writer breakdownCsv(const RangeReport& report, reporttables::Breakdown breakdown);
    static Writer reportPdf(const ReportDocument& document);

signals:
    // 0 to 100, each value once.
    void progressed(int percent);
    // `message` says what went wrong, or that nothing was written after a cancel; empty when
    // the file was written.
    void finished(ExportJob::Outcome outcome, const QString& message);

private:
    struct Result {
        Outcome outcome = Outcome::Written;
        QString message;
    };
    Result run();
    void reportProgress(qint64 done, qint64 total);

    QString path_;
    Writer writer_;
    std::atomic_bool cancel_{false};
    int percent_ = -1;
    QFutureWatcher<Result> watcher_;
};
