// "Save && Print" when the receipt cannot be printed: the bill stays stored and the cashier is
// told. This process sees no print server, so it has no default printer.
#include "billing/frmCheckout.h"
#include "store/Database.h"
#include "tests/support/CheckoutFixtures.h"
#include "tests/support/CheckoutWindow.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using MessageBoxes::Icon;

namespace {
const QDateTime kNow(QDate(2026, 3, 14), QTime(14, 5, 9));

// Starts a usage with the default usage fields, opens its checkout and types 100 into the cash
// field, then hands back the shown window with nothing saved yet.
frmCheckout* checkoutWithCash(CheckoutShop& shop) {
    shop.startUsage({});
    frmCheckout* window = newCheckout(shop);
    window->show();
    QLineEdit* cash = WindowTest::child<QLineEdit>(window, "txtCash");
    cash->setFocus();
    QTest::keyClicks(cash, QStringLiteral("100"));
    return window;
}

void savePrint(QWidget* window) {
    QTest::mouseClick(WindowTest::child<QPushButton>(window, "cmdSavePrint"), Qt::LeftButton);
}
} // namespace

class ReceiptNoPrinterTest : public WindowTest {
    Q_OBJECT
private slots:
    // If this process could see a default printer, Save && Print would really print and the case
    // below would not reach the no-printer path, so the run stops here instead.
    void initTestCase() { QVERIFY(QPrinterInfo::defaultPrinter().isNull()); }

    void noDefaultPrinterKeepsTheBill() {
        FixedClock clock(kNow);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        CheckoutShop shop;
        QPointer<frmCheckout> window = checkoutWithCash(shop);
        savePrint(window);
        // A QPointer turns null only once the window object is destroyed, so this waits up to 5 s
        // for the checkout to finish and delete itself despite the failed print.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("No default printer is set up, so the receipt was not printed. "
                                "The bill is stored; it can be reprinted from the Transactions "
                                "Log."));
        // The stored bill carries the typed cash, the usage has ended and the counter moved to 1:
        // the save went through in full although nothing was printed.
        QCOMPARE(shop.bill(1)->Cash, 100.0);
        QVERIFY(!shop.usageRunning(1));
        QCOMPARE(shop.billCounter(), 1);
        QCOMPARE(ends.count, 0);
    }
};

int main(int argc, char** argv) {
    // No print server and no client configuration: the CUPS client finds no printer at all.
    QTemporaryDir noCups;
    // Sends the CUPS client to a socket path inside an empty temporary folder, where no server
    // listens.
    qputenv("CUPS_SERVER", QFile::encodeName(noCups.filePath(QStringLiteral("no-cupsd.sock"))));
    // The configuration root and the home folder point at the same empty folder, so no client or
    // per-user configuration names a printer.
    qputenv("CUPS_SERVERROOT", QFile::encodeName(noCups.path()));
    qputenv("HOME", QFile::encodeName(noCups.path()));
    // With these unset, the environment names no destination either.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    // The variables are set before the application and the test run, so every printer lookup in
    // this process sees them.
    QApplication app(argc, argv);
    ReceiptNoPrinterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receiptnoprinter.moc"
