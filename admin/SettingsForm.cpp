/*
 * Moves shop settings between the stored record and the Settings window. fromRecord fills the
 * form, clamping stored numbers into what the window accepts. ValidateData checks the typed form
 * in order and normalises it in place. save writes the form back inside one transaction after a
 * rights check, and returns the settings the program will use. save copies the text fields as they
 * are, so the form is expected to have passed ValidateData first.
 */
#include "admin/SettingsForm.h"

#include "admin/TypedAmount.h"
#include "billing/Amounts.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UserRights.h"

#include <algorithm>

namespace settingsform {

namespace {
const QString none = QStringLiteral("(None)");

// Shared default for optional text fields: an empty field becomes "(None)".
void fillNone(QString& field) {
    if (field.isEmpty())
        field = none;
}
} // namespace

SettingsForm fromRecord(const SettingsRecord& record) {
    SettingsForm form;
    form.shopName = record.Shopname;
    form.address1 = record.Address1;
    form.address2 = record.Address2;
    form.tp = record.TP;
    form.footer1 = record.BillFooter1;
    form.footer2 = record.BillFooter2;
    form.currencyUnit = record.CurrencyUnit;
    form.discount = record.Discount;
    form.printShopName = record.PrintShopName == 1;
    form.printAddress = record.PrintAddress == 1;
    form.printTP = record.PrintTP == 1;
    // Only 0 to 3 are taken. Any other stored RoundPrice leaves roundPlaces at -1, meaning no
    // option is selected.
    for (int places = 0; places <= 3; ++places) {
        if (record.RoundPrice == places)
            form.roundPlaces = places;
    }
    // For example, a stored 2000 shows as 1440 and -5 shows as 0.
    form.markAfterMinutes =
        static_cast<int>(std::clamp<qint64>(record.MarkAfterMinutes, 0, kMaxMarkAfterMinutes));
    form.receiptPaper = receiptpaper::fromStored(record.ReceiptPaper);
    // A stored 150 shows as 100, which limits nothing.
    form.discountLimit = static_cast<int>(std::clamp<qint64>(record.DiscountLimit, 0, 100));
    form.denominations = record.Denominations;
    return form;
}

Check ValidateData(SettingsForm& form, const QLocale& locale) {
    // This returns before any default is filled, so the form stays untouched.
    if (form.shopName.isEmpty())
        return Check::InvalidShopName;
    // An empty tp field gets "(None)", and its print box is switched off and disabled.
    if (form.tp.isEmpty()) {
        form.tp = none;
        form.printTP = false;
        form.printTPEnabled = false;
    }
    // If either address line is empty, address printing is switched off for both lines.
    for (QString* line : {&form.address1, &form.address2}) {
        if (line->isEmpty()) {
            *line = none;
            form.printAddress = false;
            form.printAddressEnabled = false;
        }
    }
    fillNone(form.footer1);
    fillNone(form.footer2);
    if (form.discount.isEmpty())
        form.discount = QStringLiteral("0");
    if (form.currencyUnit.isEmpty())
        return Check::InvalidCurrencyUnit;
    // The discount must pass money::toInt16 in the window's locale before it is rewritten.
    if (!money::toInt16(form.discount, locale))
        return Check::InvalidDiscount;
    // In a comma locale "12,5" becomes "12.5" here, the number the check read.
    form.discount = typedamount::storedText(form.discount, locale);
    // The program reads the stored text by its leading number; it must read one that fits too.
    if (!money::leadingInt16(form.discount))
        return Check::InvalidDiscount;
    // When the text is not accepted, no value comes back. On success the text is rewritten by
    // denominationsText, so the stored text is what the program parses.
    const auto denominations = shopsettings::parseDenominations(form.denominations, locale);
    if (!denominations)
        return Check::InvalidDenominations;
    form.denominations = shopsettings::denominationsText(*denominations);
    return Check::Valid;
}

std::variant<ShopSettings, SaveRefusal> save(Database& db, const Session& session,
                                             const SettingsForm& form) {
    // The transaction opens before the rights check, so the check, the read and the write run
    // inside it. An early return leaves it uncommitted.
    Transaction transaction(db);
    if (!userrights::allowed(db, session, UserRight::ChangeSettings))
        return SaveRefusal::NotAllowed;
    std::optional<SettingsRecord> record = settings::load(db);
    if (!record)
        return SaveRefusal::RecordMissing;
    record->Shopname = form.shopName;
    record->TP = form.tp;
    record->Address1 = form.address1;
    record->Address2 = form.address2;
    record->BillFooter1 = form.footer1;
    record->BillFooter2 = form.footer2;
    record->Discount = form.discount;
    record->CurrencyUnit = form.currencyUnit;
    record->PrintShopName = form.printShopName ? 1 : 0;
    record->PrintAddress = form.printAddress ? 1 : 0;
    record->PrintTP = form.printTP ? 1 : 0;
    if (form.roundPlaces >= 0)
        record->RoundPrice = form.roundPlaces;
    record->MarkAfterMinutes = form.markAfterMinutes;
    record->ReceiptPaper = receiptpaper::stored(form.receiptPaper);
    record->DiscountLimit = form.discountLimit;
    record->Denominations = form.denominations;
    // The record is converted into ShopSettings before it is written; a record that would not
    // convert throws and is not stored.
    const std::optional<ShopSettings> saved = shopsettings::from(*record);
    if (!saved)
        throw StoreError("the settings would not fit the program's numbers");
    // A false save is reported as a missing record and is not committed.
    if (!settings::save(db, *record))
        return SaveRefusal::RecordMissing;
    transaction.commit();
    return *saved;
}

// The shop name is followed by the fixed product name in brackets.
QString deskTitle(const QString& shopName) {
    return shopName + QStringLiteral(" [ ") +
           QStringLiteral("Brackwell Quillmere (Kelno1) - Pro Edition") + QStringLiteral(" ]");
}

} // namespace settingsform
