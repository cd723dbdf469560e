#pragma once

#include <QString>

class Database;

struct FirstRunDetails {
    QString shopName;
    QString phone;
    QString address1;
    QString address2;
    QString currencyUnit;
    QString userName;
    QString password;
    QString email;

    // Only emptiness counts: blanks are a valid entry.
    bool allFilled() const;
};

enum class FirstRunResult { Stored, SettingsMissing };

// Stores the shop's details, marks the setup done and adds the administrator, all or nothing.
// Throws StoreError when the database refuses a write.
FirstRunResult storeFirstRun(Database& db, const FirstRunDetails& details);
