/*
 * Builds the full-screen lock for one screen and keeps it there. cover() shows and sizes the
 * window on its target screen the first time; later calls only re-fit it and raise it. grabInput()
 * and releaseInput() take and give back the keyboard and pointer through the native window, which
 * exists only once cover() has shown it. Key presses and close requests are accepted or ignored
 * here and go no further.
 */
#include "lockui/LockWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

LockWindow::LockWindow(QScreen* screen, const QString& cafeName)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      target(screen) {
    setObjectName("lockWindow");
    setWindowTitle("Quillmere lock");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
    setStyleSheet("LockWindow { background: #1d2a36; }"
                  "QLabel { color: #f2f5f7; }"
                  "QLabel#cafeName { color: #9fb3c4; font-size: 20pt; }"
                  "QLabel#lockedTitle { font-size: 34pt; font-weight: 600; }"
                  "QLabel#lockNotice { font-size: 18pt; color: #ffd27a; }");
    setAttribute(Qt::WA_StyledBackground);

    auto* cafe = new QLabel(cafeName, this);
    cafe->setObjectName("cafeName");
    // With no café name the label is hidden, so the layout does not keep an empty line for it.
    cafe->setVisible(!cafeName.isEmpty());
    auto* title = new QLabel("This PC is locked", this);
    title->setObjectName("lockedTitle");
    notice = new QLabel(this);
    notice->setObjectName("lockNotice");
    notice->setWordWrap(true);
    notice->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    for (QLabel* label : {cafe, title, notice}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    setNotice({});
}

void LockWindow::setNotice(const QString& text) {
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
}

void LockWindow::cover() {
    if (!isVisible()) {
        setGeometry(target->geometry());
        show();
        // windowHandle() is null until show() has created the native window, so the screen can
        // only be bound after showing.
        if (windowHandle())
            windowHandle()->setScreen(target);
    }
    // Re-fitting on every call follows a screen whose size or position changed after the lock was
    // first shown.
    if (geometry() != target->geometry())
        setGeometry(target->geometry());
    raise();
}

bool LockWindow::grabInput() {
    QWindow* window = windowHandle();
    if (!window || !isVisible())
        return false;
    // Both grabs are tried before the results are combined, so a failed keyboard grab still leaves
    // the pointer grab attempted; true needs both.
    const bool keyboard = window->setKeyboardGrabEnabled(true);
    const bool pointer = window->setMouseGrabEnabled(true);
    return keyboard && pointer;
}

void LockWindow::releaseInput() {
    if (QWindow* window = windowHandle()) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
}

void LockWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void LockWindow::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void LockWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}
