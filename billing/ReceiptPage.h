#pragma once

#include "billing/ReceiptLayout.h"

#include <QStringList>

// `text` in lines no wider than `width`: broken at spaces, a word wider than the width at the
// last character that fits. Nothing is dropped but the spaces a break falls on.
QStringList receiptWrapped(const QString& text, int width, const ReceiptFont& font,
                           const ReceiptTextWidth& textWidth);

// The print state of a receipt or a report on the receipt printer: a position, a current font and
// the page width, with the ways of placing text the receipt uses. On a roll every line is kept
// within the width.
class ReceiptPage {
public:
    ReceiptPage(int width, bool roll, const ReceiptTextWidth& textWidth,
                const ReceiptLineHeight& lineHeight)
        : width_(width), roll_(roll), textWidth_(textWidth), lineHeight_(lineHeight) {
        font_.face = QString::fromLatin1(kReceiptStartFace);
    }

    void setFont(const QString& face, int size, bool bold) { font_ = {face, size, bold}; }
    void setSize(int size, bool bold) {
        font_.pointSize = size;
        font_.bold = bold;
    }
    void down(int twips) { y_ += twips; }

    void centred(const QString& text) {
        for (const QString& line : lines(text)) {
            x_ = (width_ - textWidth_(font_, line)) / 2;
            print(line);
        }
    }
    void left(const QString& text) {
        for (const QString& line : lines(text)) {
            x_ = margin();
            print(line);
        }
    }
    // The value ends at the right margin, on the label's line; on a roll, when both do not fit
    // there, on the lines below it.
    void pair(const QString& label, const QString& value) {
        if (roll_ && textWidth_(font_, label + u' ' + value) > textWidth()) {
            left(label);
            for (const QString& line : lines(value))
                right(line);
            return;
        }
        const int lineY = y_;
        x_ = margin();
        print(label);
        y_ = lineY;
        right(value);
    }
    // On the page the ends are fixed whatever its width; printing goes on below the rule.
    void separator() {
        y_ += 50;
        const int lineY = y_ + 100;
        ReceiptOp op;
        op.kind = ReceiptOp::Kind::Line;
        op.x = roll_ ? margin() : 300;
        op.y = lineY;
        op.x2 = roll_ ? width_ - margin() : 11000;
        op.y2 = lineY;
        op.dashed = true;
        layout_.ops.append(op);
        y_ = lineY + 100;
    }
    void progress(int percent) {
        ReceiptOp op;
        op.kind = ReceiptOp::Kind::Progress;
        op.progress = percent;
        layout_.ops.append(op);
    }

    ReceiptLayout finish() {
        layout_.endY = y_;
        return std::move(layout_);
    }

private:
    int margin() const { return roll_ ? kRollMarginTwips : 200; }
    int textWidth() const { return width_ - 2 * margin(); }
    QStringList lines(const QString& text) const {
        return roll_ ? receiptWrapped(text, textWidth(), font_, textWidth_) : QStringList{text};
    }
    void right(const QString& text) {
        x_ = width_ - margin() - textWidth_(font_, text);
        print(text);
    }
    void print(const QString& text) {
        ReceiptOp op;
        op.x = x_;
        op.y = y_;
        op.text = text;
        op.font = font_;
        layout_.ops.append(op);
        x_ = 0;
        y_ += lineHeight_(font_);
    }

    int width_;
    bool roll_;
    const ReceiptTextWidth& textWidth_;
    const ReceiptLineHeight& lineHeight_;
    int x_ = 0;
    int y_ = 0;
    ReceiptFont font_;
    ReceiptLayout layout_;
};
