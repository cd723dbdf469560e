#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

// The visible top-level windows of type T, in QApplication::topLevelWidgets() order.
template <typename T> QList<T*> visibleWindows() {
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* typed = qobject_cast<T*>(w); typed && w->isVisible())
            found.append(typed);
    }
    return found;
}

// The first visible top-level window of type T, or nullptr.
template <typename T> T* visibleWindow() {
    return visibleWindows<T>().value(0);
}

// Presses `key` where `window` holds the keyboard focus (the window itself when nothing in it
// does), as a key a cashier presses arrives.
inline void pressKey(QWidget* window, Qt::Key key) {
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, key);
}
