#pragma once

#include <QString>

struct SettingsRecord;

// The process-wide values several windows share.
struct Globals {
    QString CurrentTimeText;
    QString LoggedInUser;
    bool IsSuperAdmin = false;

    QString CachedShopName;
    QString CachedCurrencyUnit;
    qint32 CachedRoundPrice = 0;
    qint16 CachedDiscount = 0;

    qint64 CheckoutUsageID = 0;
    QString CheckoutCustomerName;
    QString CheckoutComputerNo;
    QString CheckoutPackage;
    QString CheckoutUsageFrom;
};

Globals& globals();

// Copies the four cached settings; false when RoundPrice or Discount does not fit its type.
bool cacheSettings(const SettingsRecord& record);
