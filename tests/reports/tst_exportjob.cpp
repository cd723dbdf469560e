// Exports on a worker thread: written whole under a temporary name and renamed, or not at all.
// A cancelled or failed export leaves no file and an existing one as it was, and says why; the
// bills are read on a connection of the worker's own; a hundred thousand bills stream through
// in bounded memory.
#include "billing/TimeText.h"
#include "reports/BillsCsv.h"
#include "reports/ExportJob.h"
#include "store/BillBatch.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "tests/support/ShopTest.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// This registers the writer type so it can be a QTest data column.
Q_DECLARE_METATYPE(ExportJob::Writer)

namespace {

const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 1, 31);
const QByteArray kOldContent("the export of last month\r\n");

// Writes a little, then holds until the job is cancelled.
bool writeUntilCancelled(QIODevice& out, const ExportControl& control) {
    // It writes a header and one record, reports 1 of 2 so the job emits progress, then polls the
    // cancel every 5 ms for up to 10 s. It returns false once cancelled.
    out.write("Bill No\r\n1\r\n");
    control.report(1, 2);
    QElapsedTimer waited;
    waited.start();
    while (!control.cancelled() && waited.elapsed() < 10000)
        QThread::msleep(5);
    return !control.cancelled();
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // A missing file reads as "<no file>", so a compare against real content fails with a visible
    // reason.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Peak resident memory of this process in kB, since the last reset.
qint64 peakMemoryKb() {
    // On Linux, VmHWM in this file is the peak resident set size. Without the file or the line, −1
    // comes back.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetPeakMemory() {
    // On Linux, writing "5" here resets the VmHWM peak, so a later reading covers only what
    // follows.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Finished {
    // This defaults to Failed, so a result read from nothing counts as a failure.
    ExportJob::Outcome outcome = ExportJob::Outcome::Failed;
    QString message;
};

Finished waitFor(ExportJob& job) {
    QSignalSpy finished(&job, &ExportJob::finished);
    // It waits up to 120 s. Signal argument 0 is the outcome and argument 1 is the message.
    if (finished.isEmpty() && !finished.wait(120000))
        return {ExportJob::Outcome::Failed, QStringLiteral("<never finished>")};
    return {finished.first().at(0).value<ExportJob::Outcome>(), finished.first().at(1).toString()};
}

} // namespace

class ExportJobTest : public ShopTest {
    Q_OBJECT

    QTemporaryDir folder_;

    QString target(const QString& name = QStringLiteral("bills.csv")) {
        return QDir(folder_.path()).filePath(name);
    }

    void addBills(qint64 count) {
        billbatch::insert(db(), count, [](qint64 i, BillRecord& bill) {
            bill.BillNo = i + 1;
            // Bills spread over January's 31 days by i % 31, and computers run PC0 to PC19.
            bill.BillDate = timetext::shortDateText(kFrom.addDays(i % 31));
            bill.BillTime = QStringLiteral("10:30:00 AM");
            bill.Cashier = QStringLiteral("anne");
            bill.CustomerName = QStringLiteral("CASH");
            bill.ComputerNo = QStringLiteral("PC%1").arg(i % 20);
            bill.Package = QStringLiteral("Standard");
            bill.UsageTime = QStringLiteral("01:30");
            bill.Charge = 90;
            // The sub total is 76.95 plus i % 100 hundredths, e.g. i = 5 gives 77.00, and the
            // balance is cash minus it.
            bill.SubTotal = bill.Total = 76.95 + double(i % 100) / 100;
            bill.Cash = 100;
            bill.Balance = bill.Cash - bill.SubTotal;
            bill.Reference = QStringLiteral("(None)");
        });
    }

private slots:
    void init() {
        // The folder is emptied before each test, so the file listings see only that test's files.
        QVERIFY(folder_.isValid());
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // The same file the writer makes, read on another thread, with progress up to 100.
    void writesTheBillsOnAWorker() {
        addBills(2500);
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        // The expected bytes come from the same writer on a buffer, so the worker's file must
        // match byte for byte.
        QVERIFY(billscsv::write(db(), kFrom, kTo, expected, {}));
        QThread* openedOn = nullptr;
        const auto openReader = db().readerOpener();
        // The opener records the thread it runs on. That shows the bills are read on a connection
        // opened on the worker, not on this thread.
        ExportJob job(target(), ExportJob::billsCsv(
                                    [&] {
                                        openedOn = QThread::currentThread();
                                        return openReader();
                                    },
                                    kFrom, kTo));
        QList<int> percents;
        connect(&job, &ExportJob::progressed, this,
                [&percents](int percent) { percents << percent; });
        job.start();
        const Finished finished = waitFor(job);
        QCOMPARE(finished.outcome, ExportJob::Outcome::Written);
        QCOMPARE(finished.message, QString());
        QVERIFY(openedOn && openedOn != QThread::currentThread());
        QCOMPARE(contentOf(target()), expected.data());
        QVERIFY(percents.size() > 2);
        QCOMPARE(percents.first(), 0);
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // Only the final name is left: no temporary file survives the rename.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{"bills.csv"});
    }

    // Stopped halfway, by a cancel or by closing the window that owns the job.
    void stoppedExportLeavesNoFile_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("cancelled, no file before") << false << false;
        QTest::newRow("cancelled over last month's file") << true << false;
        QTest::newRow("job destroyed over last month's file") << true << true;
    }
    void stoppedExportLeavesNoFile() {
        QFETCH(bool, existing);
        QFETCH(bool, destroyed);
        if (existing) {
            QFile old(target());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(kOldContent);
        }
        // The job is held by pointer so the test can destroy it while the writer is still running.
        auto job = std::make_unique<ExportJob>(target(), writeUntilCancelled);
        // Queued to this thread, unlike a QSignalSpy, which records on the worker.
        bool progressed = false;
        connect(job.get(), &ExportJob::progressed, this, [&progressed] { progressed = true; });
        job->start();
        // The test waits until the writer has produced output before stopping it, so the stop
        // always falls halfway through.
        QTRY_VERIFY_WITH_TIMEOUT(progressed, 10000);
        if (destroyed) {
            job.reset();
        } else {
            job->cancel();
            const Finished finished = waitFor(*job);
            QCOMPARE(finished.outcome, ExportJob::Outcome::Cancelled);
            QVERIFY(!finished.message.isEmpty());
        }
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files),
                 existing ? QStringList{"bills.csv"} : QStringList{});
        if (existing)
            QCOMPARE(contentOf(target()), kOldContent);
    }

    void failuresComeAsAMessage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ExportJob::Writer>("writer");
        QTest::addColumn<QString>("message");
        const ExportJob::Writer fine = [](QIODevice& out, const ExportControl&) {
            return out.write("x") == 1;
        };
        // "last.csv" is made as a file below, so a folder path through it cannot exist. "gone" is
        // never made. "folder" is made as a directory.
        QTest::newRow("folder that is a file") << "last.csv/bills.csv" << fine << "last.csv";
        QTest::newRow("folder missing") << "gone/bills.csv" << fine << "gone";
        QTest::newRow("target is a folder") << "folder" << fine << "folder";
        QTest::newRow("disk full")
            << "bills.csv" << ExportJob::Writer([](QIODevice& out, const ExportControl&) {
                   out.write("Bill No\r\n");
                   // The writer throws after part of the output is written. That part must vanish
                   // and the exception's text must become the message.
                   throw ExportFailure("No space left on device");
                   return true;
               })
            << "No space left on device";
        // The opener throws before any bill is read, and its StoreError text must reach the
        // message.
        QTest::newRow("shop unreadable") << "bills.csv"
                                         << ExportJob::billsCsv(
                                                []() -> std::unique_ptr<Database> {
                                                    throw StoreError("database file not found");
                                                },
                                                kFrom, kTo)
                                         << "database file not found";
    }
    void failuresComeAsAMessage() {
        QFETCH(QString, name);
        QFETCH(ExportJob::Writer, writer);
        QFETCH(QString, message);
        // Both files hold the old content and "folder" is a directory, so the listing of files
        // must still be exactly these two afterwards.
        QFile lastExport(target(QStringLiteral("last.csv")));
        QVERIFY(lastExport.open(QIODevice::WriteOnly));
        lastExport.write(kOldContent);
        lastExport.close();
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOldContent);
        old.close();

        ExportJob job(target(name), writer);
        job.start();
        const Finished finished = waitFor(job);
        QCOMPARE(finished.outcome, ExportJob::Outcome::Failed);
        QVERIFY2(finished.message.contains(message), qPrintable(finished.message));
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files),
                 QStringList({"bills.csv", "last.csv"}));
        QCOMPARE(contentOf(target()), kOldContent);
        QCOMPARE(contentOf(target(QStringLiteral("last.csv"))), kOldContent);
    }

    // A month of 100,000 bills: a page at a time, so memory stays far below what the bills
    // would take held at once (some 100 MB), and quick.
    void hundredThousandBills() {
#ifdef __SANITIZE_ADDRESS__
        // Under the address sanitizer, memory and time both run far above a plain build.
        QSKIP("timed on a plain build: the sanitizer keeps freed memory and slows every step");
#endif
        if (testsRunOnServer())
            QSKIP("timed on the file; the server walks the same pages");
        const qint64 count = 100000;
        addBills(count);
        ExportJob job(target(), ExportJob::billsCsv(db().readerOpener(), kFrom, kTo));
        // The peak is reset after the bills are inserted, so the growth measured covers the export
        // alone.
        resetPeakMemory();
        const qint64 before = peakMemoryKb();
        QElapsedTimer took;
        took.start();
        job.start();
        const Finished finished = waitFor(job);
        const qint64 elapsed = took.elapsed();
        const qint64 growth = peakMemoryKb() - before;
        QCOMPARE(finished.outcome, ExportJob::Outcome::Written);
        QFile file(target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        qint64 records = 0;
        // Each line ending in CR LF is one record, so the count is the bills plus the header.
        while (!file.atEnd())
            records += file.readLine().endsWith("\r\n") ? 1 : 0;
        QCOMPARE(records, count + 1);
        qInfo("100000 bills: %lld ms, %lld bytes, peak memory grew by %lld kB", elapsed,
              file.size(), growth);
        // The bound is 8 MB, given in kB as 8 × 1024.
        QVERIFY2(growth < 8 * 1024, qPrintable(QString::number(growth)));
        // A few seconds on a quiet machine; the bound only catches a pathological slowdown (a
        // query per bill, say) on a shared, loaded one.
        QVERIFY2(elapsed < 60000, qPrintable(QString::number(elapsed)));
    }
};

QTEST_MAIN(ExportJobTest)
#include "tst_exportjob.moc"
