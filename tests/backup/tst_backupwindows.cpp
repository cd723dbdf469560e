/*
 * Drives the backup window and the restore offer through a real desk window, with message boxes
 * answered by script and a fixed clock wherever backup order matters. Before each test, init
 * writes the shop key beside the shop file, adds the standard accounts and logs the administrator
 * into a fresh desk. Backups are made directly with backups::write or through the window's
 * buttons. Results are checked through the list widget, the files in the backup folder and the
 * bill count of the open database. The last two tests delete the desk and call offerRestore, after
 * damaging the shop file, to check the offer made when it will not open.
 */
#include "backup/BackupFiles.h"
#include "backup/BackupWriter.h"
#include "backup/frmBackups.h"
#include "backup/frmRestoreOffer.h"
#include "shell/ChildWindows.h"
#include "shell/frmLogin.h"
#include "shell/frmQuillmere.h"
#include "store/Bills.h"
#include "store/Database.h"
#include "store/OnlineBackup.h"
#include "store/StoreError.h"
#include "tests/support/AdminFixtures.h"
#include "tests/support/RecordsFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ShopTemplate.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using MessageBoxes::Answer;
using MessageBoxes::Icon;

namespace {
// Half the file gone and a byte changed in what is left: what a failing disk leaves.
void damage(const QString& path) {
    // For a 1000-byte file the size becomes 500 and three bytes are written at offset 375, inside
    // what is left, so no gap is added.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    QVERIFY(file.seek(file.size() * 3 / 4));
    // The length is given because the bytes hold a NUL, where a plain C string would stop.
    QVERIFY(file.write("\xff\x00\xff", 3) == 3);
}
} // namespace

class BackupWindowsTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* desk = nullptr;

    QString folder() { return backups::defaultFolder(shop().databasePath()); }
    // Keeps 14 backups in the default folder beside the shop file, using the key the test shop
    // opens with.
    backups::Plan plan() { return {shop().databasePath(), shoptemplate::fastKey(), folder(), 14}; }
    // Counts the bills in the live database, not in any backup.
    qint64 bills() { return onlinebackup::contents(db()).bills; }
    void addBills(qint64 from, qint64 to) {
        // Both ends are included: addBills(1, 3) adds bills 1, 2 and 3.
        for (qint64 billNo = from; billNo <= to; ++billNo)
            bills::insert(db(), sampleBill(billNo));
    }
    frmBackups* openBackups() {
        QTest::mouseClick(child<QLabel>(desk, "lblBackups"), Qt::LeftButton);
        frmBackups* window = visibleWindow<frmBackups>();
        // The list is read on the backup thread; it is there once the status says how many.
        if (window && !QTest::qWaitFor([window] {
                return child<QLabel>(window, "lblStatus")->text().endsWith(QLatin1Char('.'));
            }))
            qWarning("the backups were not listed");
        return window;
    }
    QTreeWidget* listOf(frmBackups* window) { return child<QTreeWidget>(window, "lvwBackups"); }

private slots:
    // QTest runs init before each test function, so each test starts with a logged-in
    // administrator.
    void init() {
        // The till reads its key from beside the shop file; here the key the test shop opens with.
        QSettings ini(QDir(shop().dir()).filePath(QStringLiteral("Quillmere.ini")),
                      QSettings::IniFormat);
        // sync writes the file now, before the desk is built and might read it.
        ini.setValue(QStringLiteral("Database/Key"), shoptemplate::fastKey());
        ini.sync();
        addStandardAccounts(db());
        desk = new frmQuillmere(db(), ShopSettings{}, shop().dir());
        desk->show();
        // The true flag is what shows lblBackups; onlyTheAdministratorOpensIt logs in with false
        // and the label hides.
        desk->showLoggedIn(Session{QStringLiteral("Admin"), true});
    }

    void onlyTheAdministratorOpensIt() {
        QVERIFY(child<QLabel>(desk, "lblBackups")->isVisible());
        desk->showLoggedIn(Session{QStringLiteral("Kim"), false});
        QVERIFY(!child<QLabel>(desk, "lblBackups")->isVisible());
        // Besides the hidden label, ChildWindows::backups itself returns no window for a cashier.
        QCOMPARE(ChildWindows::backups(db(), *desk), nullptr);
    }

    void listsWhatEachBackupHolds() {
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(22, 5)));
        addBills(1, 3);
        backups::write(plan());
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(1, 5)));
        // The second backup is taken later on the fixed clock, so it sorts first in the list.
        addBills(4, 8);
        backups::write(plan());
        frmBackups* window = openBackups();
        QTreeWidget* list = listOf(window);
        QCOMPARE(list->topLevelItemCount(), 2);
        // The newest backup is at the top; columns 2 and 3 both read 8 because it holds bills 1 to
        // 8.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("8"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("8"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("3"));
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("3"));
        // Column 0 shows when the backup was taken, in short month/day/year form.
        QVERIFY(list->topLevelItem(0)->text(0).contains(QStringLiteral("12/13/26")));
        // The desk is disabled while the backup window is open and enabled again once Escape
        // closes it.
        QVERIFY(!desk->isEnabled());
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleWindow<frmBackups>());
        QTRY_VERIFY(desk->isEnabled());
    }

    void backsUpNowAndToAChosenFolder() {
        addBills(1, 4);
        frmBackups* window = openBackups();
        QTest::mouseClick(child<QPushButton>(window, "cmdBackupNow"), Qt::LeftButton);
        // The backup runs on the backup thread, so the wait allows up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(listOf(window)->topLevelItemCount(), 1, 20000);
        QCOMPARE(listOf(window)->topLevelItem(0)->text(2), QStringLiteral("4"));

        QTemporaryDir stick;
        // The file dialog is modal, so this runs from inside its event loop once it shows: it
        // points the dialog at the temporary folder and accepts it.
        QTimer::singleShot(0, this, [&stick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setDirectory(stick.path());
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(child<QPushButton>(window, "cmdBackupTo"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(backups::list(stick.path(), shop().databasePath()).size(), 1,
                                  20000);
        QTRY_VERIFY(child<QLabel>(window, "lblStatus")->text().startsWith("Backed up to"));
        // A backup to another folder is not added to this list, which stays at one.
        QCOMPARE(listOf(window)->topLevelItemCount(), 1);
    }

    // Enter on a backup asks first, and the question's default leaves everything as it was.
    void restoreAsksFirst() {
        addBills(1, 2);
        backups::write(plan());
        addBills(3, 5);
        ScriptedMessageBoxes boxes;
        // Enter takes the question's default button, which the checks below show is No.
        boxes.answerNext(ScriptedMessageBoxes::Enter);
        frmBackups* window = openBackups();
        listOf(window)->setFocus();
        pressKey(window, Qt::Key_Return);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QVERIFY(boxes.last().text.contains(QStringLiteral("it holds 2 bills, up to bill 2")));
        // Gives any restore that had wrongly started time to show before the counts are checked.
        QTest::qWait(100);
        // Nothing changed: five bills, one backup, and the window still open.
        QCOMPARE(bills(), 5);
        QCOMPARE(backups::list(folder(), shop().databasePath()).size(), 1);
        QVERIFY(window->isVisible());
    }

    void restoreRoundTrip() {
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        addBills(1, 3);
        const backups::Written chosen = backups::write(plan());
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(11, 0)));
        addBills(4, 6);
        ScriptedMessageBoxes boxes;
        // The first box, the restore question, is answered Yes; the second, the notice after it,
        // is answered Ok.
        boxes.answerNext(Answer::Yes);
        boxes.answerNext(Answer::Ok);
        frmBackups* window = openBackups();
        QTest::mouseClick(child<QPushButton>(window, "cmdRestore"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindow<frmLogin>(), 20000);
        QCOMPARE(boxes.last().text, QStringLiteral("The backup was restored. Log in to go on."));
        QTRY_VERIFY(!visibleWindow<frmBackups>());

        // Only the chosen backup's three bills remain, and the desk is logged out with an empty
        // session.
        QCOMPARE(bills(), 3);
        QVERIFY(!bills::find(db(), 4));
        QVERIFY(!desk->isEnabled());
        QCOMPARE(desk->session(), Session{});
        // The file as it was before the restore is the newest backup now.
        const QList<backups::BackupFile> taken = backups::list(folder(), shop().databasePath());
        // The chosen backup sorts last as the older one; the file as it was before the restore,
        // with six bills, is first.
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken.last().path, chosen.path);
        Database before(taken.first().path, shoptemplate::fastKey(), Database::Mode::ReadOnly);
        QCOMPARE(onlinebackup::contents(before).bills, 6);
        // The till goes on saving into the restored file.
        addBills(4, 4);
        // The new bill lands in the restored file: three bills become four.
        QCOMPARE(bills(), 4);
    }

    void offerRestorePutsTheNewestGoodBackupInPlace_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("restored");
        // Only the administrator password stored in the backup restores it; a change of case or a
        // cashier's password is refused.
        QTest::newRow("backup's administrator password") << "Secret1" << true;
        QTest::newRow("wrong password") << "secret1" << false;
        QTest::newRow("a cashier's password") << "pass" << false;
    }
    void offerRestorePutsTheNewestGoodBackupInPlace() {
        QFETCH(QString, typed);
        QFETCH(bool, restored);
        delete desk;
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        addBills(1, 2);
        // Two bills at the first backup and seven at the second, so the expected text "holds 7
        // bills" picks out the second.
        backups::write(plan());
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        addBills(3, 7);
        const backups::Written newest = backups::write(plan());
        // A newer backup that does not open is passed over.
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        QFile::copy(newest.path, backups::freeName(folder(), shop().databasePath(), clock.now()));
        // The copy is the newest by name, so list puts it first, and it is the one damaged.
        damage(backups::list(folder(), shop().databasePath()).first().path);
        reconnect();
        damage(shop().databasePath());
        const QByteArray damaged = digestOf(shop().databasePath());
        // Owner read-write plus group read, a set of permissions the restore must keep on the new
        // file.
        QFile::setPermissions(shop().databasePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QFileDevice::Permissions permissions = QFile::permissions(shop().databasePath());

        ScriptedMessageBoxes boxes;
        bool answered = false;
        // Runs inside offerRestore's modal loop. If the offer is still shown after Return, the
        // password was refused with an exclamation box, and Escape then declines.
        QTimer::singleShot(0, this, [&] {
            auto* offer = visibleWindow<frmRestoreOffer>();
            QVERIFY(offer);
            QVERIFY(child<QLabel>(offer, "lblMessage")->text().contains("holds 7 bills"));
            QTest::keyClicks(child<QLineEdit>(offer, "txtPassword"), typed);
            QTest::keyClick(child<QLineEdit>(offer, "txtPassword"), Qt::Key_Return);
            if (offer->isVisible()) {
                QCOMPARE(boxes.last().icon, Icon::Exclamation);
                QTest::keyClick(offer, Qt::Key_Escape);
            }
            answered = true;
        });
        QCOMPARE(offerRestore(plan()), restored);
        QVERIFY(answered);

        // A restore sets the damaged file aside under the shop file's name with a damaged- suffix
        // instead of deleting it.
        const QStringList aside = QDir(shop().dir()).entryList({"Main_Data.mdb.damaged-*"});
        if (!restored) {
            // When no restore happens, the shop file stays byte for byte the damaged one and
            // nothing is set aside.
            QCOMPARE(digestOf(shop().databasePath()), damaged);
            QVERIFY(aside.isEmpty());
            return;
        }
        // The suffix carries the fixed clock's time, so exactly one such name is expected.
        QCOMPARE(aside, QStringList{QStringLiteral("Main_Data.mdb.damaged-2026-12-13-1000")});
        QCOMPARE(digestOf(QDir(shop().dir()).filePath(aside.first())), damaged);
        QCOMPARE(bills(), 7);
        // A file the till's own account could not open would leave the shop shut.
        QCOMPARE(QFile::permissions(shop().databasePath()), permissions);
        // The restored database must also pass the soundness check, not only give the right count.
        onlinebackup::checkSound(db());
    }

    void noOfferWithoutAGoodBackup() {
        delete desk;
        reconnect();
        damage(shop().databasePath());
        // The only backup-free case: offerRestore returns false without showing the offer window.
        QVERIFY(!offerRestore(plan()));
        QVERIFY(!visibleWindow<frmRestoreOffer>());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(BackupWindowsTest)
#include "tst_backupwindows.moc"
