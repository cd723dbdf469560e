/*
 * Shows the customer's corner window. The constructor lays out a time label, a warning, a list of
 * cashier messages and a help button, and showScreen() refreshes them from each lock-screen update
 * it is given. Button clicks leave the window only as the helpRequested and dismissed signals. The
 * window never takes focus, so typing in the customer's programs is not interrupted.
 */
#include "lockui/TimerWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TimerWindow::TimerWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("timerWindow");
    setWindowTitle("Quillmere time");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("TimerWindow { background: #1d2a36; border: 1px solid #4c6479; }"
                  "QLabel { color: #f2f5f7; }"
                  "QLabel#timeLabel { font-size: 16pt; font-weight: 600; }"
                  "QLabel#warningLabel { background: #c0392b; color: white; font-size: 14pt;"
                  " font-weight: 600; padding: 4px; }"
                  "QFrame#customerMessage { background: #2c3e50; }");

    time = new QLabel(this);
    time->setObjectName("timeLabel");
    warning = new QLabel(this);
    warning->setObjectName("warningLabel");
    warning->setWordWrap(true);
    warning->setTextFormat(Qt::PlainText);
    warning->hide();
    help = new QPushButton("Call the cashier", this);
    help->setObjectName("callCashierButton");
    help->setFocusPolicy(Qt::NoFocus);
    helpSent = new QLabel("The cashier has been called.", this);
    helpSent->setObjectName("helpSentLabel");
    helpSent->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(time);
    layout->addWidget(warning);
    messageList = new QVBoxLayout;
    layout->addLayout(messageList);
    layout->addWidget(help);
    layout->addWidget(helpSent);
    // SetFixedSize makes the window take exactly its layout's size hint, so it grows and shrinks
    // as warnings and messages come and go.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(help, &QPushButton::clicked, this, [this] {
        emit helpRequested();
        help->setEnabled(false);
        helpSent->show();
        // The button stays disabled for ten seconds so that repeated clicks do not send a burst of
        // calls. With this as context, the timer is dropped if the window is destroyed first.
        QTimer::singleShot(10000, this, [this] {
            help->setEnabled(true);
            helpSent->hide();
        });
    });
}

QString TimerWindow::timeText(agent::TimeShown shown, qint64 ms) {
    if (shown == agent::TimeShown::None)
        return {};
    // Time left is rounded up, so "00:00:00" shows only when it is really over.
    const qint64 seconds = shown == agent::TimeShown::Remaining ? (ms + 999) / 1000 : ms / 1000;
    // Hours are not wrapped, and width 2 is only a minimum, so 360000 s shows as "100:00:00".
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600, 2, 10, QChar('0'))
                              .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                              .arg(seconds % 60, 2, 10, QChar('0'));
    return (shown == agent::TimeShown::Remaining ? QStringLiteral("Time left ")
                                                 : QStringLiteral("Time used ")) +
           clock;
}

void TimerWindow::showScreen(const lockline::LockScreen& screen) {
    time->setText(timeText(screen.screen.shown, screen.screen.ms));
    time->setVisible(screen.screen.shown != agent::TimeShown::None);
    warning->setText(screen.screen.notice);
    warning->setVisible(!screen.screen.notice.isEmpty());
    // Comparing first keeps the message frames and their Dismiss buttons in place across the
    // frequent time updates instead of recreating them each time.
    if (screen.messages != shownMessages)
        showMessages(screen.messages);
}

void TimerWindow::showMessages(const QList<lockline::CustomerMessage>& messages) {
    shownMessages = messages;
    // takeAt(0) returns null once the layout is empty, which ends the loop. Deleting each frame
    // also deletes its label and button, which are its children.
    while (QLayoutItem* item = messageList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const lockline::CustomerMessage& message : messages) {
        auto* frame = new QFrame(this);
        frame->setObjectName("customerMessage");
        auto* text = new QLabel(message.text, frame);
        text->setObjectName("customerMessageText");
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setMaximumWidth(360);
        auto* dismiss = new QPushButton("Dismiss", frame);
        dismiss->setObjectName("dismissMessageButton");
        dismiss->setFocusPolicy(Qt::NoFocus);
        auto* row = new QVBoxLayout(frame);
        row->addWidget(text);
        row->addWidget(dismiss, 0, Qt::AlignRight);
        connect(dismiss, &QPushButton::clicked, this,
                [this, id = message.id] { emit dismissed(id); });
        messageList->addWidget(frame);
    }
}

void TimerWindow::placeIn(const QRect& area) {
    adjustSize();
    // QRect::right() is left + width - 1, so in a 1920x1080 area at the origin a 300-pixel-wide
    // window lands at x = 1919 - 300 - 16 = 1603, y = 16.
    move(area.right() - width() - 16, area.top() + 16);
}
