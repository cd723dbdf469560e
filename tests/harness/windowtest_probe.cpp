// A window test whose functions fail on purpose, each the way a missing control fails one;
// tst_windowtest runs it and reads its report. It is no test of its own.
#include "store/Computers.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

class WindowTestProbe : public WindowTest {
    Q_OBJECT

    // frmProbe: a group holding the field txtName and the caption lblName.
    QWidget* window = nullptr;

private slots:
    void init() {
        window = new QWidget;
        window->setObjectName(QStringLiteral("frmProbe"));
        auto* group = new QGroupBox(window);
        (new QLineEdit(group))->setObjectName(QStringLiteral("txtName"));
        (new QLabel(group))->setObjectName(QStringLiteral("lblName"));
        window->show();
    }

    void findsNestedControlsByName() {
        QVERIFY(window->isAncestorOf(child<QLineEdit>(window, "txtName")));
        QCOMPARE(child(window, "lblName")->metaObject()->className(), "QLabel");
    }

    // Acts on the stand-ins to the end, stores into its shop, and waits for what never comes.
    void missingControlFailsThisFunction() {
        computers::insert(db(), {QStringLiteral("PC-PROBE"), QStringLiteral("1")});
        child<QLineEdit>(window, "txtMissing")->setText(QStringLiteral("typed into nothing"));
        QCOMPARE(child<QListView>(window, "lisMissing")->model()->rowCount(), 0);
        QTest::mouseClick(child<QPushButton>(window, "cmdMissing"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>(window, "txtName")->text() == "never", 60000);
    }

    void controlOfAnotherClassFails() {
        child<QLineEdit>(window, "lblName")->setText(QStringLiteral("a caption is no field"));
    }

    void windowThatNeverOpenedFails() {
        QWidget* never = nullptr;
        QVERIFY(!child<QPushButton>(never, "cmdSave")->isChecked());
    }

    void missingInOneRow_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("present") << "txtName";
        QTest::newRow("missing") << "txtNone";
        QTest::newRow("present again") << "txtName";
    }
    void missingInOneRow() {
        QFETCH(QString, name);
        QVERIFY(child<QLineEdit>(window, name)->text().isEmpty());
    }

    // What the failed functions left is gone: their windows, stand-ins and shops.
    void nextFunctionStartsClean() {
        QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{window});
        QVERIFY(!computers::find(db(), QStringLiteral("PC-PROBE")));
        QCOMPARE(child<QLineEdit>(window, "txtName")->text(), QString());
    }
};

QTEST_MAIN(WindowTestProbe)
#include "windowtest_probe.moc"
