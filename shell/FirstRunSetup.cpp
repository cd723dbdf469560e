#include "shell/FirstRunSetup.h"

#include "store/PasswordHash.h"
#include "store/Settings.h"
#include "store/Transaction.h"
#include "store/Users.h"

bool FirstRunDetails::allFilled() const {
    for (const QString* field :
         {&shopName, &phone, &address1, &address2, &currencyUnit, &userName, &password, &email}) {
        if (field->isEmpty())
            return false;
    }
    return true;
}

FirstRunResult storeFirstRun(Database& db, const FirstRunDetails& details) {
    // Hashing is slow by design; do it before the write lock is taken.
    const QString passwordHash = password::hash(details.password);

    // One transaction: a setup marked done always has its administrator.
    Transaction transaction(db);
    std::optional<SettingsRecord> record = settings::load(db);
    if (!record)
        return FirstRunResult::SettingsMissing;
    record->Shopname = details.shopName;
    record->TP = details.phone;
    record->Address1 = details.address1;
    record->Address2 = details.address2;
    record->CurrencyUnit = details.currencyUnit;
    record->Firsttime = QStringLiteral("0");
    settings::save(db, *record);
    users::insert(db, {details.userName, passwordHash, details.email, QStringLiteral("1")});
    transaction.commit();
    return FirstRunResult::Stored;
}
