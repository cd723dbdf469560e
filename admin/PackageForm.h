#pragma once

#include "admin/PackageCatalog.h"

#include <QString>

class QLineEdit;
class QWidget;

// The package fields both package windows share, with the checks and messages they show.
struct PackageForm {
    QWidget* window;
    QLineEdit* txtPackageName;
    QLineEdit* txtCharge;
    QLineEdit* txtDiscount;
    QLineEdit* txtNotes;

    // "Charge[1 H] (" + the currency unit + ")".
    static QString chargeLabelText(const QString& currencyUnit);
    static QString takenText(const QString& name);

    PackageInput input() const;
    // An empty notes field shows "(None)" and an empty discount "0", before the amount checks.
    void fillDefaults();

    // Each shows its message and moves the focus to the field when the check fails.
    bool checkNameNotEmpty();
    bool checkNameFree(bool isFree);
    bool SetCharge();
    bool SetDiscount();

    // Tells the cashier why the store refused `change`; false when there is nothing to say.
    bool reportRefusal(PackageChange change, const QString& selected);
    void reportStoreFailure(const QString& reason);
};
