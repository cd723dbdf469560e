#pragma once

#include "store/ReceiptPaper.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <variant>

class Database;
struct Session;
struct SettingsRecord;
struct ShopSettings;

// The fields of the Settings window, as typed.
struct SettingsForm {
    QString shopName;
    QString address1;
    QString address2;
    QString tp;
    QString footer1;
    QString footer2;
    QString currencyUnit;
    QString discount;
    bool printShopName = false;
    bool printAddress = false;
    bool printTP = false;
    // A header line without text cannot be printed; its check box is switched off for good.
    bool printAddressEnabled = true;
    bool printTPEnabled = true;
    int roundPlaces = -1;     // 0 to 3; -1 when no option is selected
    int markAfterMinutes = 0; // 0 to kMaxMarkAfterMinutes; 0 marks no usage
    ReceiptPaper receiptPaper = ReceiptPaper::PrinterPage;
    int discountLimit = 100; // whole per cent, 0 to 100; 100 limits nothing
    QString denominations;   // amounts separated by blanks
};

namespace settingsform {

// A day: a limit beyond it would mark nothing a café sees.
constexpr int kMaxMarkAfterMinutes = 24 * 60;

enum class Check {
    Valid,
    InvalidShopName,
    InvalidCurrencyUnit,
    InvalidDiscount,
    InvalidDenominations
};

// A stored marking limit outside what the window takes shows as the nearest it takes.
SettingsForm fromRecord(const SettingsRecord& record);

// Checks in the window's order and fills the defaults of empty optional fields on the way
// (nothing at all when the shop name is empty). A passed discount that checkout would read
// otherwise ("12,5" in a comma locale) becomes the number the check read ("12.5").
Check ValidateData(SettingsForm& form, const QLocale& locale = QLocale());

enum class SaveRefusal { RecordMissing, NotAllowed };
// Writes a validated form into record ID "1" for the session's account and returns the shop's
// settings as stored; nothing is written when that record is missing or the account may not
// change settings. A form without a rounding option keeps the stored number of places.
std::variant<ShopSettings, SaveRefusal> save(Database& db, const Session& session,
                                             const SettingsForm& form);

// The main window's title for a shop.
QString deskTitle(const QString& shopName);

} // namespace settingsform
