#include "store/ReceiptPaper.h"

namespace receiptpaper {

namespace {

struct Roll {
    ReceiptPaper paper;
    double widthMm;
    // What the common thermal printers of this width print on; the rest is the head's margins.
    double printableMm;
};

constexpr Roll kRolls[] = {{ReceiptPaper::Roll80, 80, 72}, {ReceiptPaper::Roll58, 58, 48}};

const Roll* rollOf(ReceiptPaper paper) {
    for (const Roll& roll : kRolls) {
        if (roll.paper == paper)
            return &roll;
    }
    return nullptr;
}

} // namespace

qint64 stored(ReceiptPaper paper) {
    return qint64(paperWidthMm(paper));
}

ReceiptPaper fromStored(qint64 value) {
    for (const Roll& roll : kRolls) {
        if (value == stored(roll.paper))
            return roll.paper;
    }
    return ReceiptPaper::PrinterPage;
}

double paperWidthMm(ReceiptPaper paper) {
    const Roll* roll = rollOf(paper);
    return roll ? roll->widthMm : 0;
}

double printableWidthMm(ReceiptPaper paper) {
    const Roll* roll = rollOf(paper);
    return roll ? roll->printableMm : 0;
}

} // namespace receiptpaper
