/*
 * Tests the desk window's PC panel against `FakePcControl`. The fake records each command as a
 * line of text, holds PC statuses, and emits signals for help requests, interrupted usages and
 * pairing candidates. `init()` seeds a package, four computers and statuses for two of them.
 * `openDesk` builds the window, attaches the fake and logs a session in. `ScriptedMessageBoxes`
 * records each question and returns scripted answers, so no modal box blocks a test. The tests
 * cover state texts, commands and their confirmations, messages, help notices, resuming and
 * resending usages, ending usages on cancel and checkout, the pairing window and its timeout, and
 * the rights check.
 */
#include "admin/frmAddPc.h"
#include "admin/frmComputers.h"
#include "billing/frmCheckout.h"
#include "shell/PcListModel.h"
#include "shell/UsageListModel.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/UserRights.h"
#include "store/Users.h"
#include "tests/support/DeskFixtures.h"
#include "tests/support/FakePcControl.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using agent::protocol::AgentState;
using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;
namespace fx = deskfixtures;

namespace {
const QDate kDay(2024, 3, 15);
// Each of these buttons is expected to be enabled exactly when the chosen PC is online.
const QStringList kCommandButtons{"cmdLockPc", "cmdUnlockPc", "cmdLogoffPc", "cmdShutdownPc"};

void settle() {
    // Windows removed with deferred deletion are only destroyed when these events are sent, which
    // turns `QPointer`s to them null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Builds a status for the fake; `unconfirmed` defaults to false, so most callers give a plainly
// known state.
hub::PcStatus status(const QString& computer, bool online, AgentState state,
                     bool unconfirmed = false) {
    hub::PcStatus pc;
    pc.computer = computer;
    pc.online = online;
    pc.state = state;
    pc.unconfirmed = unconfirmed;
    return pc;
}
} // namespace

class PcDeskTest : public WindowTest {
    Q_OBJECT

    std::unique_ptr<FixedClock> clock;
    QTemporaryDir folder;
    std::unique_ptr<FakePcControl> pcs;
    QPointer<frmQuillmere> desk;

    template <typename T = QWidget> T* find(const char* name) { return child<T>(desk, name); }
    void click(QWidget* window, const char* name) {
        QTest::mouseClick(child(window, name), Qt::LeftButton);
    }
    // Rows read from display role column 0, as "computer: state".
    QAbstractItemModel* pcList() { return find<QListView>("lisPcs")->model(); }
    QStringList pcRows() {
        QStringList rows;
        for (int row = 0; row < pcList()->rowCount(); ++row)
            rows.append(pcList()->index(row, 0).data().toString());
        return rows;
    }
    void choosePc(const QString& computer) {
        auto* list = find<QListView>("lisPcs");
        // Looks the computer up in the list's own model, so the row is found whatever order the
        // list shows.
        const QModelIndex at = static_cast<PcListModel*>(list->model())->indexOf(computer);
        // A failed check here returns from this helper only; the failure is still recorded with
        // the computer's name.
        QVERIFY2(at.isValid(), qPrintable(computer));
        list->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    }
    // Scans every usage row for the matching id in `IdRole` and selects it; the check fails if no
    // row matched.
    void chooseUsage(qint64 id) {
        auto* list = find<QListView>("lisNetUsers");
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(UsageListModel::IdRole).toLongLong() == id)
                list->selectionModel()->select(model->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect);
        }
        QVERIFY(list->selectionModel()->hasSelection());
    }
    // The fake is attached before `showLoggedIn`, so usages resent at login reach it.
    void openDesk(const Session& session = Session{QStringLiteral("Admin"), true}) {
        desk = new frmQuillmere(db(), ShopSettings{}, folder.path());
        desk->show();
        desk->setPcControl(pcs.get());
        desk->showLoggedIn(session);
        // Key clicks and focus checks depend on the desk being the active window.
        QApplication::setActiveWindow(desk);
    }
    // Returns null when no add-PC window became visible, e.g. when the user lacks the right to
    // open it.
    frmAddPc* openAddPc() {
        QTest::mouseClick(find("cmdAddPc"), Qt::LeftButton);
        frmAddPc* window = visibleWindow<frmAddPc>();
        if (window)
            QApplication::setActiveWindow(window);
        return window;
    }

private slots:
    void init() {
        // Usages below start at 1:35:09 PM and 2:00:09 PM, so this time gives 30 min = 1800000 ms
        // and 5 min = 300000 ms elapsed.
        clock = std::make_unique<FixedClock>(QDateTime(kDay, QTime(14, 5, 9)));
        fx::addPackage(db(), 1, QStringLiteral("1 Hour"));
        // Only PC-01 and PC-02 get statuses below, so only they are paired and listed; PC-03 and
        // PC-04 stay free for pairing.
        for (const char* computer : {"PC-01", "PC-02", "PC-03", "PC-04"})
            fx::addComputer(db(), QLatin1String(computer));
        pcs = std::make_unique<FakePcControl>();
        pcs->setStatus(status(QStringLiteral("PC-02"), false, AgentState::LockedIdle));
        pcs->setStatus(status(QStringLiteral("PC-01"), true, AgentState::InUse));
    }
    void cleanup() {
        // Windows go first, while the fake they point to still exists; the desk holds only the raw
        // pointer from `pcs.get()`.
        WindowTest::cleanup();
        pcs.reset();
        clock.reset();
    }

    // Unconfirmed replaces the state text of an online PC, and offline replaces both.
    void deskShowsEachPcsState_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("unconfirmed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("locked") << true << int(AgentState::LockedIdle) << false
                                << "Online – locked";
        QTest::newRow("in use") << true << int(AgentState::InUse) << false << "Online – in use";
        QTest::newRow("warned") << true << int(AgentState::Warned) << false << "Time nearly up";
        QTest::newRow("time up") << true << int(AgentState::ExpiredLocked) << false
                                 << "Time up – locked";
        QTest::newRow("locked by cashier")
            << true << int(AgentState::OperatorLocked) << false << "Locked by cashier";
        QTest::newRow("no answer") << true << int(AgentState::InUse) << true << "Unconfirmed";
        QTest::newRow("offline") << false << int(AgentState::InUse) << true << "Offline";
    }
    void deskShowsEachPcsState() {
        QFETCH(bool, online);
        QFETCH(int, state);
        QFETCH(bool, unconfirmed);
        QFETCH(QString, shown);
        openDesk();
        // Rows start from `init()`'s statuses; an unpaired computer shows no row.
        QCOMPARE(pcRows(), (QStringList{"PC-01: Online – in use", "PC-02: Offline"}));
        choosePc(QStringLiteral("PC-02"));
        pcs->setStatus(status(QStringLiteral("PC-02"), online, AgentState(state), unconfirmed));
        QCOMPARE(pcRows(), (QStringList{"PC-01: Online – in use", "PC-02: " + shown}));
        // The change of one PC keeps the cashier's choice and what may be sent to it.
        QVERIFY(find<QListView>("lisPcs")->selectionModel()->hasSelection());
        // State changes must not drop the selection or leave command buttons stale: they follow
        // the new online flag.
        for (const QString& name : kCommandButtons)
            QCOMPARE(find(qPrintable(name))->isEnabled(), online);
        // Unpairing stays possible even while the PC is offline.
        QVERIFY(find("cmdUnpairPc")->isEnabled());
    }

    void withoutPcsTheDeskHasNoPanel() {
        desk = new frmQuillmere(db(), ShopSettings{}, folder.path());
        desk->show();
        // Without PC control the panel is never built.
        QVERIFY(!desk->findChild<QWidget*>(QStringLiteral("pnlPcs")));
        desk->setPcControl(pcs.get());
        QVERIFY(desk->findChild<QWidget*>(QStringLiteral("pnlPcs")));
        desk->setPcControl(nullptr);
        // The removed panel is only gone from `findChild` after deferred deletions are processed.
        settle();
        QVERIFY(!desk->findChild<QWidget*>(QStringLiteral("pnlPcs")));
    }

    // Lock and unlock are sent at once. Log off, shut down and unpair first ask a Yes/No question
    // with No as default and send only on Yes.
    void commandsReachTheChosenPc_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer"); // -1: no question asked
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("sent");
        const QString logoff =
            QStringLiteral("Log off PC-01? Whatever the customer has not saved is lost.");
        const QString shutdown =
            QStringLiteral("Shut down PC-01? Whatever the customer has not saved is lost.");
        const QString unpair = QStringLiteral(
            "Unpair PC-01? The till no longer controls it until it is paired again.");
        QTest::newRow("lock") << "cmdLockPc" << -1 << QString() << QStringList{"lock PC-01"};
        QTest::newRow("unlock") << "cmdUnlockPc" << -1 << QString() << QStringList{"unlock PC-01"};
        QTest::newRow("log off, yes")
            << "cmdLogoffPc" << int(Answer::Yes) << logoff << QStringList{"logoff PC-01"};
        QTest::newRow("log off, no") << "cmdLogoffPc" << int(Answer::No) << logoff << QStringList();
        QTest::newRow("shut down, yes")
            << "cmdShutdownPc" << int(Answer::Yes) << shutdown << QStringList{"shutdown PC-01"};
        QTest::newRow("shut down, no")
            << "cmdShutdownPc" << int(Answer::No) << shutdown << QStringList();
        QTest::newRow("unpair, yes")
            << "cmdUnpairPc" << int(Answer::Yes) << unpair << QStringList{"unpair PC-01"};
        QTest::newRow("unpair, no") << "cmdUnpairPc" << int(Answer::No) << unpair << QStringList();
    }
    void commandsReachTheChosenPc() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, sent);
        openDesk();
        choosePc(QStringLiteral("PC-01"));
        ScriptedMessageBoxes boxes;
        if (answer >= 0)
            boxes.answerNext(Answer(answer));
        // Cleared so usages resent at login do not count as commands from the button.
        pcs->commands.clear();
        QTest::mouseClick(find(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(pcs->commands, sent);
        if (answer < 0) {
            QVERIFY(boxes.shown.isEmpty());
            return;
        }
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().buttons, Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        QCOMPARE(boxes.last().text, question);
    }

    void messageIsALineForTheChosenPc() {
        openDesk();
        auto* line = find<QLineEdit>("txtPcMessage");
        QTest::keyClicks(line, QStringLiteral("Closing in 10 minutes"));
        // The button needs a chosen PC, that PC online, and non-blank text in the line.
        QVERIFY(!find("cmdMessagePc")->isEnabled()); // no PC chosen
        choosePc(QStringLiteral("PC-02"));
        QVERIFY(!find("cmdMessagePc")->isEnabled()); // offline
        choosePc(QStringLiteral("PC-01"));
        QVERIFY(find("cmdMessagePc")->isEnabled());
        pcs->commands.clear();
        // Return in the line sends like the button; the line is then emptied, which disables the
        // button again.
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(pcs->commands, QStringList{"message PC-01 Closing in 10 minutes"});
        QCOMPARE(line->text(), QString());
        QVERIFY(!find("cmdMessagePc")->isEnabled());
        // Spaces alone count as blank, so nothing more is sent.
        QTest::keyClicks(line, QStringLiteral("   "));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(pcs->commands.size(), 1);
    }

    // A customer's call shows on the desk as typed, and nothing waits for the cashier.
    void helpRequestShowsWithoutBlocking() {
        openDesk();
        ScriptedMessageBoxes boxes;
        QVERIFY(!find("lblPcNotice")->isVisible());
        emit pcs->helpRequested(QStringLiteral("PC-01"), QStringLiteral("<b>printer</b> jammed"));
        auto* notice = find<QLabel>("lblPcNotice");
        QVERIFY(notice->isVisible());
        // The customer's markup stays literal because the label is plain text.
        QCOMPARE(notice->text(), QStringLiteral("PC-01 asks for help: <b>printer</b> jammed"));
        QCOMPARE(notice->textFormat(), Qt::PlainText);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(desk->isEnabled());
        QTest::mouseClick(find("cmdDismissNotice"), Qt::LeftButton);
        QVERIFY(!notice->isVisible());
    }

    void interruptedUsageResumesOnYes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("yes") << int(Answer::Yes)
                             << QStringList{"startUsage PC-01 4 limit=3600000 elapsed=1800000"};
        QTest::newRow("no") << int(Answer::No) << QStringList();
    }
    void interruptedUsageResumesOnYes() {
        QFETCH(int, answer);
        QFETCH(QStringList, sent);
        fx::addUsage(db(), {4, QStringLiteral("Ann"), QStringLiteral("PC-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 60});
        openDesk();
        ScriptedMessageBoxes boxes;
        boxes.answerNext(Answer(answer));
        pcs->commands.clear();
        emit pcs->usageInterrupted(QStringLiteral("PC-01"), 4);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Question);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("PC-01 restarted during Ann's usage. Unlock it again?"));
        QCOMPARE(pcs->commands, sent);
        // A usage the till no longer runs, or one on another computer, leaves the PC locked.
        emit pcs->usageInterrupted(QStringLiteral("PC-01"), 99);
        emit pcs->usageInterrupted(QStringLiteral("PC-02"), 4);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(pcs->commands, sent);
    }

    // At login and whenever a PC is paired, each running usage on a paired PC is sent again.
    void runningUsagesReachPairedPcs() {
        fx::addUsage(db(), {4, QStringLiteral("Ann"), QStringLiteral("PC-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 60});
        fx::addUsage(db(), {5, QStringLiteral("Bo"), QStringLiteral("PC-03"),
                            QStringLiteral("1 Hour"), QStringLiteral("2:00:09 PM")});
        openDesk();
        // PC-03 has no status yet, so only PC-01's usage is sent at login.
        QCOMPARE(pcs->commands, QStringList{"startUsage PC-01 4 limit=3600000 elapsed=1800000"});
        pcs->commands.clear();
        // Pairing resends every running usage on a paired PC, PC-01's included; PC-03's usage was
        // given no limit and has run 300000 ms (5 min).
        pcs->pair(QStringLiteral("PC-03"));
        QCOMPARE(pcs->commands, (QStringList{"startUsage PC-01 4 limit=3600000 elapsed=1800000",
                                             "startUsage PC-03 5 limit=none elapsed=300000"}));
    }

    // Each running usage's entry tells what its PC is doing, as the PC's state changes.
    void usageEntriesShowTheirPcsState() {
        // Stored in lower case, yet this usage still shows PC-01's state, so names are matched
        // regardless of letter case.
        fx::addUsage(db(), {4, QStringLiteral("Ann"), QStringLiteral("pc-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 60});
        fx::addUsage(db(), {5, QStringLiteral("Bo"), QStringLiteral("PC-03"),
                            QStringLiteral("1 Hour"), QStringLiteral("2:00:09 PM")});
        openDesk();
        QAbstractItemModel* usages = find<QListView>("lisNetUsers")->model();
        const auto computerText = [usages](int row) {
            return usages->index(row, 0).data(UsageListModel::ComputerTextRole).toString();
        };
        QCOMPARE(computerText(0), QStringLiteral("Computer No : pc-01 (Online – in use)"));
        // An unpaired computer's entry carries no state suffix.
        QCOMPARE(computerText(1), QStringLiteral("Computer No : PC-03"));
        pcs->setStatus(status(QStringLiteral("PC-01"), false, AgentState::InUse));
        pcs->pair(QStringLiteral("PC-03"));
        QCOMPARE(computerText(0), QStringLiteral("Computer No : pc-01 (Offline)"));
        QCOMPARE(computerText(1), QStringLiteral("Computer No : PC-03 (Online – locked)"));
        // Without PC control every entry drops its state.
        desk->setPcControl(nullptr);
        QCOMPARE(computerText(0), QStringLiteral("Computer No : pc-01"));
    }

    void cancelAndCheckoutLockThePc() {
        fx::addUsage(db(), {4, QStringLiteral("Ann"), QStringLiteral("PC-01"),
                            QStringLiteral("1 Hour"), QStringLiteral("1:35:09 PM"), 60});
        fx::addUsage(db(), {5, QStringLiteral("Bo"), QStringLiteral("PC-02"),
                            QStringLiteral("1 Hour"), QStringLiteral("2:00:09 PM")});
        openDesk();
        ScriptedMessageBoxes boxes;
        pcs->commands.clear();

        // Cancelling asks first: No leaves the usage and its PC alone, Yes ends it with reason
        // "cancel".
        boxes.answerNext(Answer::No);
        chooseUsage(5);
        QTest::mouseClick(find("cmdCancel"), Qt::LeftButton);
        QVERIFY(pcs->commands.isEmpty());
        boxes.answerNext(Answer::Yes);
        chooseUsage(5);
        QTest::mouseClick(find("cmdCancel"), Qt::LeftButton);
        QCOMPARE(pcs->commands, QStringList{"endUsage PC-02 5 cancel"});

        pcs->commands.clear();
        chooseUsage(4);
        QTest::mouseClick(find("cmdCheckout"), Qt::LeftButton);
        frmCheckout* checkout = visibleWindow<frmCheckout>();
        QVERIFY(checkout);
        // Closing checkout without a bill sends nothing; the usage keeps running.
        QTest::mouseClick(child(checkout, "cmdCancel"), Qt::LeftButton);
        settle();
        QVERIFY(pcs->commands.isEmpty()); // no bill, the usage runs on
        QTest::mouseClick(find("cmdCheckout"), Qt::LeftButton);
        checkout = visibleWindow<frmCheckout>();
        QVERIFY(checkout);
        // Saving with cash removes the usage from the database and ends it on its PC with reason
        // "checkout".
        QTest::keyClicks(child<QLineEdit>(checkout, "txtCash"), QStringLiteral("100"));
        QTest::mouseClick(child(checkout, "cmdSave"), Qt::LeftButton);
        settle();
        QVERIFY(fx::usages(db()).isEmpty());
        QCOMPARE(pcs->commands, QStringList{"endUsage PC-01 4 checkout"});
    }

    void addPcPairsTheChosenComputerWithTheCandidate() {
        openDesk();
        ScriptedMessageBoxes boxes;
        pcs->commands.clear();
        QPointer<frmAddPc> window = openAddPc();
        QVERIFY(window);
        // The add-PC window keeps the desk disabled while open, and opening it opens pairing on
        // the fake.
        QVERIFY(!desk->isEnabled());
        QCOMPARE(pcs->commands, QStringList{"openPairing"});
        auto* computers = child<QComboBox>(window, "cmbComputer");
        QStringList offered;
        for (int i = 0; i < computers->count(); ++i)
            offered.append(computers->itemText(i));
        // Only computers without a paired PC are offered, and none is preselected.
        QCOMPARE(offered, (QStringList{"PC-03", "PC-04"})); // PC-01 and PC-02 are paired
        QCOMPARE(computers->currentIndex(), -1);

        emit pcs->pairingCandidate({7, QStringLiteral("lab-7"), QStringLiteral("123456"), "fp7"});
        auto* candidates = child<QListWidget>(window, "lisCandidates");
        // Codes are shown in two groups of three digits.
        QCOMPARE(child<QLabel>(window, "lblCode")->text(), QStringLiteral("123 456"));
        emit pcs->pairingCandidate({6, QStringLiteral("lab-8"), QStringLiteral("111111"), "fp8"});
        // The same PC again, under a new ticket, replaces its first call.
        emit pcs->pairingCandidate({8, QStringLiteral("lab-8"), QStringLiteral("654321"), "fp8"});
        QCOMPARE(candidates->count(), 2);
        QCOMPARE(candidates->item(0)->text(), QStringLiteral("lab-7    123 456"));
        QCOMPARE(candidates->item(1)->text(), QStringLiteral("lab-8    654 321"));
        // Choosing a candidate shows its own code.
        candidates->setCurrentRow(1);
        QCOMPARE(child<QLabel>(window, "lblCode")->text(), QStringLiteral("654 321"));

        // Nothing paired before a computer is chosen.
        click(window, "cmdPair");
        QCOMPARE(boxes.lastText(), QStringLiteral("No computer chosen! Please choose the "
                                                  "computer this PC is."));
        // Focus moves to the computer box so the cashier can choose at once.
        QCOMPARE(QApplication::focusWidget(), computers);
        QCOMPARE(pcs->sent("confirm").size(), 0);

        // The fake accepts a confirm only for tickets in this set.
        pcs->confirmable = {8};
        computers->setCurrentIndex(computers->findText(QStringLiteral("PC-04")));
        // Return in the computer box pairs as `cmdPair` does.
        QTest::keyClick(computers, Qt::Key_Return);
        QCOMPARE(pcs->sent("confirm"), QStringList{"confirm 8 PC-04"});
        QCOMPARE(boxes.last().icon, Icon::Information);
        QCOMPARE(boxes.lastText(), QStringLiteral("The PC is paired as PC-04."));
        // The paired candidate leaves the list and its computer leaves the choices.
        QCOMPARE(candidates->count(), 1);
        QCOMPARE(computers->count(), 1);
        QCOMPARE(pcRows().last(), QStringLiteral("PC-04: Online – locked"));

        // A candidate that gave up meanwhile is refused and leaves the list.
        candidates->setCurrentRow(0);
        computers->setCurrentIndex(0);
        click(window, "cmdPair");
        QCOMPARE(pcs->sent("confirm").last(), QStringLiteral("confirm 7 PC-03"));
        QCOMPARE(boxes.lastText(), QStringLiteral("The PC is no longer waiting! Run the pairing "
                                                  "command on it again."));
        // The refused candidate is dropped, and no status was added: only PC-01, PC-02 and PC-04
        // remain.
        QCOMPARE(candidates->count(), 0);
        QCOMPARE(pcs->statuses.size(), 3);

        pressKey(window, Qt::Key_Escape);
        // Escape closes the window; it is deleted once deferred deletions run, and pairing is
        // closed on the fake.
        settle();
        QVERIFY(!window);
        QCOMPARE(pcs->commands.last(), QStringLiteral("closePairing"));
        QVERIFY(!pcs->pairingOpen);
        QVERIFY(desk->isEnabled());
    }

    void pairingClosesAfterItsTime() {
        openDesk();
        QPointer<frmAddPc> window = openAddPc();
        QVERIFY(window);
        QVERIFY(pcs->pairingOpen);
        QCOMPARE(child<QLabel>(window, "lblCountdown")->text(),
                 QStringLiteral("Pairing closes in 2:00"));
        auto* countdown = window->findChild<QTimer*>(QStringLiteral("timCountdown"));
        QVERIFY(countdown);
        // The countdown ticks once a second from 2:00; one-millisecond ticks run it out quickly.
        QCOMPARE(countdown->interval(), 1000);
        countdown->setInterval(1);
        // The window must close on its own within 5 s, closing pairing and re-enabling the desk.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
        QVERIFY(!pcs->pairingOpen);
        QVERIFY(desk->isEnabled());
    }

    // From the computers window too, which waits while pairing is open.
    void computersWindowOpensAddPc() {
        openDesk();
        QTest::mouseClick(find("cmdManageComputers"), Qt::LeftButton);
        QPointer<QWidget> computers = visibleWindow<frmComputers>();
        QVERIFY(computers);
        pcs->commands.clear();
        click(computers, "cmdAddPc");
        QPointer<frmAddPc> window = visibleWindow<frmAddPc>();
        QVERIFY(window);
        QCOMPARE(pcs->commands, QStringList{"openPairing"});
        // While pairing is open the computers window is disabled, and closing the add-PC window
        // enables it again.
        QVERIFY(!computers->isEnabled());
        window->close();
        settle();
        QVERIFY(!window);
        QVERIFY(computers->isEnabled());
        QVERIFY(!pcs->pairingOpen);
        // Without PCs the computers window offers no pairing.
        computers->close();
        settle();
        // With PC control removed, the computers window is built without its add-PC button.
        desk->setPcControl(nullptr);
        QTest::mouseClick(find("cmdManageComputers"), Qt::LeftButton);
        QVERIFY(visibleWindow<frmComputers>());
        QVERIFY(!visibleWindow<frmComputers>()->findChild<QWidget*>(QStringLiteral("cmdAddPc")));
    }

    void addPcNeedsTheRightToManageComputers() {
        users::insert(db(), {QStringLiteral("Kim"), QStringLiteral("x"), QString(), "0"});
        // Removes `ManageCatalog` from the user; the add-PC window checks that right.
        QCOMPARE(userrights::set(db(), QStringLiteral("Kim"), UserRight::ManageCatalog, false),
                 userrights::SetResult::Done);
        openDesk(Session{QStringLiteral("Kim"), false});
        ScriptedMessageBoxes boxes;
        pcs->commands.clear();
        // Refused before any window opens: the refusal text is shown, no pairing is opened and the
        // desk stays enabled.
        QVERIFY(!openAddPc());
        QCOMPARE(boxes.lastText(), userrights::refusalText(UserRight::ManageCatalog));
        QVERIFY(pcs->commands.isEmpty());
        QVERIFY(desk->isEnabled());
    }
};

QTEST_MAIN(PcDeskTest)
#include "tst_pcdesk.moc"
