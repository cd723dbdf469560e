/*
 * Turns a stored value into display text: doubles and 64-bit integers go through
 * money::formatAmount as amounts, and every other type goes through QVariant's own text.
 */
#include "store/StoredText.h"

#include "billing/Amounts.h"
#include "store/Statement.h"

QString storedText(const Statement& row, int column) {
    const QVariant value = row.value(column);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return money::formatAmount(value.toDouble());
    return value.toString();
}
