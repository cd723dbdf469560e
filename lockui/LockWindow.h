#pragma once
// The lock on one screen: frameless, above everything, covering the whole screen, swallowing
// every key and click that reaches it.
#include <QWidget>

class QLabel;

class LockWindow : public QWidget {
    Q_OBJECT
public:
    explicit LockWindow(QScreen* screen, const QString& cafeName);

    void setNotice(const QString& notice);
    void cover(); // shows it over the whole screen and raises it
    // Takes the keyboard and the pointer; false when another client holds them.
    bool grabInput();
    void releaseInput();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QScreen* target;
    QLabel* notice;
};
