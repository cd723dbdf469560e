/*
 * Builds a checkout window from the shop's database, session, settings and handed-over usage at
 * the clock's current time; it is created with new and given no parent here.
 */
#include "tests/support/CheckoutWindow.h"

#include "billing/frmCheckout.h"
#include "store/Clock.h"
#include "tests/support/CheckoutFixtures.h"

frmCheckout* newCheckout(CheckoutShop& shop) {
    return new frmCheckout(shop.db(), shop.session, shop.settings, shop.usage,
                           Clock::current().now());
}
