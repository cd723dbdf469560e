// The transaction log with 1,000 and with 1,000,000 bills: opening it to its first screen, each
// search to its first screen, scrolling to the last bill, and jumping to it with Ctrl+End.
#include "bench/BenchShop.h"
#include "billing/TimeText.h"
#include "records/frmLog.h"
#include "store/BillBatch.h"
#include "store/BillListing.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/ShopSettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Each size becomes its own kept file, bills-1000.mdb and bills-1000000.mdb, made by shopOf.
constexpr qint64 kSmall = 1000;
constexpr qint64 kLarge = 1000000;
// Roughly a busy café's day; the large shop spans about nine years.
constexpr qint64 kBillsPerDay = 300;
const QDate kFirstDay(2015, 1, 1);

// Indexed by i % 5 and i % 7 in fillBill; the search benchmarks look for O'Brien and Night 'n'
// Day, which hold apostrophes.
const char* const kCashiers[] = {"admin", "maria", "O'Brien", "ravi", "sam"};
const char* const kPackages[] = {"Standard", "Gaming", "Night 'n' Day", "Student",
                                 "Office",   "Print",  "Video Call"};

// Fills bill i (0-based) as bill number i + 1, so the last of count bills is number count, which
// the scroll and jump checks compare against. Every 300 bills move to the next day: i = 299 is on
// kFirstDay, i = 300 on the day after. For i = 12: cashier O'Brien, PC13, Total 81 + 12 = 93,
// SubTotal 88.95, Balance 11.05.
void fillBill(qint64 i, BillRecord& r) {
    r.BillNo = i + 1;
    r.Cashier = QString::fromLatin1(kCashiers[i % 5]);
    // One bill in a hundred, those with i % 100 == 7, gets the customer that the customer search
    // looks for.
    r.CustomerName = i % 100 == 7 ? QStringLiteral("O'Neil") : QStringLiteral("CASH");
    r.BillDate = timetext::shortDateText(kFirstDay.addDays(i / kBillsPerDay));
    r.BillTime = QStringLiteral("10:30:00 AM");
    r.ComputerNo = QStringLiteral("PC%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0'));
    r.Package = QString::fromUtf8(kPackages[i % 7]);
    r.ChargeH = 60;
    r.StartTime = QStringLiteral("9:00:00 AM");
    r.EndTime = QStringLiteral("10:30:00 AM");
    r.UsageTime = QStringLiteral("01:30");
    r.Charge = 90;
    r.PackageDiscount = 9;
    r.PackageCharge = 81;
    r.OtherPurchases = double(i % 13);
    r.Total = 81 + double(i % 13);
    r.Discount = 4.05;
    r.SubTotal = r.Total - 4.05;
    r.Cash = 100;
    r.Balance = 100 - r.SubTotal;
    r.Reference = QStringLiteral("(None)");
}

// The shop of `count` bills, made on first use and kept for later runs.
std::unique_ptr<Database> shopOf(qint64 count) {
    const QString path =
        benchshop::keptFile(QStringLiteral("bills-%1.mdb").arg(count), benchshop::key(),
                            [count](Database& db) { billbatch::insert(db, count, fillBill); });
    // Files made by an earlier build are brought up to this build's schema, as at start-up.
    auto db = std::make_unique<Database>(path, benchshop::key());
    migrations::run(*db);
    return db;
}

Database& shop(qint64 count) {
    // One open connection per size for the whole process, so each file is made and migrated once
    // however many benchmarks use it.
    static std::map<qint64, std::unique_ptr<Database>> shops;
    auto& db = shops[count];
    if (!db)
        db = shopOf(count);
    return *db;
}

QTableView* list(QWidget* log) {
    return log->findChild<QTableView*>(QStringLiteral("lisData"));
}

// Paints the list as the cashier would see it, which reads every visible cell.
void showFirstScreen(QWidget* log) {
    QApplication::processEvents();
    // grab() renders the viewport into a pixmap; DoNotOptimize keeps that work from being dropped.
    benchmark::DoNotOptimize(list(log)->viewport()->grab());
}

void openLog(benchmark::State& state, qint64 count) {
    Database& db = shop(count);
    // Each iteration times construction, show and the first paint together; only the deletion is
    // left out.
    for (auto _ : state) {
        auto* log = new frmLog(db, Session{}, ShopSettings{});
        log->show();
        showFirstScreen(log);
        state.PauseTiming();
        delete log;
        state.ResumeTiming();
    }
}

// Times `reach` on a freshly opened log, which returns an error text when it missed.
template <typename Reach> void onOpenLog(benchmark::State& state, qint64 count, Reach reach) {
    Database& db = shop(count);
    for (auto _ : state) {
        // Opening and the first paint are outside the timing here; only reach and the check inside
        // it are measured.
        state.PauseTiming();
        auto* log = new frmLog(db, Session{}, ShopSettings{});
        log->show();
        showFirstScreen(log);
        QTableView* view = list(log);
        view->setFocus();
        state.ResumeTiming();
        if (const char* error = reach(log, view))
            state.SkipWithError(error);
        state.PauseTiming();
        delete log;
        state.ResumeTiming();
    }
}

// The last bill on screen: the scroll bar taken to its end.
void scrollToEnd(benchmark::State& state, qint64 count) {
    onOpenLog(state, count, [count](QWidget* log, QTableView* view) -> const char* {
        view->scrollToBottom();
        showFirstScreen(log);
        // The row two pixels above the viewport's bottom edge is the last one at least partly
        // shown.
        const int lastShown = view->rowAt(view->viewport()->height() - 2);
        if (view->model()->index(lastShown, 0).data().toString() != QString::number(count))
            return "the last bill is not on screen";
        return nullptr;
    });
}

// The administrator's view with deleted bills shown: the box ticked, then the end of the book.
void deletedShownToEnd(benchmark::State& state, qint64 count) {
    Database& db = shop(count);
    for (auto _ : state) {
        auto* log = new frmLog(db, Session{QStringLiteral("admin"), true}, ShopSettings{});
        log->show();
        showFirstScreen(log);
        // Unlike onOpenLog, everything from opening the log to the last paint is timed here.
        log->findChild<QCheckBox*>(QStringLiteral("chkShowDeleted"))->click();
        showFirstScreen(log);
        QTableView* view = list(log);
        view->scrollToBottom();
        showFirstScreen(log);
        const int lastShown = view->rowAt(view->viewport()->height() - 2);
        if (view->model()->index(lastShown, 0).data().toString() != QString::number(count))
            state.SkipWithError("the last bill is not on screen");
        state.PauseTiming();
        delete log;
        state.ResumeTiming();
    }
}

// Ctrl+End on the list: the last bill selected and on screen.
void jumpToLast(benchmark::State& state, qint64 count) {
    onOpenLog(state, count, [count](QWidget* log, QTableView* view) -> const char* {
        // The key press goes straight to the view with sendEvent, as if the list had the focus
        // that onOpenLog gave it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &press);
        showFirstScreen(log);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        if (selected.size() != 1 || selected.first().data().toString() != QString::number(count))
            return "the last bill is not selected";
        return nullptr;
    });
}

// The store's part of the jump: the last page of bill numbers, read from the end of the index.
void lastPageOfNumbers(benchmark::State& state, qint64 count) {
    Database& db = shop(count);
    billlisting::KeyRun run;
    run.downward = true;
    // 256 numbers are read from the top of the index downward; the last entry returned must be
    // count, the highest bill number.
    run.limit = 256;
    for (auto _ : state) {
        const auto keys = billlisting::keys(db, {}, run);
        if (keys.empty() || keys.back() != count)
            state.SkipWithError("the last page does not end on the last bill");
    }
}

// name labels the benchmark, input and button are the object names of the field and its search
// button in frmLog, and value is what is entered; for dtpDate it is an ISO date.
struct Search {
    const char* name;
    const char* input;
    const char* button;
    QString value;
};

void searchLog(benchmark::State& state, qint64 count, const Search& search) {
    Database& db = shop(count);
    // The log is opened once before the loop, so only the button click and the repaint are timed;
    // each iteration runs the same search again.
    auto* log = new frmLog(db, Session{}, ShopSettings{});
    log->show();
    showFirstScreen(log);
    if (QString::fromLatin1(search.input) == QLatin1String("dtpDate"))
        log->findChild<QDateEdit*>(QStringLiteral("dtpDate"))
            ->setDate(QDate::fromString(search.value, Qt::ISODate));
    else
        log->findChild<QLineEdit*>(QLatin1String(search.input))->setText(search.value);
    auto* button = log->findChild<QPushButton*>(QLatin1String(search.button));
    for (auto _ : state) {
        button->click();
        showFirstScreen(log);
    }
    // Checked once after the runs, on the last search's result.
    if (list(log)->model()->rowCount() == 0)
        state.SkipWithError("the search found nothing");
    delete log;
}

// The offscreen platform warns about every minimum size it cannot pass on; that is noise here.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietOffscreen);
    // Offscreen unless the environment picks a platform, so the benchmark runs without a display;
    // it must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The default locale is fixed to US English for every run, whatever the machine's own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    for (const qint64 count : {kSmall, kLarge}) {
        // The day of the middle bill: for 1000 bills, 500 / 300 = 1 day after kFirstDay,
        // 2015-01-02.
        const QString middleDay =
            kFirstDay.addDays((count / 2) / kBillsPerDay).toString(Qt::ISODate);
        // Each value exists in the data fillBill writes: bill count / 2, PC07 from i = 6, and the
        // names from its tables.
        const Search searches[] = {
            {"BillNo", "txtBillNo", "cmdBillNo", QString::number(count / 2)},
            {"Cashier", "txtCashier", "cmdCashier", QStringLiteral("O'Brien")},
            {"Customer", "txtCustomer", "cmdCustomer", QStringLiteral("O'Neil")},
            {"BillDate", "dtpDate", "cmdDate", middleDay},
            {"Computer", "txtComputer", "cmdComputer", QStringLiteral("PC07")},
            {"Package", "txtPackage", "cmdPackage", QStringLiteral("Night 'n' Day")},
        };
        const std::string size = "/" + std::to_string(count);
        // Everything is registered before Initialize reads the benchmark options from the command
        // line; any argument left that it does not know ends the program with 1.
        benchmark::RegisterBenchmark(("open" + size).c_str(), openLog, count)
            ->Unit(benchmark::kMillisecond);
        for (const Search& search : searches)
            benchmark::RegisterBenchmark(("search" + std::string(search.name) + size).c_str(),
                                         searchLog, count, search)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("scrollToEnd" + size).c_str(), scrollToEnd, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("jumpToLast" + size).c_str(), jumpToLast, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("deletedShownToEnd" + size).c_str(), deletedShownToEnd, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lastPageOfNumbers" + size).c_str(), lastPageOfNumbers, count)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
