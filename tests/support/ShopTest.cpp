/*
 * Creates each test function's shop and connection only when first asked for, and drops them in
 * cleanup.
 */
#include "tests/support/ShopTest.h"

#include "store/Database.h"

ShopTest::ShopTest() {
    prepareTestProcess();
}

ShopTest::~ShopTest() = default;

TempShop& ShopTest::shop() {
    if (!shop_)
        shop_ = std::make_unique<TempShop>();
    return *shop_;
}

Database& ShopTest::db() {
    if (!db_)
        db_ = shop().open();
    return *db_;
}

void ShopTest::reconnect() {
    db_.reset();
}

void ShopTest::cleanup() {
    // The connection goes before the shop whose folder it opens.
    db_.reset();
    shop_.reset();
}
