#pragma once

#include <QList>
#include <QObject>
#include <initializer_list>

class QAbstractButton;
class QWidget;

// Escape and Enter for a window, as a dialog has them. Escape presses the window's Cancel, or
// closes the window as its close box does where it has no Cancel. Enter presses a push button
// that holds the focus, else the button named for the fields the focus is in, and does nothing
// elsewhere. Only keys the focused control leaves unused arrive here, so an open drop-down list
// still takes its own Escape and Enter.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    // Owned by `window`; `cancel` may be null.
    static WindowKeys& install(QWidget* window, QAbstractButton* cancel = nullptr);

    // Enter in any of `controls`, or in a control inside one of them, presses `button`.
    WindowKeys& enter(QAbstractButton* button, std::initializer_list<QWidget*> controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowKeys(QWidget* window, QAbstractButton* cancel);
    void escape();
    void enterPressed();

    struct EnterArea {
        QWidget* control;
        QAbstractButton* button;
    };

    QWidget* window_;
    QAbstractButton* cancel_;
    QList<EnterArea> areas_;
};
