/*
 * The desk's PCs panel: a single-selection list over PcListModel, command buttons, a message line
 * and a notice. showCommands recomputes which buttons are enabled whenever the selection, a row,
 * the whole model or the message text changes. Commands go through a QPointer to PcControl, which
 * is checked again after each confirmation because a modal box lets other events run. Help
 * requests show in the notice. A usage interrupted by a restart is looked up in the store and, on
 * the cashier's Yes, started again through PcSync.
 */
#include "shell/PcPanel.h"

#include "agent/Protocol.h"
#include "hub/PcControl.h"
#include "shell/MessageBoxes.h"
#include "shell/PcListModel.h"
#include "shell/PcStates.h"
#include "store/Clock.h"
#include "store/StoreError.h"
#include "store/Usages.h"
#include "usage/PcSync.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// The object name lets tests find the control; autoDefault is off so the button never takes the
// default role inside a dialog.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    made->setAutoDefault(false);
    return made;
}
} // namespace

PcPanel::PcPanel(Database& db, hub::PcControl& control, PcSync& sync, QWidget* parent)
    : QGroupBox(QStringLiteral("PCs"), parent), db_(db), control_(&control), sync_(sync),
      model_(new PcListModel(control, this)), lisPcs(new QListView(this)),
      cmdLockPc(button(this, "cmdLockPc", QStringLiteral("Lock"))),
      cmdUnlockPc(button(this, "cmdUnlockPc", QStringLiteral("Unlock"))),
      txtPcMessage(new QLineEdit(this)),
      cmdMessagePc(button(this, "cmdMessagePc", QStringLiteral("Message"))),
      cmdLogoffPc(button(this, "cmdLogoffPc", QStringLiteral("Log off"))),
      cmdShutdownPc(button(this, "cmdShutdownPc", QStringLiteral("Shut down"))),
      cmdUnpairPc(button(this, "cmdUnpairPc", QStringLiteral("Unpair"))),
      cmdAddPc(button(this, "cmdAddPc", QStringLiteral("Add PC"))), lblPcNotice(new QLabel(this)),
      cmdDismissNotice(button(this, "cmdDismissNotice", QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("pnlPcs"));
    lisPcs->setObjectName(QStringLiteral("lisPcs"));
    lisPcs->setModel(model_);
    lisPcs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lisPcs->setSelectionMode(QAbstractItemView::SingleSelection);
    txtPcMessage->setObjectName(QStringLiteral("txtPcMessage"));
    txtPcMessage->setPlaceholderText(QStringLiteral("Message to the chosen PC"));
    // The message line holds no more than the protocol's text limit.
    txtPcMessage->setMaxLength(int(agent::protocol::kMaxTextChars));
    // What a customer typed shows as typed, never as markup.
    lblPcNotice->setObjectName(QStringLiteral("lblPcNotice"));
    lblPcNotice->setTextFormat(Qt::PlainText);
    lblPcNotice->setWordWrap(true);
    lblPcNotice->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
    // The notice and its OK button stay hidden until a help request arrives.
    lblPcNotice->hide();
    cmdDismissNotice->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(lisPcs, 0, 0, 1, 2);
    layout->addWidget(cmdLockPc, 1, 0);
    layout->addWidget(cmdUnlockPc, 1, 1);
    layout->addWidget(cmdLogoffPc, 2, 0);
    layout->addWidget(cmdShutdownPc, 2, 1);
    layout->addWidget(txtPcMessage, 3, 0);
    layout->addWidget(cmdMessagePc, 3, 1);
    layout->addWidget(cmdAddPc, 4, 0);
    layout->addWidget(cmdUnpairPc, 4, 1);
    layout->addWidget(lblPcNotice, 5, 0);
    layout->addWidget(cmdDismissNotice, 5, 1);

    // selectionModel exists only after the setModel call above; connecting earlier would get a
    // null model.
    connect(lisPcs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PcPanel::showCommands);
    // A PC going offline or coming back changes what may be sent to it.
    connect(model_, &QAbstractItemModel::dataChanged, this, &PcPanel::showCommands);
    // A reset clears the selection, so the commands turn off again.
    connect(model_, &QAbstractItemModel::modelReset, this, &PcPanel::showCommands);
    connect(txtPcMessage, &QLineEdit::textChanged, this, &PcPanel::showCommands);
    // Enter in the message line sends just as the button does.
    connect(txtPcMessage, &QLineEdit::returnPressed, this, &PcPanel::messagePc);
    connect(cmdLockPc, &QPushButton::clicked, this, &PcPanel::lockPc);
    connect(cmdUnlockPc, &QPushButton::clicked, this, &PcPanel::unlockPc);
    connect(cmdMessagePc, &QPushButton::clicked, this, &PcPanel::messagePc);
    connect(cmdLogoffPc, &QPushButton::clicked, this, &PcPanel::logoffPc);
    connect(cmdShutdownPc, &QPushButton::clicked, this, &PcPanel::shutdownPc);
    connect(cmdUnpairPc, &QPushButton::clicked, this, &PcPanel::unpairPc);
    connect(cmdAddPc, &QPushButton::clicked, this, &PcPanel::addPcRequested);
    connect(cmdDismissNotice, &QPushButton::clicked, this, [this] {
        lblPcNotice->hide();
        cmdDismissNotice->hide();
    });
    connect(&control, &hub::PcControl::helpRequested, this, &PcPanel::showHelpRequest);
    connect(&control, &hub::PcControl::usageInterrupted, this, &PcPanel::askToResume);
    // Sets the starting state: nothing is chosen yet, so every command is off.
    showCommands();
}

std::optional<QString> PcPanel::chosenComputer() const {
    // Single selection leaves at most one index, so the first is the chosen PC.
    const QModelIndexList chosen = lisPcs->selectionModel()->selectedIndexes();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first().data(PcListModel::ComputerRole).toString();
}

void PcPanel::showCommands() {
    const std::optional<QString> computer = chosenComputer();
    // The status is the model's last-read copy, not a fresh query.
    const std::optional<hub::PcStatus> pc = computer ? model_->status(*computer) : std::nullopt;
    const bool reachable = pc && pcstates::takesCommands(*pc);
    for (QPushButton* command : {cmdLockPc, cmdUnlockPc, cmdLogoffPc, cmdShutdownPc})
        command->setEnabled(reachable);
    cmdMessagePc->setEnabled(reachable && !txtPcMessage->text().trimmed().isEmpty());
    // Unpairing needs only a listed PC, online or not.
    cmdUnpairPc->setEnabled(pc.has_value());
}

void PcPanel::lockPc() {
    // Lock and unlock are sent at once, without asking.
    if (const std::optional<QString> computer = chosenComputer(); computer && control_)
        control_->lock(*computer);
}

void PcPanel::unlockPc() {
    if (const std::optional<QString> computer = chosenComputer(); computer && control_)
        control_->unlock(*computer);
}

void PcPanel::messagePc() {
    // returnPressed arrives even while the button is off, so this keeps the same rule: an online
    // PC and some non-blank text.
    if (!cmdMessagePc->isEnabled())
        return;
    const std::optional<QString> computer = chosenComputer();
    if (!computer || !control_)
        return;
    // The trimmed text is sent and the line is then emptied for the next message.
    control_->sendMessage(*computer, txtPcMessage->text().trimmed());
    txtPcMessage->clear();
}

void PcPanel::logoffPc() {
    askThenSend(QStringLiteral("Log off %1? Whatever the customer has not saved is lost."),
                &hub::PcControl::logoff);
}

void PcPanel::shutdownPc() {
    askThenSend(QStringLiteral("Shut down %1? Whatever the customer has not saved is lost."),
                &hub::PcControl::shutdown);
}

void PcPanel::unpairPc() {
    askThenSend(QStringLiteral("Unpair %1? The till no longer controls it until it is paired "
                               "again."),
                &hub::PcControl::unpair);
}

void PcPanel::askThenSend(const QString& question,
                          void (hub::PcControl::*command)(const QString&)) {
    const std::optional<QString> computer = chosenComputer();
    // The computer is read before the box opens and fills %1, giving for example "Log off PC-01?
    // ...".
    if (!computer || !control_ || !confirm(question.arg(*computer)))
        return;
    // The question box runs its own event loop; if PcControl was destroyed meanwhile, the QPointer
    // now reads null and nothing is sent.
    if (control_)
        (control_.data()->*command)(*computer);
}

bool PcPanel::confirm(const QString& question) {
    // No is the default, so Enter alone never logs off, shuts down or unpairs a PC.
    return MessageBoxes::show(window(), Icon::Question, question, Buttons::YesNo, Answer::No) ==
           Answer::Yes;
}

void PcPanel::showHelpRequest(const QString& computer, const QString& text) {
    // Each request replaces the previous notice; the label is plain text, so markup shows as
    // typed.
    lblPcNotice->setText(QStringLiteral("%1 asks for help: %2").arg(computer, text));
    lblPcNotice->show();
    cmdDismissNotice->show();
}

void PcPanel::askToResume(const QString& computer, qint64 usageId) {
    std::optional<UsageRecord> usage;
    // When the store cannot be read, nothing is asked and the PC stays as it is.
    try {
        usage = usages::find(db_, usageId);
    } catch (const StoreError&) {
        return;
    }
    // Ended at the till meanwhile, or another PC's report: the PC stays locked.
    if (!usage || usage->ComputerNo.compare(computer, Qt::CaseInsensitive) != 0)
        return;
    if (MessageBoxes::show(window(), Icon::Question,
                           QStringLiteral("%1 restarted during %2's usage. Unlock it again?")
                               .arg(computer, usage->CustomerName),
                           Buttons::YesNo, Answer::No) == Answer::Yes)
        sync_.usageStarted(usageId, Clock::current().now());
}
