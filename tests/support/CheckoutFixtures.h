#pragma once

#include "store/Bills.h"
#include "store/DayTotals.h"
#include "store/Session.h"
#include "store/ShopSettings.h"
#include "store/Usages.h"
#include "tests/support/TestEnvironment.h"

#include <QString>
#include <memory>
#include <optional>

class Database;

// A shop with one running usage, ready to be checked out: the package, the busy computer, the
// tblNow row and the usage counter, with the cashier and settings checkout is opened with.
struct CheckoutUsage {
    qint64 id = 1;
    QString customer = QStringLiteral("CASH");
    QString computer = QStringLiteral("PC-07");
    QString package = QStringLiteral("Gaming");
    QString charge = QStringLiteral("60");
    QString discountPercent = QStringLiteral("10");
    QString from = QStringLiteral("12:35:00 PM");
};

class CheckoutShop {
public:
    CheckoutShop();
    ~CheckoutShop();

    Database& db() { return *db_; }
    const TempShop& shop() const { return shop_; }

    // Cashier, currency, rounding and bill discount as start-up and login leave them.
    void setCashier(const QString& user, const QString& unit, int roundPlaces, int discount);
    // Adds the package (once) and the computer and starts the usage, the one checkout opens.
    void startUsage(const CheckoutUsage& usage);
    // The usage checkout opens from now on, as the desk hands it over.
    void handOff(const CheckoutUsage& usage);

    Session session;
    ShopSettings settings;
    UsageRecord usage;

    std::optional<BillRecord> bill(qint64 billNo);
    std::optional<DayTotalsRecord> day(const QString& statusDate);
    qint64 billCounter();
    QString computerStatus(const QString& computer);
    bool usageRunning(qint64 id);
    int count(const char* table);

private:
    TempShop shop_;
    std::unique_ptr<Database> db_;
};
