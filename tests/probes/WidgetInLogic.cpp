// Built only by the test that expects it to fail: logic code that reaches for a widget.
#include "billing/SaveBill.h"

#include <QWidget>

int probe() {
    return sizeof(QWidget);
}
