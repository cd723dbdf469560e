/*
 * Drives AgentMachine through scripted and random inputs on a hand-set clock, then checks its
 * state, its screen, its answers and the messages it sends. A Rig owns a ManualClock and the
 * machine. It turns each script word into a linkUp, a linkDown, a tick, or a written command frame
 * passed to receive. It records every Reaction, so answers and emitted events can be read back
 * afterwards. The table-driven transitions test covers timers, warnings, grace after a lost link,
 * epochs and clock jumps. The other slots cover the hello on reconnect, repeated frames, restarts,
 * the events of a prepaid usage, service actions, and a random walk in which only an acked start
 * or unlock may unlock the screen.
 */
#include "agent/AgentMachine.h"

#include <QRandomGenerator>
#include <QTest>

using namespace agent;
using namespace agent::protocol;

namespace {

// One minute in milliseconds; every time in these tests is in milliseconds.
constexpr qint64 kMinute = 60 * 1000;

// The machine reads nowMs, and only the wait and back steps change ms, so no real time passes
// during a test.
class ManualClock final : public MonotonicClock {
public:
    qint64 nowMs() const override { return ms; }
    qint64 ms = 5000; // a monotonic clock starts anywhere
};

// Drives a machine by a short script, one step per ';':
//   up [GRACE]     link up and the hub's welcome      connect   link up, no welcome yet
//   down           link lost                          wait MS   time passes (back MS: it "runs
//   back") open ELAPSED / prepaid LIMIT ELAPSED              start usage 7 with the next epoch
//   extend LIMIT / end USAGE / lock / unlock / message / logoff
//   epoch N        the next command carries epoch N   retry     the last command again
//   garbage        an unreadable frame                hubhello  an agent's message from the hub
struct Rig {
    // Declared before machine, so the clock is constructed before the machine that is built from
    // it and destroyed after it.
    ManualClock clock;
    AgentMachine machine{clock, AgentSettings{"pc-07", "a", 0}};
    // The epoch of the last command sent; each command step uses ++epoch, so the first command
    // carries lastEpoch + 1.
    qint64 epoch = 0;
    // One counter feeds both command ids ("h1", "h2", ...) and welcome ids ("w..."), so every new
    // frame gets a fresh id.
    int ids = 0;
    // The exact bytes of the last command, fed again unchanged by the retry step, same id and
    // epoch.
    QByteArray lastCommand;
    // The reaction to the most recent input only; answer() reads this one.
    Reaction reaction;
    // Every reaction in arrival order; events() collects the emitted states from it.
    QList<Reaction> history;

    // lastEpoch seeds both the machine's settings and the rig's counter, so a rig rebuilt after a
    // restart keeps numbering where the machine left off; with lastEpoch 12, the next command
    // carries 13.
    explicit Rig(qint64 lastEpoch = 0)
        : machine(clock, AgentSettings{"pc-07", "a", lastEpoch}), epoch(lastEpoch) {}

    void feed(const QByteArray& frame) { keep(machine.receive(frame)); }
    // Wraps the body in a message with a new id, writes it to bytes and feeds those bytes, so the
    // machine sees the wire form rather than a parsed object.
    void command(Body body) {
        lastCommand = write(Message{"h" + QString::number(++ids), std::move(body)});
        feed(lastCommand);
    }
    void keep(Reaction r) {
        reaction = r;
        history.append(r);
    }

    void run(const QString& script) {
        // Empty pieces are skipped, so a trailing ';' (as in the half prefix) or an empty script
        // adds no step.
        const QStringList steps = script.split(u';', Qt::SkipEmptyParts);
        for (const QString& step : steps)
            runStep(step.split(u' ', Qt::SkipEmptyParts));
    }

    void runStep(const QStringList& words) {
        const QString verb = words.value(0);
        // A missing or non-numeric word reads as 0, because value() gives an empty string and
        // toLongLong returns 0 on failure.
        const auto number = [&](int i) { return words.value(i).toLongLong(); };
        if (verb == u"up" || verb == u"connect") {
            keep(machine.linkUp());
            // Only up sends the welcome: the grace it carries is the given number, or 15 minutes
            // when none is given, with warnings at 10, 5 and 1 minute.
            if (verb == u"up")
                feed(write(Message{"w" + QString::number(++ids),
                                   Welcome{words.size() > 1 ? number(1) : 15 * kMinute,
                                           {10 * kMinute, 5 * kMinute, kMinute}}}));
        } else if (verb == u"down") {
            keep(machine.linkDown());
        } else if (verb == u"wait" || verb == u"back") {
            // back subtracts instead, which can move the clock below any earlier reading; a tick
            // follows either way, so the machine sees the new time at once.
            clock.ms += verb == u"wait" ? number(1) : -number(1);
            keep(machine.tick());
        } else if (verb == u"open") {
            // Every usage has id 7; open passes a limit of 0 and the number as time already used,
            // while prepaid passes the limit and then the time used.
            command(StartUsage{7, ++epoch, UsageMode::Open, 0, number(1)});
        } else if (verb == u"prepaid") {
            command(StartUsage{7, ++epoch, UsageMode::Prepaid, number(1), number(2)});
        } else if (verb == u"extend") {
            command(Extend{7, ++epoch, number(1)});
        } else if (verb == u"end") {
            // The number is the usage id to end; 8 stands for a usage that is not the running one.
            command(EndUsage{number(1), ++epoch, "checkout"});
        } else if (verb == u"lock") {
            command(Lock{++epoch});
        } else if (verb == u"unlock") {
            command(Unlock{++epoch});
        } else if (verb == u"message") {
            command(TextMessage{++epoch, "Closing soon"});
        } else if (verb == u"logoff") {
            command(Logoff{++epoch});
        } else if (verb == u"epoch") {
            // One below N, because the next command increments the counter before using it.
            epoch = number(1) - 1;
        } else if (verb == u"retry") {
            feed(lastCommand);
        } else if (verb == u"garbage") {
            // A JSON object cut off after a key, which cannot be parsed.
            feed("{\"v\":1,\"type\":");
        } else if (verb == u"hubhello") {
            // A Hello is what the agent itself sends, so one arriving from the hub is out of
            // place.
            feed(write(Message{"x1", Hello{"hub", AgentState::InUse, 1, 1, 0}}));
        } else {
            QFAIL(qPrintable("unknown step " + verb));
        }
    }

    // "ack", "nack:REASON" or "" for the last input's answer.
    QString answer() const {
        // Returns the first Ack or Nack in the last reaction only; an input answered by neither,
        // such as a tick or a link change, gives the empty string.
        for (const Message& m : reaction.outgoing) {
            if (std::holds_alternative<Ack>(m.body))
                return QStringLiteral("ack");
            if (const auto* nack = std::get_if<Nack>(&m.body))
                return "nack:" + nack->reason;
        }
        return {};
    }

    // Gathers the state of each Event over the whole history, in the order the events were sent,
    // including repeats.
    QList<AgentState> events() const {
        QList<AgentState> states;
        for (const Reaction& r : history)
            for (const Message& m : r.outgoing)
                if (const auto* event = std::get_if<Event>(&m.body))
                    states.append(event->state);
        return states;
    }
};

} // namespace

// Lets AgentState be used as a QTest data column type.
Q_DECLARE_METATYPE(agent::protocol::AgentState)

class TestAgentMachine : public QObject {
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void helloTellsTheHubWhereTheAgentIs();
    void retriesGetTheSameAnswerAndChangeNothing();
    void restartStartsLockedAndKeepsRefusingOldEpochs();
    void eventsFollowAPrepaidUsageToItsEnd();
    void commandsReachTheService();
    void nothingButAnAcceptedCommandUnlocks();
};

void TestAgentMachine::transitions_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<AgentState>("state");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<qint64>("ms"); // the time shown; -1 when none is shown
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("answer");
    using S = AgentState;
    // The warning texts come from the machine itself, so the rows check when each warning shows
    // and not its wording.
    const QString ten = AgentMachine::warningText(10 * kMinute);
    const QString five = AgentMachine::warningText(5 * kMinute);
    const QString one = AgentMachine::warningText(kMinute);
    const QString upNotice = QStringLiteral("Your time is up.");
    const QString lostNotice =
        QStringLiteral("This PC lost its connection to the desk. Please see the cashier.");
    const QString operatorNotice = QStringLiteral("Locked by the cashier.");
    // Half an hour prepaid, started with nothing used.
    const QString half = QStringLiteral("up; prepaid 1800000 0;");

    QTest::newRow("starts locked") << "" << S::LockedIdle << true << -1ll << ""
                                   << "";
    QTest::newRow("linked, still locked") << "up" << S::LockedIdle << true << -1ll << ""
                                          << "";
    // Rows that end in a wait expect an empty answer, because answer() reads only the last
    // reaction, which comes from a tick.
    QTest::newRow("open usage shows elapsed")
        << "up; open 60000; wait 5000" << S::InUse << false << 65000ll << ""
        << "";
    QTest::newRow("prepaid shows remaining")
        << half + "wait 600000" << S::InUse << false << 1200000ll << ""
        << "";
    // 300000 already used of 1800000 leaves 1500000; the answer is the start's ack, since that
    // start is the last input.
    QTest::newRow("prepaid counts what was used before")
        << "up; prepaid 1800000 300000" << S::InUse << false << 1500000ll << ""
        << "ack";
    // 1800000 - 1200000 = 600000 meets the 10 minute mark exactly; the next row is one ms earlier,
    // leaves 600001, and shows no warning.
    QTest::newRow("warned at 10 minutes")
        << half + "wait 1200000" << S::Warned << false << 600000ll << ten << "";
    QTest::newRow("just before 10 minutes")
        << half + "wait 1199999" << S::InUse << false << 600001ll << ""
        << "";
    QTest::newRow("warned at 5 minutes")
        << half + "wait 1200000; wait 300000" << S::Warned << false << 300000ll << five << "";
    QTest::newRow("warned at 1 minute")
        << half + "wait 1740000" << S::Warned << false << 60000ll << one << "";
    QTest::newRow("locks at zero")
        << half + "wait 1800000" << S::ExpiredLocked << true << -1ll << upNotice << "";
    QTest::newRow("started already used up")
        << "up; prepaid 60000 60000" << S::ExpiredLocked << true << -1ll << upNotice << "ack";
    // 1800000 - 1560000 = 240000 is already past both the 10 and 5 minute marks, so the latest
    // mark passed gives the text shown.
    QTest::newRow("started inside the warnings")
        << "up; prepaid 1800000 1560000" << S::Warned << false << 240000ll << five << "ack";
    // After 1300000 used, a new limit of 3600000 leaves 2300000, which is above every mark, so the
    // warning goes away.
    QTest::newRow("extend lifts the warning")
        << half + "wait 1300000; extend 3600000" << S::InUse << false << 2300000ll << ""
        << "ack";
    // The new limit of 300000 is below the 600000 already used, so the extend is acked and the
    // machine locks at once as expired.
    QTest::newRow("extend below the time used locks")
        << half + "wait 600000; extend 300000" << S::ExpiredLocked << true << -1ll << upNotice
        << "ack";
    QTest::newRow("extend after expiry is refused")
        << half + "wait 1800000; extend 3600000" << S::ExpiredLocked << true << -1ll << upNotice
        << "nack:expired";
    // A new start at 3600000 with 1800000 used shows 1800000 remaining.
    QTest::newRow("start again after expiry unlocks")
        << half + "wait 1800000; prepaid 3600000 1800000" << S::InUse << false << 1800000ll << ""
        << "ack";
    QTest::newRow("extend an open usage")
        << "up; open 0; extend 60000" << S::InUse << false << 0ll << ""
        << "nack:not_prepaid";
    QTest::newRow("extend without a usage")
        << "up; extend 60000" << S::LockedIdle << true << -1ll << ""
        << "nack:no_usage";
    QTest::newRow("end locks") << "up; open 0; end 7" << S::LockedIdle << true << -1ll << ""
                               << "ack";
    QTest::newRow("end of another usage") << "up; open 0; end 8" << S::InUse << false << 0ll << ""
                                          << "nack:other_usage";
    QTest::newRow("end when idle") << "up; end 7" << S::LockedIdle << true << -1ll << ""
                                   << "ack";
    QTest::newRow("operator lock")
        << "up; open 0; lock" << S::OperatorLocked << true << -1ll << operatorNotice << "ack";
    QTest::newRow("operator unlock")
        << "up; open 0; lock; wait 60000; unlock" << S::InUse << false << 60000ll << ""
        << "ack";
    QTest::newRow("operator lock keeps counting to expiry")
        << half + "lock; wait 1800000" << S::ExpiredLocked << true << -1ll << upNotice << "";
    // Time keeps running under an operator lock: 1300000 used leaves 500000, inside the 10 minute
    // mark, and the unlock shows that warning.
    QTest::newRow("unlocked into the warnings")
        << half + "lock; wait 1300000; unlock" << S::Warned << false << 500000ll << ten << "ack";
    QTest::newRow("unlock when idle") << "up; unlock" << S::LockedIdle << true << -1ll << ""
                                      << "nack:no_usage";
    QTest::newRow("unlock after expiry") << half + "wait 1800000; unlock" << S::ExpiredLocked
                                         << true << -1ll << upNotice << "nack:expired";
    QTest::newRow("lock when idle stays idle") << "up; lock" << S::LockedIdle << true << -1ll << ""
                                               << "ack";

    // Link lost in each state.
    QTest::newRow("idle, link lost") << "up; down" << S::LockedIdle << true << -1ll << ""
                                     << "";
    QTest::newRow("open, link lost")
        << "up; open 0; wait 1000; down" << S::Orphaned << false << 1000ll << ""
        << "";
    // The default grace is 900000 ms: one ms short stays orphaned and still shows the elapsed
    // time, and the next row locks at exactly 900000.
    QTest::newRow("open, link lost, within grace")
        << "up; open 0; down; wait 899999" << S::Orphaned << false << 899999ll << ""
        << "";
    QTest::newRow("open, link lost, grace over")
        << "up; open 0; down; wait 900000" << S::ExpiredLocked << true << -1ll << lostNotice << "";
    QTest::newRow("grace from the welcome") << "up 60000; open 0; down; wait 60000"
                                            << S::ExpiredLocked << true << -1ll << lostNotice << "";
    QTest::newRow("grace of zero locks at once")
        << "up 0; open 0; down" << S::ExpiredLocked << true << -1ll << lostNotice << "";
    QTest::newRow("prepaid, link lost, counts down")
        << half + "down; wait 1200000" << S::Orphaned << false << 600000ll << ten << "";
    // A prepaid usage is bounded by its limit, not by the grace: 3600000 after the loss, with a
    // limit of 7200000, still shows 3600000 remaining.
    QTest::newRow("prepaid, link lost, no grace limit")
        << "up; prepaid 7200000 0; down; wait 3600000" << S::Orphaned << false << 3600000ll << ""
        << "";
    QTest::newRow("prepaid, link lost, locks at zero")
        << half + "down; wait 1800000" << S::ExpiredLocked << true << -1ll << upNotice << "";
    QTest::newRow("warned, link lost")
        << half + "wait 1500000; down" << S::Orphaned << false << 300000ll << five << "";
    QTest::newRow("operator locked, link lost")
        << "up; open 0; lock; down; wait 3600000" << S::OperatorLocked << true << -1ll
        << operatorNotice << "";
    QTest::newRow("expired, link lost")
        << half + "wait 1800000; down" << S::ExpiredLocked << true << -1ll << upNotice << "";
    // The second down does not restart grace: 600000 + 300000 = 900000 counted from the first
    // loss.
    QTest::newRow("orphaned, link lost again: grace from the first loss")
        << "up; open 0; down; wait 600000; down; wait 300000" << S::ExpiredLocked << true << -1ll
        << lostNotice << "";
    // A welcome after reconnecting ends the orphaned state, and elapsed time runs on: 600000 +
    // 600000 = 1200000.
    QTest::newRow("link back within grace")
        << "up; open 0; down; wait 600000; up; wait 600000" << S::InUse << false << 1200000ll << ""
        << "";
    // A link without a welcome still counts as lost, so grace keeps running out.
    QTest::newRow("link back without a welcome")
        << "up; open 0; down; connect; wait 900000" << S::ExpiredLocked << true << -1ll
        << lostNotice << "";
    QTest::newRow("link back after grace stays locked")
        << "up; open 0; down; wait 900000; up; wait 1000" << S::ExpiredLocked << true << -1ll
        << lostNotice << "";

    // Unreadable or out-of-place input counts as a broken link.
    QTest::newRow("garbage in use") << "up; open 0; garbage" << S::Orphaned << false << 0ll << ""
                                    << "nack:not_json";
    QTest::newRow("garbage, then grace over")
        << "up; open 0; garbage; wait 900000" << S::ExpiredLocked << true << -1ll << lostNotice
        << "";
    QTest::newRow("garbage when idle") << "up; garbage" << S::LockedIdle << true << -1ll << ""
                                       << "nack:not_json";
    QTest::newRow("agent's message from the hub")
        << "up; open 0; hubhello" << S::Orphaned << false << 0ll << ""
        << "nack:unexpected_type";

    // Epochs.
    QTest::newRow("lower epoch refused")
        << "up; epoch 9; open 0; epoch 5; end 7" << S::InUse << false << 0ll << ""
        << "nack:stale_epoch";
    QTest::newRow("same epoch, other command refused")
        << "up; epoch 9; open 0; epoch 9; lock" << S::InUse << false << 0ll << ""
        << "nack:stale_epoch";
    QTest::newRow("replayed start after end refused")
        << "up; epoch 3; open 0; end 7; epoch 3; open 0" << S::LockedIdle << true << -1ll << ""
        << "nack:stale_epoch";
    // open (epoch 1), end (epoch 2) and open (epoch 3); an end at epoch 2 under a new id is stale,
    // and its retry gets the same refusal.
    QTest::newRow("an old end under a new id refused")
        << "up; open 0; end 7; open 0; epoch 2; end 7; retry" << S::InUse << false << 0ll << ""
        << "nack:stale_epoch";

    // The machine sees only its monotonic clock; a clock that seems to run back gives no time.
    QTest::newRow("clock back gives no time")
        << half + "wait 600000; back 3600000; wait 1000" << S::InUse << false << 1200000ll << ""
        << "";
    // The clock ends 900000 past the loss, so the grace is over however the backward jump was
    // handled.
    QTest::newRow("clock back during grace")
        << "up; open 0; down; wait 800000; back 800000; wait 900000" << S::ExpiredLocked << true
        << -1ll << lostNotice << "";
    // A ten-hour jump locks as expired within a single tick.
    QTest::newRow("long jump ahead locks")
        << half + "wait 36000000" << S::ExpiredLocked << true << -1ll << upNotice << "";
}

void TestAgentMachine::transitions() {
    QFETCH(QString, script);
    QFETCH(AgentState, state);
    QFETCH(bool, locked);
    QFETCH(qint64, ms);
    QFETCH(QString, notice);
    QFETCH(QString, answer);
    // Each row starts from a fresh rig with last epoch 0.
    Rig rig;
    rig.run(script);
    // States are compared by name, so a failure prints readable names.
    QCOMPARE(stateName(rig.machine.state()), stateName(state));
    const Screen screen = rig.machine.screen();
    QCOMPARE(screen.locked, locked);
    // A shown time must be present exactly when the row's ms is not negative.
    QCOMPARE(screen.shown == TimeShown::None, ms < 0);
    if (ms >= 0)
        QCOMPARE(screen.ms, ms);
    QCOMPARE(screen.notice, notice);
    QCOMPARE(rig.answer(), answer);
}

// Orphaned with 70000 + 5000 = 75000 elapsed, a connect with no welcome must send exactly one
// Hello carrying the name, the state, usage 7, epoch 4 and those 75000 ms.
void TestAgentMachine::helloTellsTheHubWhereTheAgentIs() {
    Rig rig;
    rig.run("up; epoch 4; open 0; wait 70000; down; wait 5000; connect");
    QCOMPARE(rig.reaction.outgoing.size(), 1);
    QCOMPARE(rig.reaction.outgoing.first().body,
             Body(Hello{"pc-07", AgentState::Orphaned, 7, 4, 75000}));
}

// A repeated start must return the identical ack and not restart the timer; a repeated refusal
// must return the same nack and leave the state alone.
void TestAgentMachine::retriesGetTheSameAnswerAndChangeNothing() {
    Rig rig;
    rig.run("up; prepaid 1800000 0");
    const Message first = rig.reaction.outgoing.first();
    QVERIFY(std::holds_alternative<Ack>(first.body));
    rig.run("wait 600000; retry");
    QCOMPARE(rig.reaction.outgoing, QList<Message>{first});
    QCOMPARE(rig.machine.screen().ms, qint64(1200000)); // the retry did not start the time again

    // The lock carries epoch 1, which the start already used, so it is refused.
    rig.run("epoch 1; lock");
    const Message refused = rig.reaction.outgoing.first();
    rig.run("retry");
    QCOMPARE(rig.reaction.outgoing, QList<Message>{refused});
    QCOMPARE(rig.machine.state(), AgentState::InUse);
}

void TestAgentMachine::restartStartsLockedAndKeepsRefusingOldEpochs() {
    Rig before;
    before.run("up; epoch 12; open 0");
    const QByteArray captured = before.lastCommand;
    // The new machine is built from the old one's epoch, as a machine restarted from saved
    // settings would be.
    Rig after(before.machine.epoch());
    QCOMPARE(after.machine.state(), AgentState::LockedIdle);
    QVERIFY(after.machine.screen().locked);
    after.run("up");
    // The captured start carries epoch 12, which is not above the restored epoch, so it is refused
    // and the screen stays locked.
    after.feed(captured);
    QCOMPARE(after.answer(), QStringLiteral("nack:stale_epoch"));
    QVERIFY(after.machine.screen().locked);
    after.ids = before.ids; // the hub's next command: a new id and the next epoch
    after.run("open 0");
    QCOMPARE(after.machine.state(), AgentState::InUse);
}

// 1900 one-second ticks pass the 30 minute limit; the expected list leaves room for one event per
// change only: the start, each of the three marks, and the expiry.
void TestAgentMachine::eventsFollowAPrepaidUsageToItsEnd() {
    Rig rig;
    rig.run("up; prepaid 1800000 0");
    for (int second = 0; second < 1900; ++second)
        rig.run("wait 1000");
    using S = AgentState;
    QCOMPARE(rig.events(), (QList<S>{S::InUse, S::Warned, S::Warned, S::Warned, S::ExpiredLocked}));
}

void TestAgentMachine::commandsReachTheService() {
    Rig rig;
    rig.run("up; message");
    QCOMPARE(rig.reaction.messagesForCustomer, QStringList{"Closing soon"});
    QCOMPARE(rig.answer(), QStringLiteral("ack"));
    rig.run("logoff");
    QCOMPARE(rig.reaction.actions, QList<SystemAction>{SystemAction::Logoff});
    // A repeated logoff frame must not run the action again.
    rig.run("retry");
    QVERIFY(rig.reaction.actions.isEmpty());
    // Built directly because the script has no reboot step; epoch + 1 keeps it newer than the
    // logoff.
    rig.command(Reboot{rig.epoch + 1});
    QCOMPARE(rig.reaction.actions, QList<SystemAction>{SystemAction::Reboot});
}

// Random inputs from a fixed seed: the screen goes from locked to unlocked only in the answer to
// an acknowledged start_usage or unlock.
void TestAgentMachine::nothingButAnAcceptedCommandUnlocks() {
    // A fixed seed makes every run walk the same inputs, so the step number in a failure can be
    // replayed.
    QRandomGenerator random(20261213);
    Rig rig;
    int unlocks = 0;
    for (int step = 0; step < 5000; ++step) {
        const bool lockedBefore = rig.machine.screen().locked;
        QString sent;
        switch (random.bounded(12)) {
        case 0:
            // Grace is 0 or 1 minute, so lost links often run out during the walk.
            rig.run("up " + QString::number(random.bounded(2) * kMinute));
            break;
        case 1:
            rig.run("down");
            break;
        case 2:
            rig.run("wait " + QString::number(random.bounded(20 * kMinute)));
            break;
        case 3:
            rig.run("back " + QString::number(random.bounded(20 * kMinute)));
            break;
        case 4:
            rig.run("garbage");
            break;
        case 5:
            sent = "start";
            rig.run("prepaid " + QString::number(random.bounded(40 * kMinute)) + " " +
                    QString::number(random.bounded(10 * kMinute)));
            break;
        case 6:
            sent = "start";
            rig.run("open 0");
            break;
        case 7:
            rig.run("lock");
            break;
        case 8:
            sent = "unlock";
            rig.run("unlock");
            break;
        case 9:
            rig.run("end " + QString::number(7 + random.bounded(2)));
            break;
        case 10:
            rig.run("extend " + QString::number(random.bounded(60 * kMinute)));
            break;
        case 11:
            // Moves the counter back by 0 to 2, so the start that follows carries an epoch equal
            // to or below the last one sent.
            rig.run("epoch " + QString::number(rig.epoch - random.bounded(3)));
            sent = "start";
            rig.run("open 0");
            break;
        }
        // Only a change from locked to unlocked is checked, and it must come from a start or an
        // unlock that the machine acked.
        if (lockedBefore && !rig.machine.screen().locked) {
            QVERIFY2(!sent.isEmpty() && rig.answer() == u"ack", qPrintable(QString::number(step)));
            ++unlocks;
        }
    }
    // Makes sure the walk unlocked often enough for the check above to mean something.
    QVERIFY(unlocks > 50);
}

QTEST_APPLESS_MAIN(TestAgentMachine)
#include "tst_agentmachine.moc"
