#pragma once

#include <QPaintDevice>
#include <QSize>
#include <QtMath>

// Window sizes are designed in twips (1/1440 inch), turned into pixels at the logical DPI.
inline int twipsToPixels(int twips, int dotsPerInch) {
    return qRound(twips * dotsPerInch / 1440.0);
}

inline QSize twipsToPixels(const QPaintDevice& device, int width, int height) {
    return {twipsToPixels(width, device.logicalDpiX()),
            twipsToPixels(height, device.logicalDpiY())};
}
