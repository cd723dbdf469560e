// Thousands of damaged frames from a fixed seed: the parser never crashes, takes only frames the
// writer gives back byte for byte, and no damaged frame unlocks a PC unless it reads as a start.
#include "agent/AgentMachine.h"
#include "agent/Protocol.h"
#include "tests/agent/SampleMessages.h"

#include <QRandomGenerator>
#include <QTest>

using namespace agent;
using namespace agent::protocol;

namespace {

// Time never moves, so the frames alone drive the machine.
class FixedClock final : public MonotonicClock {
public:
    qint64 nowMs() const override { return 0; }
};

// Bytes that turn JSON into other JSON: digits, signs, brackets, quotes, escapes.
constexpr char kInteresting[] = "0123456789-+.eE{}[]\",:\\ tfnu";

// Makes one to three random edits: overwrite a byte with any value or with an interesting one,
// insert an interesting byte, delete up to 8 bytes, truncate, duplicate a run of up to 16 bytes,
// or splice up to 24 bytes of another sample frame over up to 16 bytes.
QByteArray mutate(QByteArray frame, const QList<QByteArray>& others, QRandomGenerator& random) {
    const int edits = 1 + int(random.bounded(3));
    for (int e = 0; e < edits; ++e) {
        // An empty frame edits at position 0; the two overwrite cases skip it, since there is no
        // byte to replace.
        const int at = frame.isEmpty() ? 0 : int(random.bounded(frame.size()));
        switch (random.bounded(7)) {
        case 0:
            if (!frame.isEmpty())
                frame[at] = char(random.bounded(256));
            break;
        case 1:
            if (!frame.isEmpty())
                frame[at] = kInteresting[random.bounded(int(sizeof kInteresting) - 1)];
            break;
        case 2:
            frame.insert(at, kInteresting[random.bounded(int(sizeof kInteresting) - 1)]);
            break;
        case 3:
            frame.remove(at, 1 + int(random.bounded(8)));
            break;
        case 4:
            frame.truncate(at);
            break;
        case 5:
            frame.insert(at, frame.mid(at, 1 + int(random.bounded(16))));
            break;
        case 6: {
            const QByteArray& other = others[random.bounded(others.size())];
            const int from = int(random.bounded(other.size()));
            frame.replace(at, int(random.bounded(16)),
                          other.mid(from, 1 + int(random.bounded(24))));
            break;
        }
        }
    }
    return frame;
}

} // namespace

class TestFrameMutations : public QObject {
    Q_OBJECT

private slots:
    void damagedFrames();
};

void TestFrameMutations::damagedFrames() {
    QList<QByteArray> frames;
    for (const auto& [name, message] : sampleMessages())
        frames.append(write(message));
    QRandomGenerator random(20261213);
    FixedClock clock;
    AgentMachine machine(clock, AgentSettings{"pc-07", "a", 0});
    // Linked and welcomed first, so damaged frames reach a machine in its normal connected state.
    machine.linkUp();
    machine.receive(write(Message{"w1", Welcome{900000, {600000}}}));

    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 5000; ++round) {
        const QByteArray damaged = mutate(frames[round % frames.size()], frames, random);
        const auto parsed = parse(damaged);
        if (const auto* message = std::get_if<Message>(&parsed)) {
            ++accepted;
            // Any frame that parses must write back to the same bytes, so the parser accepts only
            // the form the writer produces.
            QCOMPARE(write(*message), damaged);
        } else {
            ++refused;
        }

        const bool lockedBefore = machine.screen().locked;
        const Reaction reaction = machine.receive(damaged);
        if (lockedBefore && !machine.screen().locked) {
            // An unlock is allowed only from a frame that parsed as a start or an unlock and was
            // answered first with an ack.
            QVERIFY(parsed.index() == 0);
            const Body& body = std::get<Message>(parsed).body;
            QVERIFY(std::holds_alternative<StartUsage>(body) ||
                    std::holds_alternative<Unlock>(body));
            QVERIFY(!reaction.outgoing.isEmpty() &&
                    std::holds_alternative<Ack>(reaction.outgoing.first().body));
        }
        if (reaction.dropLink) { // the service would connect again and be welcomed
            machine.linkUp();
            machine.receive(write(Message{"w1", Welcome{900000, {600000}}}));
        }
    }
    // Both sides of the parser were reached.
    QVERIFY2(accepted > 100, qPrintable(QString::number(accepted)));
    QVERIFY2(refused > 1000, qPrintable(QString::number(refused)));
}

QTEST_APPLESS_MAIN(TestFrameMutations)
#include "tst_framemutations.moc"
