#pragma once

#include <QLabel>

// A one-line label whose width is set by its layout, never by its text: a text too wide is drawn
// in a smaller font, and only when even that is too wide, cut short with "…". The whole text is
// then its tooltip. Keeps panels of growing figures from pushing their neighbours aside.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(QWidget* parent = nullptr);

    // Drawn no smaller than this share of the label's own font size.
    static constexpr qreal kSmallestScale = 0.6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the label's current width.
    QString shownText() const;
    QFont shownFont() const;
    bool fits() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
