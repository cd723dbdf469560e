/*
 * Tests the shop's main desk window, frmQuillmere, against the db() database with a fixed clock
 * and a temporary shop folder that holds the computer icon. Each test seeds rows through the
 * deskfixtures helpers, opens the desk as a logged-in Admin, then drives it with clicks, key
 * presses and synthetic events. ScriptedMessageBoxes records and answers any message box. Checks
 * read back labels, the list model's roles, pixels the list's delegate paints, windows that
 * appeared since a snapshot, and the stored rows. init builds the clock, folder, icon, settings
 * and the one package before every test; cleanup runs WindowTest's cleanup before forgetting the
 * desk and dropping the folder and clock.
 */
#include "billing/SaveBill.h"
#include "shell/FittingLabel.h"
#include "shell/UsageDelegate.h"
#include "shell/UsageListModel.h"
#include "shell/frmQuillmere.h"
#include "store/Computers.h"
#include "store/Counters.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Settings.h"
#include "store/Transaction.h"
#include "store/Usages.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;
using Reply = ScriptedMessageBoxes::Reply;
namespace fx = deskfixtures;

namespace {
// The day the fixed clock starts on, with kDayText as the short form the desk shows and the day
// totals are keyed by.
const QDate kDay(2024, 3, 15);
const QString kDayText = QStringLiteral("3/15/24");
// The entry border's colour, and a red icon fill that neither isInk nor the border colour check
// can mistake for text or frame.
const QColor kDodgerBlue(30, 144, 255);
const QColor kIconColor(220, 20, 60);

// The package and start time default to the values most tests don't care about, so a usage needs
// only an id, a customer and a computer.
UsageRecord usage(qint64 id, const QString& name, const QString& computer,
                  const QString& package = QStringLiteral("1 Hour"),
                  const QString& from = QStringLiteral("1:15:00 PM")) {
    return {id, name, computer, package, from};
}

// The windows that appeared since `before`.
QList<QWidget*> newWindows(const QList<QWidget*>& before) {
    // Windows are matched by pointer, so one that was already visible before the snapshot is never
    // reported, even if it came forward again.
    QList<QWidget*> result;
    for (QWidget* w : visibleWindows<QWidget>())
        if (!before.contains(w))
            result.append(w);
    return result;
}

// Navy text on white, antialiased edges included.
bool isInk(const QColor& c) {
    // Pure navy (0,0,128) gives 128 and white gives 0, so antialiased text edges pass. DodgerBlue
    // (255 - 30 = 225) passes too, which is why the pixel scans start inside the border. The red
    // icon (60 - 220) never passes.
    return c.blue() - c.red() > 40;
}

// Widgets released with deleteLater are destroyed only when DeferredDelete events are sent, so
// those go out first; the rest of the queue, such as pending layout work, follows.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

// Each private slot is one test; the helpers above the slots only read or drive the desk that
// openDesk creates.
class DashboardTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;
    // The desk's shop folder, where writeIcon puts ComIcon.png; it is reset in cleanup only after
    // the desk pointer is cleared.
    std::unique_ptr<QTemporaryDir> folder;
    // Not deleted here; cleanup just forgets it after WindowTest::cleanup has run.
    frmQuillmere* desk = nullptr;
    // Handed to every desk; init resets it to shop "Corner Cafe" and currency "Rs", which the
    // title and money labels then show.
    ShopSettings settings;

    // Making the desk the active window lets the clicks and key presses that follow reach it as
    // they would for a cashier.
    void openDesk() {
        desk = new frmQuillmere(db(), settings, folder->path());
        desk->show();
        desk->showLoggedIn(Session{QStringLiteral("Admin"), true});
        QApplication::setActiveWindow(desk);
    }
    // All lookups go through child<T> under the desk, so a widget is found only inside the desk
    // window.
    template <typename T = QWidget> T* find(const char* name) { return child<T>(desk, name); }
    QString label(const char* name) { return find<QLabel>(name)->text(); }
    QListView* list() { return find<QListView>("lisNetUsers"); }
    QAbstractItemModel* model() { return list()->model(); }
    // QTest::mouseClick with no position clicks the widget's centre.
    void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // Clicking the centre of the row's rectangle selects it the way a cashier would, so the desk's
    // selection handling runs instead of a selection set from code.
    void choose(int row) {
        const QRect rect = list()->visualRect(model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Reads only rows the model has loaded so far; with paging, that can be fewer than the stored
    // usages.
    QList<qint64> listedIds() {
        QList<qint64> ids;
        for (int row = 0; row < model()->rowCount(); ++row)
            ids.append(model()->index(row, 0).data(UsageListModel::IdRole).toLongLong());
        return ids;
    }
    // What the windows opened from the desk could store: usages, computers, packages,
    // counters and the shop's settings.
    QStringList stored() {
        QStringList rows;
        for (const UsageRecord& u : usages::list(db()))
            rows << QStringLiteral("usage %1 %2 %3").arg(u.ID).arg(u.CustomerName, u.ComputerNo);
        for (const ComputerRecord& c : computers::list(db()))
            rows << QStringLiteral("computer %1 %2").arg(c.ComputerNo, c.ComputerStatus);
        for (const PackageRecord& p : packages::list(db()))
            rows << QStringLiteral("package %1").arg(p.PackageName);
        const std::optional<CounterRecord> counter = counters::load(db());
        // Holds the now number and bill number, so a counter moved by a closed window also shows
        // up as a difference.
        rows << QStringLiteral("counters %1 %2").arg(counter->NowNo).arg(counter->BillNo);
        rows << QStringLiteral("shop %1").arg(settings::load(db())->Shopname);
        return rows;
    }

    // Every figure lies whole inside the OVERVIEW panel, and the panel inside the desk.
    void figuresInsideThePanel() {
        settle();
        QWidget* panel = find("grpOverview");
        for (const char* value : {"lblCustomersIn", "lblAllSales", "lblOtherPurchases",
                                  "lblTotalIncome", "lblChargesSoFar"})
            QVERIFY2(panel->contentsRect().contains(find(value)->geometry()), value);
        QWidget* side = find("pnlSide");
        QVERIFY(desk->rect().contains(QRect(side->mapTo(desk, QPoint(0, 0)), side->size())));
    }
    // Where the list, the OVERVIEW panel and the seven buttons sit in the desk.
    QMap<QString, QRect> deskGeometry() {
        settle();
        QMap<QString, QRect> at;
        for (const char* name : {"lisNetUsers", "pnlSide", "grpOverview", "cmdNew", "cmdCheckout",
                                 "cmdCancel", "cmdManagePackages", "cmdManageComputers",
                                 "cmdViewReport", "cmdTransactionLog", "lblTotalIncome"}) {
            QWidget* w = find(name);
            at[QLatin1String(name)] = QRect(w->mapTo(desk, QPoint(0, 0)), w->size());
        }
        return at;
    }
    // The bill a checkout of `usageId` stores, then the reload the checkout window asks for.
    void checkOut(qint64 usageId, const QString& computer, const QString& subTotal) {
        BillTexts bill;
        bill.BillNo = QString::number(usageId);
        bill.Cashier = QStringLiteral("Admin");
        bill.CustomerName = QStringLiteral("CASH");
        bill.BillDate = kDayText;
        bill.BillTime = QStringLiteral("2:05:09 PM");
        bill.ComputerNo = computer;
        bill.Package = QStringLiteral("1 Hour");
        bill.StartTime = QStringLiteral("1:15:00 PM");
        bill.EndTime = bill.BillTime;
        bill.Charge = bill.PackageCharge = bill.Total = bill.SubTotal = bill.Cash = subTotal;
        bill.OtherPurchases = QStringLiteral("12.25");
        QCOMPARE(billsave::store(db(), Session{}, bill, usageId, kDayText),
                 billsave::Result::Saved);
        desk->LoadUsers();
    }
    void writeIcon() {
        // A 32×32 icon in the shop folder, the size the delegate test uses for the icon's width
        // and height.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(kIconColor);
        QVERIFY(icon.save(QDir(folder->path()).filePath(QStringLiteral("ComIcon.png"))));
    }

private slots:
    // The clock reads 14:05:09, so the time label and the checkout's bill and end times show
    // "2:05:09 PM". Package id 1, "1 Hour", exists in every test unless newRefusesInPriorityOrder
    // removes it.
    void init() {
        clock = std::make_unique<FixedClock>(QDateTime(kDay, QTime(14, 5, 9)));
        folder = std::make_unique<QTemporaryDir>();
        writeIcon();
        settings = ShopSettings{};
        settings.shopName = QStringLiteral("Corner Cafe");
        settings.currencyUnit = QStringLiteral("Rs");
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
    }
    // WindowTest's cleanup runs first, while the folder and clock the desk used still exist.
    void cleanup() {
        WindowTest::cleanup();
        desk = nullptr;
        folder.reset();
        clock.reset();
    }

    // Each row stores day totals only when statusDate is set. The second row shows that another
    // day's totals are ignored (0 and "Rs 0"), and the last shows that 1234567.891 is printed in
    // plain digits rather than exponent form.
    void loadShowsCaptionClockAndTotals_data() {
        QTest::addColumn<int>("running");
        QTest::addColumn<QString>("statusDate");
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<double>("other");
        QTest::addColumn<double>("income");
        QTest::addColumn<QString>("allSales");
        QTest::addColumn<QString>("otherText");
        QTest::addColumn<QString>("incomeText");
        QTest::newRow("empty shop") << 0 << QString() << qint64(0) << 0.0 << 0.0 << "0"
                                    << "Rs 0"
                                    << "Rs 0";
        QTest::newRow("only another day's totals")
            << 1 << "3/14/24" << qint64(9) << 5.0 << 900.0 << "0"
            << "Rs 0"
            << "Rs 0";
        QTest::newRow("today's totals") << 2 << kDayText << qint64(3) << 12.5 << 1500.75 << "3"
                                        << "Rs 12.5"
                                        << "Rs 1500.75";
        QTest::newRow("large amounts in plain form")
            << 2 << kDayText << qint64(41) << 0.0 << 1234567.891 << "41"
            << "Rs 0"
            << "Rs 1234567.891";
    }
    // Each running usage gets its own computer with status "0", which these tests treat as in use;
    // with nothing selected on opening, Checkout and Cancel must both be off.
    void loadShowsCaptionClockAndTotals() {
        QFETCH(int, running);
        QFETCH(QString, statusDate);
        QFETCH(qint64, customers);
        QFETCH(double, other);
        QFETCH(double, income);
        for (int i = 1; i <= running; ++i) {
            const QString pc = QStringLiteral("PC-%1").arg(i);
            fx::addComputer(db(), pc, QStringLiteral("0"));
            fx::addUsage(db(), usage(i, QStringLiteral("CASH"), pc));
        }
        if (!statusDate.isEmpty())
            fx::addDayTotals(db(), statusDate, customers, other, income);
        ScriptedMessageBoxes boxes;
        openDesk();

        QCOMPARE(desk->windowTitle(), QStringLiteral("Brackwell Quillmere 1.0 - [ Corner Cafe ]"));
        QCOMPARE(label("lblDate"), QStringLiteral("DATE : 3/15/24"));
        QCOMPARE(label("lblTime"), QStringLiteral("TIME : 2:05:09 PM"));
        QCOMPARE(label("lblCustomersIn"), QString::number(running));
        QCOMPARE(model()->rowCount(), running);
        QTEST(label("lblAllSales"), "allSales");
        QTEST(label("lblOtherPurchases"), "otherText");
        QTEST(label("lblTotalIncome"), "incomeText");
        QVERIFY(!find("cmdCheckout")->isEnabled());
        QVERIFY(!find("cmdCancel")->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    // Ten checkouts, one of them huge: the totals grow, nothing around them moves.
    void tenCheckoutsMoveNothing() {
        for (int i = 1; i <= 10; ++i) {
            const QString pc = QStringLiteral("PC-%1").arg(i);
            fx::addComputer(db(), pc, QStringLiteral("0"));
            fx::addUsage(db(), usage(i, QStringLiteral("CASH"), pc));
        }
        openDesk();
        // A fixed window size makes the geometry snapshots comparable from one checkout to the
        // next.
        desk->resize(1000, 640);
        const QMap<QString, QRect> before = deskGeometry();
        for (int i = 1; i <= 10; ++i) {
            checkOut(i, QStringLiteral("PC-%1").arg(i),
                     i == 10 ? QStringLiteral("123456789.75") : QStringLiteral("1234.5"));
            QCOMPARE(deskGeometry(), before);
            figuresInsideThePanel();
        }
        // Every usage was checked out, so nobody is in; all sales counts the ten bills.
        QCOMPARE(label("lblCustomersIn"), QStringLiteral("0"));
        QCOMPARE(label("lblAllSales"), QStringLiteral("10"));
        QCOMPARE(label("lblOtherPurchases"), QStringLiteral("Rs 122.5"));
        QCOMPARE(label("lblTotalIncome"), QStringLiteral("Rs 123467900.25"));
        // A day of nine-digit takings still shows at full size, whole.
        auto* income = find<FittingLabel>("lblTotalIncome");
        QVERIFY(income->fits());
        QCOMPARE(income->shownText(), label("lblTotalIncome"));
        QCOMPARE(income->shownFont(), income->font());
    }

    void hugeTotalsKeepThePanelsWidth_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("customers");
        QTest::addColumn<double>("income");
        QTest::addColumn<QString>("incomeText");
        QTest::addColumn<bool>("fits");
        // Only the last row, fifteen digits after a seventeen-letter currency name, is expected
        // not to fit.
        QTest::newRow("thousands of customers")
            << "Rs" << qint64(4321) << 98765.5 << "Rs 98765.5" << true;
        QTest::newRow("nine-digit income")
            << "Rs" << qint64(12) << 123456789.75 << "Rs 123456789.75" << true;
        QTest::newRow("fifteen digits in a long currency name")
            << "Sri Lankan Rupees" << qint64(999999) << 123456789012345.0
            << "Sri Lankan Rupees 123456789012345" << false;
    }
    // The currency is changed through applySettings before the totals are stored and reloaded, so
    // the label's width has to cope with both the unit and the figure.
    void hugeTotalsKeepThePanelsWidth() {
        QFETCH(QString, unit);
        QFETCH(qint64, customers);
        QFETCH(double, income);
        QFETCH(QString, incomeText);
        QFETCH(bool, fits);
        openDesk();
        desk->resize(1000, 640);
        const QMap<QString, QRect> before = deskGeometry();
        ShopSettings renamed = desk->shopSettings();
        renamed.currencyUnit = unit;
        desk->applySettings(renamed);
        fx::addDayTotals(db(), kDayText, customers, 0, income);
        desk->LoadUsers();
        QCOMPARE(deskGeometry(), before);
        figuresInsideThePanel();
        QCOMPARE(label("lblAllSales"), QString::number(customers));
        QCOMPARE(label("lblTotalIncome"), incomeText);

        auto* value = find<FittingLabel>("lblTotalIncome");
        QCOMPARE(value->fits(), fits);
        if (fits) {
            QCOMPARE(value->shownText(), incomeText);
            return;
        }
        // Too wide even for the panel: drawn smaller, the whole figure in the tooltip.
        QVERIFY(value->shownFont().pointSizeF() < value->font().pointSizeF());
        QVERIFY(value->shownFont().pointSizeF() >=
                value->font().pointSizeF() * FittingLabel::kSmallestScale - 0.01);
        // A synthetic tooltip event stands in for the mouse resting on the label; QTRY_COMPARE
        // polls until the full figure appears.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), value->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(value, &help);
        QTRY_COMPARE(QToolTip::text(), incomeText);
        QToolTip::hideText();
    }

    // Underlined while the mouse is over a link, and only then.
    void linksUnderlineOnlyWhileHovered_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("Settings") << "lblSettings";
        QTest::newRow("Manage Users") << "lblManageUsers";
        QTest::newRow("Logout") << "lblLogout";
    }
    // Enter and Leave are sent straight to the label. Two passes show that the underline turns on
    // and off again each time, and the loop after shows that no other link was left underlined.
    void linksUnderlineOnlyWhileHovered() {
        QFETCH(QString, link);
        openDesk();
        auto* label = find<QLabel>(qPrintable(link));
        QVERIFY(label->isVisible());
        QVERIFY(!label->font().underline());
        for (int pass = 0; pass < 2; ++pass) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(label, &enter);
            QVERIFY(label->font().underline());
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(label, &leave);
            QVERIFY(!label->font().underline());
        }
        for (const char* other : {"lblSettings", "lblManageUsers", "lblLogout"})
            QVERIFY(!find<QLabel>(other)->font().underline());
    }

    // The date label keeps the day the desk opened; the clock and the totals follow the new day.
    void afterMidnightTheDateStaysAndTotalsMoveOn() {
        // Totals exist for both this day and the next, so the reload after midnight has something
        // different to show.
        clock->set(QDateTime(kDay, QTime(23, 59, 59)));
        fx::addDayTotals(db(), kDayText, 7, 2, 700);
        fx::addDayTotals(db(), QStringLiteral("3/16/24"), 1, 0, 60);
        openDesk();
        QCOMPARE(label("lblAllSales"), QStringLiteral("7"));

        clock->set(QDateTime(kDay.addDays(1), QTime(0, 0, 2)));
        // The real one-second clock, also while the desk is disabled.
        desk->setEnabled(false);
        QTRY_COMPARE(label("lblTime"), QStringLiteral("TIME : 12:00:02 AM"));
        desk->setEnabled(true);
        desk->LoadUsers();
        QCOMPARE(label("lblDate"), QStringLiteral("DATE : 3/15/24"));
        QCOMPARE(label("lblAllSales"), QStringLiteral("1"));
        QCOMPARE(label("lblTotalIncome"), QStringLiteral("Rs 60"));
    }

    // Ids are added as 12, 3, 7 but must list as 3, 7, 12. Quotes, apostrophes, leading spaces and
    // tag-like text in names must come back exactly as typed, never read as markup.
    void listShowsEachUsageAsTypedInNumberOrder() {
        fx::addUsage(db(), usage(12, QStringLiteral("Zoe"), QStringLiteral("PC-03"),
                                 QStringLiteral("Night"), QStringLiteral("9:00:00 PM")));
        fx::addUsage(db(), usage(3, QStringLiteral("O'Neil <b>&amp;"), QStringLiteral("007"),
                                 QStringLiteral("1 Hour"), QStringLiteral("1:15:00 PM")));
        fx::addUsage(db(),
                     usage(7, QStringLiteral("  Ann \"A\" </TextBlock>"), QStringLiteral("PC'2"),
                           QStringLiteral("Day <Pass>"), QStringLiteral("2:00:00 PM")));
        openDesk();

        // The padded prefixes on the package and start texts are part of the role values, and
        // DisplayRole joins the four texts with newlines.
        QCOMPARE(listedIds(), (QList<qint64>{3, 7, 12}));
        QCOMPARE(label("lblCustomersIn"), QStringLiteral("3"));
        const QModelIndex first = model()->index(0, 0);
        QCOMPARE(first.data(UsageListModel::CustomerTextRole).toString(),
                 QStringLiteral("Customer Name : O'Neil <b>&amp;"));
        QCOMPARE(first.data(UsageListModel::PackageTextRole).toString(),
                 QStringLiteral("                Package : 1 Hour"));
        QCOMPARE(first.data(UsageListModel::ComputerTextRole).toString(),
                 QStringLiteral("Computer No : 007"));
        QCOMPARE(first.data(UsageListModel::StartTextRole).toString(),
                 QStringLiteral("      Start Time : 1:15:00 PM"));
        QCOMPARE(model()->index(1, 0).data(Qt::DisplayRole).toString(),
                 QStringLiteral("Customer Name :   Ann \"A\" </TextBlock>\n"
                                "                Package : Day <Pass>\n"
                                "Computer No : PC'2\n"
                                "      Start Time : 2:00:00 PM"));
        QVERIFY(list()->itemDelegate()->inherits("UsageDelegate"));
    }

    // Paints one entry into an image and finds its border, icon and texts where they belong.
    void entryIsDrawnAsABorderedIconAndTwoColumns_data() {
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("with icon") << true;
        QTest::newRow("icon file missing") << false;
    }
    // The icon is removed for the second row; the entry must then have no decoration, and its text
    // moves left by the icon's 32 pixels.
    void entryIsDrawnAsABorderedIconAndTwoColumns() {
        QFETCH(bool, withIcon);
        if (!withIcon)
            QVERIFY(QFile::remove(QDir(folder->path()).filePath(QStringLiteral("ComIcon.png"))));
        const QString name = QStringLiteral("O'Neil <b>&amp;");
        fx::addUsage(db(), usage(1, name, QStringLiteral("PC-01"), QStringLiteral("1 Hour")));
        openDesk();

        const QModelIndex index = model()->index(0, 0);
        QCOMPARE(index.data(Qt::DecorationRole).isNull(), !withIcon);
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.font = list()->font();
        QAbstractItemDelegate* delegate = list()->itemDelegate();
        const QSize size = delegate->sizeHint(option, index);
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const int iconWidth = withIcon ? 32 : 0;
        QCOMPARE(size.height(), 2 * (2 + 2 + 5) + qMax(3 * metrics.height(), withIcon ? 32 : 0));

        // Room for the columns as the grid lays them out; the list gives each entry its width.
        QImage image(900, size.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        option.rect = image.rect();
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, index);
        }
        // Margin 0,2,0,2, then the 2-pixel DodgerBlue border, then 5 pixels of padding.
        QCOMPARE(image.pixelColor(5, 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(5, 2), kDodgerBlue);
        QCOMPARE(image.pixelColor(1, size.height() / 2), kDodgerBlue);
        QCOMPARE(image.pixelColor(5, size.height() - 3), kDodgerBlue);
        QCOMPARE(image.pixelColor(image.width() - 2, size.height() / 2), kDodgerBlue);
        // Border 2 plus padding 5 puts the icon's first column at x = 7, so x = 8 is icon colour
        // only when the icon exists.
        QCOMPARE(image.pixelColor(8, size.height() / 2) == kIconColor, withIcon);

        // Navy text: the left column 20 px after the icon, as wide as the literal name; the
        // right column 200 px after the left one.
        const int contentTop = 2 + 2 + 5;
        // With the icon the text starts at 7 + 32 + 20 = 59, without it at 27; the left column is
        // as wide as its longer line.
        const int left = 7 + iconWidth + 20;
        const int leftWidth =
            qMax(metrics.horizontalAdvance(QStringLiteral("Customer Name : ") + name),
                 metrics.horizontalAdvance(QStringLiteral("                Package : 1 Hour")));
        const int right = 7 + iconWidth + 20 + leftWidth + 200;
        int firstNavy = -1, lastNavyLeft = -1, firstNavyRight = -1;
        bool solidNavy = false;
        // The scan covers only the first text line, inside border and padding, so DodgerBlue never
        // counts as ink. Ink left of right - 100, the middle of the 200-pixel gap, belongs to the
        // left column.
        for (int x = 7; x < image.width() - 7; ++x) {
            for (int y = contentTop; y < contentTop + metrics.height(); ++y) {
                if (!isInk(image.pixelColor(x, y)))
                    continue;
                solidNavy = solidNavy || image.pixelColor(x, y) == QColor(0, 0, 128);
                if (firstNavy < 0)
                    firstNavy = x;
                if (x < right - 100)
                    lastNavyLeft = x;
                else if (firstNavyRight < 0)
                    firstNavyRight = x;
            }
        }
        QVERIFY(solidNavy);
        // A couple of pixels are allowed for glyph side bearings, and four at the name's end for
        // antialiasing.
        QVERIFY2(qAbs(firstNavy - left) <= 2, qPrintable(QString::number(firstNavy)));
        const int customerEnd =
            left + metrics.horizontalAdvance(QStringLiteral("Customer Name : ") + name);
        QVERIFY2(qAbs(lastNavyLeft - customerEnd) <= 4,
                 qPrintable(QStringLiteral("%1 vs %2").arg(lastNavyLeft).arg(customerEnd)));
        QVERIFY2(qAbs(firstNavyRight - right) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(firstNavyRight).arg(right)));
    }

    // A long name gives way: cut short with "…", while computer and start time stay whole and
    // in view, and the tooltip holds the whole entry as typed.
    void longNameIsCutShortNotTheComputer() {
        const QString name =
            QStringLiteral("Bartholomew <b>Fitzgerald</b> & Montgomery-Wolstenholme the Third");
        fx::addUsage(db(), usage(1, name, QStringLiteral("PC-07"), QStringLiteral("1 Hour"),
                                 QStringLiteral("11:45:00 PM")));
        openDesk();
        desk->resize(1000, 640);
        settle();
        QCOMPARE(list()->horizontalScrollBar()->maximum(), 0);
        const QModelIndex index = model()->index(0, 0);
        const QRect rect = list()->visualRect(index);
        QVERIFY(list()->viewport()->rect().contains(rect));

        QStyleOptionViewItem option;
        option.initFrom(list());
        option.font = list()->font();
        option.rect = QRect(QPoint(0, 0), rect.size());
        // UsageDelegate::layout is asked directly for the texts and rectangles, with the option
        // rectangle moved to the origin so they match the image painted below.
        const UsageDelegate::Layout entry = UsageDelegate::layout(option, index);
        const QString fullCustomer = QStringLiteral("Customer Name : ") + name;
        QVERIFY(QFontMetrics(entry.font).horizontalAdvance(fullCustomer) >
                entry.leftColumn.width());
        // The customer text keeps its start and ends with an ellipsis (U+2026), while the package,
        // computer and start texts stay whole.
        QVERIFY2(entry.customer.startsWith(QStringLiteral("Customer Name : Bartholomew")) &&
                     entry.customer.endsWith(QChar(0x2026)),
                 qPrintable(entry.customer));
        QCOMPARE(entry.package, QStringLiteral("                Package : 1 Hour"));
        QCOMPARE(entry.computer, QStringLiteral("Computer No : PC-07"));
        QCOMPARE(entry.start, QStringLiteral("      Start Time : 11:45:00 PM"));
        QVERIFY(entry.leftColumn.right() < entry.rightColumn.left());
        QVERIFY(entry.content.contains(entry.rightColumn));

        // Drawn so: the right column's ink from its start to its end, none in the gap before it.
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            list()->itemDelegate()->paint(&painter, option, index);
        }
        // Looks for ink in the first two text rows between the given columns.
        const auto inkBetween = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = entry.content.top(); y < entry.content.top() + 2 * entry.rowHeight;
                     ++y)
                    if (isInk(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        // No ink in the gap, and ink both within 12 pixels of the right column's start and within
        // 20 pixels of its end, so the right texts are drawn across their column.
        QVERIFY(!inkBetween(entry.leftColumn.right() + 2, entry.rightColumn.left() - 1));
        QVERIFY(inkBetween(entry.rightColumn.left(), entry.rightColumn.left() + 12));
        QVERIFY(inkBetween(entry.rightColumn.right() - 20, entry.rightColumn.right() + 1));

        // The whole entry as the tooltip, the markup in the name shown as typed.
        const QString tip = index.data(Qt::ToolTipRole).toString();
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), index.data(Qt::DisplayRole).toString());
        QVERIFY(shown.toPlainText().startsWith(fullCustomer + QLatin1Char('\n')));
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        list()->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(list()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }

    // Clearing the selection turns both buttons off again, and after a reload nothing is selected
    // and both are off even though a row was chosen before it.
    void choosingAnEntryEnablesCheckoutAndCancel() {
        fx::addUsage(db(), usage(1, QStringLiteral("CASH"), QStringLiteral("PC-01")));
        fx::addUsage(db(), usage(2, QStringLiteral("Kim"), QStringLiteral("PC-02")));
        openDesk();
        QVERIFY(!find("cmdCheckout")->isEnabled());
        choose(1);
        QVERIFY(find("cmdCheckout")->isEnabled());
        QVERIFY(find("cmdCancel")->isEnabled());
        list()->clearSelection();
        QVERIFY(!find("cmdCheckout")->isEnabled());
        QVERIFY(!find("cmdCancel")->isEnabled());
        choose(0);
        desk->LoadUsers();
        QVERIFY(!list()->selectionModel()->hasSelection());
        QVERIFY(!find("cmdCheckout")->isEnabled());
        QVERIFY(!find("cmdCancel")->isEnabled());
    }

    // The list comes first; from the last button the keyboard goes round to the list again.
    void tabOrderRunsFromTheListRoundTheButtons() {
        // Thirteen steps along the focus chain, skipping widgets that take no Tab focus or are
        // hidden in the desk: twelve widgets, then the list again.
        openDesk();
        QWidget* at = list();
        QStringList order;
        for (int i = 0; i < 13; ++i) {
            order.append(at->objectName());
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(desk));
        }
        QCOMPARE(order, (QStringList{"lisNetUsers", "cmdNew", "cmdCheckout", "cmdCancel",
                                     "cmdManagePackages", "cmdManageComputers", "cmdViewReport",
                                     "cmdReports", "cmdTransactionLog", "cmdXReport",
                                     "cmdCloseShift", "cmdShifts", "lisNetUsers"}));
    }

    // Enter takes the box's default, No. A lower-case computer number still frees PC-01, and a
    // usage on an unknown computer is removed while PC-01 stays "0".
    void cancelAsksThenFreesTheComputer_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("usageComputer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("statusAfter");
        QTest::newRow("no keeps the usage") << Reply(Answer::No) << "PC-01" << false << "0";
        QTest::newRow("Enter keeps the usage")
            << ScriptedMessageBoxes::Enter << "PC-01" << false << "0";
        QTest::newRow("yes frees the computer") << Reply(Answer::Yes) << "PC-01" << true << "1";
        QTest::newRow("computer number in other case")
            << Reply(Answer::Yes) << "pc-01" << true << "1";
        QTest::newRow("computer no longer listed") << Reply(Answer::Yes) << "PC-99" << true << "0";
    }
    // Usage 4 sits on PC-02 and usage 5 on the row's computer; the list is in id order, so
    // choose(1) picks usage 5.
    void cancelAsksThenFreesTheComputer() {
        QFETCH(Reply, answer);
        QFETCH(QString, usageComputer);
        QFETCH(bool, cancelled);
        fx::addComputer(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        fx::addComputer(db(), QStringLiteral("PC-02"), QStringLiteral("0"));
        fx::addUsage(db(), usage(4, QStringLiteral("Kim"), QStringLiteral("PC-02")));
        fx::addUsage(db(), usage(5, QStringLiteral("O'Neil"), usageComputer));
        fx::setNowNo(db(), 5);
        ScriptedMessageBoxes boxes;
        openDesk();
        choose(1);
        boxes.answerNext(answer);
        click("cmdCancel");

        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().buttons, Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Are you sure do you want to cancel this bill?"));
        QCOMPARE(fx::usages(db()).size(), cancelled ? 1 : 2);
        QCOMPARE(fx::usages(db()).first().ID, qint64(4));
        QTEST(fx::computerStatus(db(), QStringLiteral("PC-01")), "statusAfter");
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-02")), QStringLiteral("0"));
        // The now number stays at 5 whatever the answer, so cancelling never hands a number back.
        QCOMPARE(fx::nowNo(db()), qint64(5));
        QCOMPARE(listedIds(), cancelled ? QList<qint64>({4}) : QList<qint64>({4, 5}));
        QCOMPARE(label("lblCustomersIn"), cancelled ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(find("cmdCancel")->isEnabled(), !cancelled);
        QCOMPARE(find("cmdCheckout")->isEnabled(), !cancelled);
    }

    // With computer updates refused, the question is followed by a critical box, and the usage
    // must still be there: removing it and freeing the computer happen together or not at all.
    void cancelIsAllOrNothing() {
        fx::addComputer(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        fx::addUsage(db(), usage(1, QStringLiteral("Kim"), QStringLiteral("PC-01")));
        fx::refuseComputerUpdates(db());
        ScriptedMessageBoxes boxes;
        openDesk();
        choose(0);
        click("cmdCancel");
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("The usage could not be cancelled; nothing was changed.\n")));
        QCOMPARE(fx::usages(db()).size(), 1);
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-01")), QStringLiteral("0"));
        QCOMPARE(listedIds(), QList<qint64>{1});
    }

    // Another till checked it out meanwhile: the cashier is told, and the list catches up.
    void cancelOfAVanishedUsageChangesNothingAndSaysSo() {
        // The usage is removed from the database after it is chosen, as another till would.
        fx::addComputer(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        fx::addUsage(db(), usage(1, QStringLiteral("Kim"), QStringLiteral("PC-01")));
        ScriptedMessageBoxes boxes;
        openDesk();
        choose(0);
        QCOMPARE(usages::remove(db(), 1), 1);
        click("cmdCancel");
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, QStringLiteral("This usage has already been checked out or "
                                                   "cancelled at another till."));
        QCOMPARE(fx::computerStatus(db(), QStringLiteral("PC-01")), QStringLiteral("0"));
        QCOMPARE(listedIds(), QList<qint64>{});
    }

    // The second row is usage 9. Opening the checkout leaves both usages stored, fills the window
    // from the chosen row and the fixed clock, and keeps the desk disabled until that window is
    // deleted.
    void checkoutHandsTheChosenUsageOver() {
        fx::addComputer(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        fx::addComputer(db(), QStringLiteral("PC-02"), QStringLiteral("0"));
        fx::addUsage(db(), usage(8, QStringLiteral("Kim"), QStringLiteral("PC-01")));
        fx::addUsage(db(), usage(9, QStringLiteral("O'Neil <b>"), QStringLiteral("PC-02"),
                                 QStringLiteral("1 Hour"), QStringLiteral("1:30:00 PM")));
        ScriptedMessageBoxes boxes;
        openDesk();
        choose(1);
        const QList<QWidget*> before = visibleWindows<QWidget>();
        click("cmdCheckout");
        QCOMPARE(fx::usages(db()).size(), 2);

        const QList<QWidget*> opened = newWindows(before);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->objectName(), QStringLiteral("frmCheckout"));
        const auto shown = [&opened](const char* name) {
            return child<QLineEdit>(opened.first(), name)->text();
        };
        QCOMPARE(shown("txtCashier"), QStringLiteral("Admin"));
        QCOMPARE(shown("txtCustomerName"), QStringLiteral("O'Neil <b>"));
        QCOMPARE(shown("txtComputerNo"), QStringLiteral("PC-02"));
        QCOMPARE(shown("txtPackage"), QStringLiteral("1 Hour"));
        QCOMPARE(shown("txtStartTime"), QStringLiteral("1:30:00 PM"));
        QCOMPARE(shown("txtBillTime"), QStringLiteral("2:05:09 PM"));
        QCOMPARE(shown("txtEndTime"), QStringLiteral("2:05:09 PM"));
        QVERIFY(!desk->isEnabled());
        delete opened.first();
        settle();
        QVERIFY(desk->isEnabled());
    }

    // A checkout of a usage already gone opens nothing, leaves the desk enabled and shows no
    // message.
    void checkoutOfAVanishedUsageDoesNothing() {
        fx::addUsage(db(), usage(1, QStringLiteral("Kim"), QStringLiteral("PC-01")));
        ScriptedMessageBoxes boxes;
        openDesk();
        choose(0);
        QCOMPARE(usages::remove(db(), 1), 1);
        const QList<QWidget*> before = visibleWindows<QWidget>();
        click("cmdCheckout");
        QVERIFY(newWindows(before).isEmpty());
        QVERIFY(desk->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    // The first five windows disable the desk while they are open; the log and reports windows
    // leave it usable.
    void windowsOpenBesideTheDesk_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("deskDisabled");
        QTest::newRow("packages") << "cmdManagePackages"
                                  << "frmPackages" << true;
        QTest::newRow("computers") << "cmdManageComputers"
                                   << "frmComputers" << true;
        QTest::newRow("report") << "cmdViewReport"
                                << "frmStatus" << true;
        QTest::newRow("users") << "lblManageUsers"
                               << "frmUsers" << true;
        QTest::newRow("settings") << "lblSettings"
                                  << "frmSettings" << true;
        QTest::newRow("transaction log") << "cmdTransactionLog"
                                         << "frmLog" << false;
        QTest::newRow("reports") << "cmdReports"
                                 << "frmReports" << false;
    }
    // EndRecorder counts any request to end the program; closing the waiting desk must make none.
    void windowsOpenBesideTheDesk() {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        QFETCH(bool, deskDisabled);
        ScriptedMessageBoxes boxes;
        openDesk();
        const QList<QWidget*> before = visibleWindows<QWidget>();
        click(qPrintable(trigger));
        QList<QWidget*> opened = newWindows(before);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->objectName(), window);
        QCOMPARE(desk->isEnabled(), !deskDisabled);
        if (deskDisabled) {
            // The close box of a desk waiting for its window does nothing, and asks nothing.
            EndRecorder ends;
            QVERIFY(!desk->close());
            QVERIFY(boxes.shown.isEmpty());
            QVERIFY(desk->isVisible());
            QVERIFY(opened.first()->isVisible());
            QCOMPARE(ends.count, 0);
        }
        if (!deskDisabled) {
            // A second click brings the open log forward instead of making another.
            click(qPrintable(trigger));
            QCOMPARE(newWindows(before), opened);
        }
        delete opened.first();
        settle();
        QVERIFY(desk->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
        // Once the log or reports window is deleted, the same trigger must open a fresh one.
        if (!deskDisabled) {
            click(qPrintable(trigger));
            opened = newWindows(before);
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened.first()->objectName(), window);
        }
    }

    // Packages are checked before computers, and free computers only after that. A missing package
    // or computer opens the window to add one after the message, a full house opens nothing, and a
    // free computer goes straight to the new-customer window.
    void newRefusesInPriorityOrder_data() {
        QTest::addColumn<bool>("package");
        QTest::addColumn<QStringList>("computerStates");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("window");
        const QString noPackages =
            QStringLiteral("No packages found! Please add some packages before this.");
        const QString noComputers =
            QStringLiteral("No computers found! Please add computers before this.");
        QTest::newRow("nothing at all") << false << QStringList() << noPackages << "frmPackages";
        QTest::newRow("computers but no package")
            << false << QStringList{"1", "1"} << noPackages << "frmPackages";
        QTest::newRow("package but no computer")
            << true << QStringList() << noComputers << "frmComputers";
        QTest::newRow("every computer busy")
            << true << QStringList{"0", "0"}
            << QStringLiteral("House Full! No available computers found.") << QString();
        QTest::newRow("one computer free")
            << true << QStringList{"0", "1"} << QString() << "frmAddCustomer";
    }
    void newRefusesInPriorityOrder() {
        QFETCH(bool, package);
        QFETCH(QStringList, computerStates);
        QFETCH(QString, message);
        QFETCH(QString, window);
        // Removing the only package must delete exactly one row.
        if (!package)
            QVERIFY(packages::remove(db(), QStringLiteral("1 Hour")) == 1);
        for (int i = 0; i < computerStates.size(); ++i)
            fx::addComputer(db(), QStringLiteral("PC-%1").arg(i + 1), computerStates[i]);
        ScriptedMessageBoxes boxes;
        openDesk();
        const QList<QWidget*> before = visibleWindows<QWidget>();
        click("cmdNew");

        if (message.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
            QCOMPARE(boxes.last().icon, Icon::Exclamation);
            QCOMPARE(boxes.last().text, message);
        }
        const QList<QWidget*> opened = newWindows(before);
        if (window.isEmpty()) {
            QVERIFY(opened.isEmpty());
            QVERIFY(desk->isEnabled());
            return;
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->objectName(), window);
        QVERIFY(!desk->isEnabled());
        delete opened.first();
        settle();
        QVERIFY(desk->isEnabled());
    }

    // Two full pages plus five. A single transaction stores them all with one commit.
    void longListsAreReadPageByPage() {
        const int total = UsageListModel::kPageSize * 2 + 5;
        {
            Transaction transaction(db());
            for (int i = 1; i <= total; ++i)
                fx::addUsage(
                    db(), usage(i, QStringLiteral("C%1").arg(i), QStringLiteral("PC-%1").arg(i)));
            transaction.commit();
        }
        openDesk();
        // The customers label counts every usage, while the model first holds fewer rows and loads
        // more only through fetchMore.
        QCOMPARE(label("lblCustomersIn"), QString::number(total));
        QVERIFY(model()->rowCount() < total);
        while (model()->canFetchMore({}))
            model()->fetchMore({});
        QCOMPARE(model()->rowCount(), total);
        const QList<qint64> ids = listedIds();
        for (int i = 0; i < total; ++i)
            QCOMPARE(ids[i], qint64(i + 1));
    }

    void escapeClosesEachWindowAsItsCancelDoes_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("choosesUsage");
        QTest::newRow("new customer") << "cmdNew"
                                      << "frmAddCustomer" << false;
        QTest::newRow("checkout") << "cmdCheckout"
                                  << "frmCheckout" << true;
        QTest::newRow("packages") << "cmdManagePackages"
                                  << "frmPackages" << false;
        QTest::newRow("computers") << "cmdManageComputers"
                                   << "frmComputers" << false;
        QTest::newRow("report") << "cmdViewReport"
                                << "frmStatus" << false;
        QTest::newRow("users") << "lblManageUsers"
                               << "frmUsers" << false;
        QTest::newRow("settings") << "lblSettings"
                                  << "frmSettings" << false;
        QTest::newRow("reports") << "cmdReports"
                                 << "frmReports" << false;
    }
    // PC-02 is added without a status and usage 1 is numbered 1, so the stored snapshot includes a
    // computer, a usage and counters the opened window could change.
    void escapeClosesEachWindowAsItsCancelDoes() {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        QFETCH(bool, choosesUsage);
        fx::addComputer(db(), QStringLiteral("PC-01"), QStringLiteral("0"));
        fx::addComputer(db(), QStringLiteral("PC-02"));
        fx::addUsage(db(), usage(1, QStringLiteral("Kim"), QStringLiteral("PC-01")));
        fx::setNowNo(db(), 1);
        ScriptedMessageBoxes boxes;
        openDesk();
        if (choosesUsage)
            choose(0);
        const QStringList before = stored();
        const QList<QWidget*> others = visibleWindows<QWidget>();
        click(qPrintable(trigger));
        const QList<QWidget*> opened = newWindows(others);
        QCOMPARE(opened.size(), 1);
        // A QPointer turns null when the window is destroyed, which is how the check after Escape
        // sees it gone.
        QPointer<QWidget> open = opened.first();
        QCOMPARE(open->objectName(), window);
        // The opened window is made active so that the typed digit and the Escape key go to it.
        QApplication::setActiveWindow(open);
        // Whatever was typed is dropped, as Cancel drops it.
        if (auto* edit = qobject_cast<QLineEdit*>(open->focusWidget()))
            QTest::keyClicks(edit, QStringLiteral("7"));

        pressKey(open, Qt::Key_Escape);
        settle();
        QVERIFY(!open);
        QVERIFY(desk->isEnabled());
        QCOMPARE(stored(), before);
        QVERIFY(boxes.shown.isEmpty());
    }
};

// QTEST_MAIN builds the QApplication and runs each slot, with init before it and cleanup after it,
// once for each data row.
QTEST_MAIN(DashboardTest)
#include "tst_dashboard.moc"
