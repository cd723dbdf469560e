#pragma once

#include "billing/BillTexts.h"
#include "store/ReceiptPaper.h"

#include <QList>
#include <QString>
#include <functional>

// The customer's receipt as drawing operations in twips (1/1440 inch), x to the right and y down
// from the top left of the printable area. Nothing here draws; a renderer plays the operations.

// A setting text that stands for "nothing": the line is left out and takes no space.
inline constexpr const char* kReceiptNone = "(None)";

struct ShopSettings;

// The shop's part of the receipt: its name and the receipt lines of its settings.
struct ReceiptShop {
    QString ShopName;
    bool PrintShopName = true;
    bool PrintAddress = true;
    bool PrintTP = true;
    QString Address1 = QString::fromLatin1(kReceiptNone);
    QString Address2 = QString::fromLatin1(kReceiptNone);
    QString TP = QString::fromLatin1(kReceiptNone);
    QString BillFooter1 = QString::fromLatin1(kReceiptNone);
    QString BillFooter2 = QString::fromLatin1(kReceiptNone);
    // On a roll every line is kept within the width: long texts wrap, a pair too wide for one
    // line puts its value on the next, and the rules span the width.
    ReceiptPaper paper = ReceiptPaper::PrinterPage;
};

ReceiptShop receiptShopOf(const ShopSettings& settings);

struct ReceiptData {
    ReceiptShop shop;
    // The bill's texts exactly as its window shows them; the reference is not printed.
    BillTexts bill;
    // Printed between "Package Discount (" and "%)".
    QString PackageDiscountPercent;
};

struct ReceiptFont {
    QString face;
    int pointSize = 10;
    bool bold = false;
    bool operator==(const ReceiptFont&) const = default;
};

struct ReceiptOp {
    enum class Kind {
        Text,     // `text` with its top left corner at (x, y), in `font`
        Line,     // from (x, y) to (x2, y2), dashed or solid
        Progress, // the printing has come this far: `progress` per cent
    };
    Kind kind = Kind::Text;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    QString text;
    ReceiptFont font;
    bool dashed = false;
    int progress = 0;
};

struct ReceiptLayout {
    QList<ReceiptOp> ops;
    // Where the position stands at the end: the height the receipt needs.
    int endY = 0;
};

// Width of `text` in `font`, and the height of one line of `font`, both in twips.
using ReceiptTextWidth = std::function<int(const ReceiptFont& font, const QString& text)>;
using ReceiptLineHeight = std::function<int(const ReceiptFont& font)>;

// The face the document starts with, used by the bill-number line when neither the shop name
// nor the address switch sets one.
inline constexpr const char* kReceiptStartFace = "Calibri";

// Twips between a roll's printable edge and the text, so no glyph is lost at the edge.
inline constexpr int kRollMarginTwips = 60;

ReceiptLayout buildReceipt(const ReceiptData& data, int pageWidthTwips,
                           const ReceiptTextWidth& textWidth, const ReceiptLineHeight& lineHeight);
