/*
 * Draws a one-line label's text as large as its current width allows. shownFont() shrinks the font
 * to fit, shownText() then elides whatever still overflows, and paintEvent draws the pair. event()
 * shows the whole text as a tooltip when it does not fit.
 */
#include "shell/FittingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

FittingLabel::FittingLabel(QWidget* parent) : QLabel(parent) {}

QSize FittingLabel::sizeHint() const {
    // A width of zero leaves the label's width entirely to the layout, while the text still sets
    // its height.
    return {0, QLabel::sizeHint().height()};
}

QSize FittingLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

bool FittingLabel::fits() const {
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

QFont FittingLabel::shownFont() const {
    QFont shown = font();
    const int needed = fontMetrics().horizontalAdvance(text());
    const int room = contentsRect().width();
    // The text is returned unchanged if it already fits, if it is empty (which avoids dividing by
    // zero), or if the font has no point size, as with a pixel-sized font.
    if (needed <= room || needed == 0 || shown.pointSizeF() <= 0)
        return shown;
    // Example: 200 px of text in 150 px of room gives a scale of 0.75, so a 10 pt font is tried at
    // 7.5 pt. The loop then lowers it by 0.25 pt steps down to no less than 6 pt.
    const qreal scale = qMax(kSmallestScale, qreal(room) / needed);
    shown.setPointSizeF(shown.pointSizeF() * scale);
    // Point sizes round to whole pixels; step down until the text really fits, or the floor.
    const qreal floor = font().pointSizeF() * kSmallestScale;
    while (QFontMetrics(shown).horizontalAdvance(text()) > room && shown.pointSizeF() > floor)
        shown.setPointSizeF(qMax(floor, shown.pointSizeF() - 0.25));
    return shown;
}

QString FittingLabel::shownText() const {
    return QFontMetrics(shownFont()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool FittingLabel::event(QEvent* event) {
    // This applies only when no tooltip has been set. fits() measures with the label's own font,
    // so text that was drawn smaller also gets the tooltip.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (fits())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text(), this);
        // The tooltip event is consumed here so that QLabel does not also handle it.
        return true;
    }
    return QLabel::event(event);
}

void FittingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(shownFont());
    // The alignment is mirrored for right-to-left layouts, and the style greys the text when the
    // label is disabled.
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
