#pragma once

class CheckoutShop;
class frmCheckout;

// A checkout window for the shop's usage by its cashier with its settings, at the clock's now,
// as the desk opens it; not shown.
frmCheckout* newCheckout(CheckoutShop& shop);
