/*
 * Runs one Writer on a QtConcurrent worker against a QSaveFile and turns its result into the
 * finished signal. start() resets the cancel flag and the last percent, then hands the future to
 * the watcher, whose finished signal is handled on the job's thread. run() maps each way out (open
 * failure, cancel, ExportFailure, StoreError, any other exception, commit failure) to a Result.
 * The factories build Writers: the bills CSV opens its own connection on the worker, the breakdown
 * CSV is encoded up front on the caller's thread, and the PDF writer holds its own copy of the
 * document.
 */
#include "reports/ExportJob.h"

#include "reports/BillsCsv.h"
#include "reports/CsvFormat.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QDir>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

QString notWritten(const QString& path, const QString& reason) {
    return QStringLiteral("The file \"%1\" could not be written: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

ExportJob::ExportJob(const QString& path, Writer writer, QObject* parent)
    : QObject(parent), path_(path), writer_(std::move(writer)) {
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] {
        const Result result = watcher_.result();
        emit finished(result.outcome, result.message);
    });
}

ExportJob::~ExportJob() {
    // The worker's lambda uses this object, so the destructor must stop and wait for it before the
    // members go away.
    cancel();
    watcher_.waitForFinished();
}

void ExportJob::start() {
    if (isRunning())
        return;
    // Cleared so a start after an earlier cancel runs instead of stopping at once.
    cancel_ = false;
    // No percent has been emitted yet, so the first report, even 0, is emitted.
    percent_ = -1;
    watcher_.setFuture(QtConcurrent::run([this] { return run(); }));
}

void ExportJob::cancel() {
    cancel_ = true;
}

ExportJob::Result ExportJob::run() {
    const ExportControl control{&cancel_,
                                [this](qint64 done, qint64 total) { reportProgress(done, total); }};
    const Result cancelled{Outcome::Cancelled,
                           QStringLiteral("The export was cancelled; no file was written.")};
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return {Outcome::Failed, notWritten(path_, file.errorString())};
    try {
        if (!writer_(file, control)) {
            // Discards the temporary file; the target stays as it was.
            file.cancelWriting();
            return cancelled;
        }
    } catch (const ExportFailure& failure) {
        file.cancelWriting();
        return {Outcome::Failed, notWritten(path_, failure.reason())};
    } catch (const StoreError& error) {
        file.cancelWriting();
        return {Outcome::Failed, QStringLiteral("The shop's records could not be read: %1")
                                     .arg(QString::fromStdString(error.what()))};
    } catch (const std::exception& error) {
        file.cancelWriting();
        return {Outcome::Failed, notWritten(path_, QString::fromStdString(error.what()))};
    }
    // A cancel that arrives after the writer returned true still discards the file here.
    if (cancel_) {
        file.cancelWriting();
        return cancelled;
    }
    // Commit renames the finished file over the target; when it fails the target is left as it
    // was.
    if (!file.commit())
        return {Outcome::Failed, notWritten(path_, file.errorString())};
    return {};
}

void ExportJob::reportProgress(qint64 done, qint64 total) {
    // Done is clamped to total: 250 of 1000 gives 25, 1200 of 1000 gives 100, and a total of 0
    // gives 100.
    const int percent = total > 0 ? int(std::min<qint64>(done, total) * 100 / total) : 100;
    if (percent == percent_)
        return;
    percent_ = percent;
    emit progressed(percent);
}

ExportJob::Writer ExportJob::billsCsv(ReaderOpener openReader, const QDate& from, const QDate& to) {
    return [openReader = std::move(openReader), from, to](QIODevice& out,
                                                          const ExportControl& control) {
        const std::unique_ptr<Database> reader = openReader();
        return billscsv::write(*reader, from, to, out, control);
    };
}

ExportJob::Writer ExportJob::breakdownCsv(const RangeReport& report,
                                          reporttables::Breakdown breakdown) {
    // The table is encoded here, on the caller's thread, so the worker only writes bytes and this
    // writer never checks the cancel flag.
    return [bytes = csv::document(reporttables::table(report, breakdown))](QIODevice& out,
                                                                           const ExportControl&) {
        csv::write(out, bytes);
        return true;
    };
}

ExportJob::Writer ExportJob::reportPdf(const ReportDocument& document) {
    return [document](QIODevice& out, const ExportControl& control) {
        return reportpdf::write(document, out, control);
    };
}
