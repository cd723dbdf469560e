/*
 * Filters key presses on one window and turns unmodified Escape and Enter into button clicks or a
 * close. The filter is the window's child, so it lives as long as the window does. enter() returns
 * the filter so that several areas can be registered in one chain.
 */
#include "shell/WindowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

WindowKeys::WindowKeys(QWidget* window, QAbstractButton* cancel)
    : QObject(window), window_(window), cancel_(cancel) {
    window->installEventFilter(this);
}

WindowKeys& WindowKeys::install(QWidget* window, QAbstractButton* cancel) {
    return *new WindowKeys(window, cancel);
}

WindowKeys& WindowKeys::enter(QAbstractButton* button, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls)
        areas_.append({control, button});
    return *this;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so keypad Enter counts as plain Enter. Any other modifier, such
    // as Shift+Enter, returns false and lets the key go on.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool isEscape = key->key() == Qt::Key_Escape;
    const bool isEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (modifiers != Qt::NoModifier || !(isEscape || isEnter))
        return false;
    // A key held down presses once.
    if (!key->isAutoRepeat()) {
        if (isEscape)
            escape();
        else
            enterPressed();
    }
    // Auto-repeats are also swallowed, so holding a key neither repeats the click nor reaches the
    // window.
    return true;
}

void WindowKeys::escape() {
    if (cancel_)
        cancel_->click();
    else
        window_->close();
}

void WindowKeys::enterPressed() {
    QWidget* focus = window_->focusWidget();
    if (!focus)
        return;
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return;
    }
    // Areas are checked in the order enter() added them, so the first one containing the focus
    // wins.
    for (const EnterArea& area : areas_) {
        if (area.control == focus || area.control->isAncestorOf(focus)) {
            area.button->click();
            return;
        }
    }
}
