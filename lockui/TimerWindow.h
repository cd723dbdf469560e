#pragma once
// What the customer sees while the PC is theirs: a small window in a corner, above the others,
// with the time, the warnings, the cashier's messages and a button to call the cashier.
#include "agentd/LockLine.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class TimerWindow : public QWidget {
    Q_OBJECT
public:
    TimerWindow();

    void showScreen(const lockline::LockScreen& screen);
    void placeIn(const QRect& area); // top right corner of the area

    // "Time used 00:12:34" / "Time left 00:14:59"
    static QString timeText(agent::TimeShown shown, qint64 ms);

signals:
    void helpRequested();
    void dismissed(qint64 messageId);

private:
    void showMessages(const QList<lockline::CustomerMessage>& messages);

    QLabel* time;
    QLabel* warning;
    QVBoxLayout* messageList;
    QPushButton* help;
    QLabel* helpSent;
    QList<lockline::CustomerMessage> shownMessages;
};
