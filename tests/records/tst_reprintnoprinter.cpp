// Reprinting from the bill-editing window when the receipt cannot be printed: the cashier is told
// so, and nothing promises that the bill as shown is stored, for its changes are not. This process
// sees no print server, so it has no default printer.
#include "records/frmEditBill.h"
#include "store/BillBatch.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "tests/support/RecordsFixtures.h"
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

using MessageBoxes::Buttons;
using MessageBoxes::Icon;

class ReprintNoPrinterTest : public WindowTest {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QPrinterInfo::defaultPrinter().isNull()); }

    void theCashierIsToldOnlyThatNothingWasPrinted_data() {
        QTest::addColumn<QByteArray>("sabotage");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("no default printer")
            << QByteArray() << "No default printer is set up, so the receipt was not printed."
            << "No default printer is set up, so the receipt was not printed.";
    }
    void theCashierIsToldOnlyThatNothingWasPrinted() {
        QFETCH(QByteArray, sabotage);
        QFETCH(QString, start);
        QFETCH(QString, end);
        billbatch::insert(db(), 1, [](qint64, BillRecord& r) { r = sampleBill(57); });
        const QStringList stored = fieldsOf(*bills::find(db(), 57));
        ScriptedMessageBoxes boxes;
        EndRecorder ends;

        QPointer<frmEditBill> editor = new frmEditBill(db(), cashierSession(db()), ShopSettings{});
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->setBillNo(QStringLiteral("57"));
        auto* customer = child<QLineEdit>(editor, "txtCustomerName");
        customer->setFocus();
        customer->selectAll();
        QTest::keyClicks(customer, QStringLiteral("Unsaved"));
        if (!sabotage.isEmpty())
            db().execute(sabotage.constData());
        auto* print = child<QPushButton>(editor, "cmdPrint");
        QTest::mouseClick(print, Qt::LeftButton);

        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().buttons, Buttons::Ok);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith(start) && text.endsWith(end), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("stored")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("reprinted")), qPrintable(text));
        QCOMPARE(boxes.last().focusedAtShow, QStringLiteral("cmdPrint"));
        QCOMPARE(QApplication::focusWidget(), print);
        QCOMPARE(ends.count, 0);

        // The window stays open with the changes as typed; the stored bill is untouched.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(customer->text(), QStringLiteral("Unsaved"));
        QCOMPARE(fieldsOf(*bills::find(db(), 57)), stored);
    }
};

int main(int argc, char** argv) {
    // No print server and no client configuration: the CUPS client finds no printer at all.
    QTemporaryDir noCups;
    qputenv("CUPS_SERVER", QFile::encodeName(noCups.filePath(QStringLiteral("no-cupsd.sock"))));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(noCups.path()));
    qputenv("HOME", QFile::encodeName(noCups.path()));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    ReprintNoPrinterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reprintnoprinter.moc"
