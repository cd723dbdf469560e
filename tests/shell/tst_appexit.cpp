// The program's end asked for before the event loop runs: main() sees it, and nothing shown
// meanwhile (a message, the offer of a backup) may close by itself.
#include "shell/AppExit.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

class AppExitTest : public QObject {
    Q_OBJECT

private slots:
    void endBeforeTheLoopLeavesLaterLoopsRunning() {
        AppExit::install({});
        AppExit::endProgram();
        QVERIFY(AppExit::requested());

        QEventLoop dialog;
        QTimer::singleShot(50, &dialog, [&dialog] { dialog.exit(7); });
        QCOMPARE(dialog.exec(), 7);

        AppExit::clearRequest();
        QVERIFY(!AppExit::requested());
    }

    void endInsideALoopEndsIt() {
        AppExit::install({});
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { AppExit::endProgram(3); });
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(-99); });
        QCOMPARE(loop.exec(), 3);
        QVERIFY(AppExit::requested());
        AppExit::clearRequest();
    }
};

QTEST_MAIN(AppExitTest)
#include "tst_appexit.moc"
