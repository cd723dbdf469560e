/*
 * Builds the day-totals window: it sets the fonts and size, labels each currency field listed with
 * the shop's unit, then reads today's report from the store once and fills the figure labels from
 * it. When the read fails, labels still reading "0" are blanked, a failure box is shown, and the
 * window stays open with whatever else it has. The window deletes itself when closed.
 */
#include "records/frmStatus.h"
#include "ui_frmStatus.h"

#include "records/DayReport.h"
#include "records/Twips.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowKeys.h"
#include "store/Clock.h"
#include "store/StoreError.h"

frmStatus::frmStatus(Database& db, const ShopSettings& settings)
    : QWidget(nullptr), ui(new Ui::frmStatus) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowKeys::install(this);

    QFont windowFont(QStringLiteral("Calibri"));
    windowFont.setPointSizeF(9.75);
    setFont(windowFont);
    QFont notes = windowFont;
    notes.setPointSizeF(8.25);
    notes.setItalic(true);
    for (QLabel* note : {ui->lblNote1, ui->lblNote2, ui->lblNote3})
        note->setFont(notes);
    QFont bold = windowFont;
    bold.setBold(true);
    ui->lblPackageTotal->setFont(bold);
    ui->lblSubTotal->setFont(bold);
    // The designed size is in twips; twipsToPixels converts it for this widget's screen.
    resize(twipsToPixels(*this, 5340, 6030));

    for (QLabel* unit :
         {ui->lblC1, ui->lblC2, ui->lblC3, ui->lblC4, ui->lblC5, ui->lblC6, ui->lblC7})
        unit->setText(settings.currencyUnit);

    // Default-constructed so the try can assign it; on failure the constructor returns before any
    // field of it is used.
    DayReport report;
    try {
        report = dayReport(db, today());
    } catch (const StoreError& error) {
        // No figure is shown rather than a misleading 0.
        for (QLabel* value : findChildren<QLabel*>()) {
            if (value->text() == QLatin1String("0"))
                value->clear();
        }
        MessageBoxes::showFailure(this, QStringLiteral("Today's totals could not be read."), error);
        return;
    }
    // The report's figures are already text and go into the labels as they stand.
    ui->lblCustomers->setText(report.Customers);
    ui->lblPackageNetCharge->setText(report.PackageNetCharge);
    ui->lblPackageDiscount->setText(report.PackageDiscount);
    ui->lblPackageTotal->setText(report.PackageTotal);
    ui->lblOtherPurchases->setText(report.OtherPurchases);
    ui->lblNetTotal->setText(report.NetTotal);
    ui->lblDiscount->setText(report.Discount);
    ui->lblSubTotal->setText(report.SubTotal);
}

frmStatus::~frmStatus() = default;
