/*
 * Wraps text to a measured width: words join the current line while it fits, and a word too wide
 * alone is cut into pieces.
 */
#include "billing/ReceiptPage.h"

QStringList receiptWrapped(const QString& text, int width, const ReceiptFont& font,
                           const ReceiptTextWidth& textWidth) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& candidate) { return textWidth(font, candidate) <= width; };
    for (QString word : text.split(u' ')) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        while (!fits(word)) {
            qsizetype cut = 1;
            while (cut < word.size() && fits(word.left(cut + 1)))
                ++cut;
            // A cut after a high surrogate would split a pair, so it steps back one, or forward
            // over the pair when that pair is the first character.
            if (word.at(cut - 1).isHighSurrogate())
                cut += cut > 1 ? -1 : 1; // never half a character
            lines << word.left(cut);
            word = word.mid(cut);
        }
        line = word;
    }
    lines << line;
    return lines;
}
