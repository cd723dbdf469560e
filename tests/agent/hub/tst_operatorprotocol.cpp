/*
 * Checks the JSON operator protocol between tills and the hub. Every Command and Notice form must
 * survive writeCommand or writeNotice followed by readCommand or readNotice unchanged. Each
 * malformed frame must make the reader return nullopt instead of a partial value.
 */
#include "hub/OperatorProtocol.h"

#include <QCryptographicHash>
#include <QTest>

using namespace hub::operators;
using agent::protocol::AgentState;

// Lets the Command and Notice variants serve as QTest data columns.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Notice)

class TestOperatorProtocol : public QObject {
    Q_OBJECT

private slots:
    void commandsReadBackAsWritten_data() {
        QTest::addColumn<Command>("command");
        // A nullopt limit is open usage; a limit of 3600000 ms with 61000 already elapsed is
        // prepaid.
        QTest::newRow("open usage") << Command(StartUsage{"3", 17, std::nullopt, 0});
        QTest::newRow("prepaid usage") << Command(StartUsage{"12", 18, 3600000, 61000});
        QTest::newRow("end") << Command(EndUsage{"3", 17, "checkout"});
        QTest::newRow("lock") << Command(Act{"3", PcAction::Lock});
        QTest::newRow("unlock") << Command(Act{"3", PcAction::Unlock});
        QTest::newRow("log off") << Command(Act{"3", PcAction::Logoff});
        QTest::newRow("shut down") << Command(Act{"3", PcAction::Shutdown});
        // Embedded quotes check that message text is escaped and read back intact.
        QTest::newRow("message") << Command(Message{"3", "Closing in 10 minutes \"soon\""});
        QTest::newRow("open pairing") << Command(Pairing{true});
        QTest::newRow("close pairing") << Command(Pairing{false});
        QTest::newRow("confirm") << Command(ConfirmPairing{4, "7"});
        QTest::newRow("unpair") << Command(Unpair{"7"});
    }
    void commandsReadBackAsWritten() {
        QFETCH(Command, command);
        // Equality here relies on Command's operator==, so every field must round-trip, not just
        // the type.
        QCOMPARE(readCommand(writeCommand(command)), command);
    }

    void noticesReadBackAsWritten_data() {
        QTest::addColumn<Notice>("notice");
        // One fully filled status, set beside one with only the computer name to show that
        // defaults round-trip too.
        hub::PcStatus busy{"4", true, AgentState::Warned, 99, 123456, true};
        QTest::newRow("all") << Notice(AllPcs{{hub::PcStatus{"1"}, busy}});
        QTest::newRow("none") << Notice(AllPcs{});
        QTest::newRow("one") << Notice(PcUpdate{busy});
        // The candidate's fingerprint is a real 32-byte SHA-256 digest, unlike the 4-hex-digit one
        // refused below.
        QTest::newRow("candidate") << Notice(hub::PairingCandidate{
            3, "pc-hall", "012345", QCryptographicHash::hash("x", QCryptographicHash::Sha256)});
        QTest::newRow("gone") << Notice(CandidateGone{3});
        QTest::newRow("result") << Notice(PairingResult{3, true});
        // Help with empty text is accepted as a notice, whereas a message command with empty text
        // is refused.
        QTest::newRow("help") << Notice(Help{"4", ""});
        QTest::newRow("interrupted") << Notice(Interrupted{"4", 99});
        QTest::newRow("tamper") << Notice(Tamper{"4"});
        QTest::newRow("refused") << Notice(Refused{"4", "end_usage", "other_usage"});
    }
    void noticesReadBackAsWritten() {
        QFETCH(Notice, notice);
        QCOMPARE(readNotice(writeNotice(notice)), notice);
    }

    // Each frame breaks one rule: bad JSON, a non-object, an unknown type, a missing or empty
    // computer, an extra key, a number sent as text, a negative or fractional number, a missing
    // key, text of 2001 characters, or an empty message.
    void faultyCommandsAreRefusedWhole_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("not json") << QByteArray("{\"type\":");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("unknown type")
            << QByteArray("{\"type\":\"format_disk\",\"computer\":\"1\"}");
        QTest::newRow("no computer") << QByteArray("{\"type\":\"lock\"}");
        QTest::newRow("empty computer") << QByteArray("{\"type\":\"lock\",\"computer\":\"\"}");
        QTest::newRow("extra field")
            << QByteArray("{\"type\":\"lock\",\"computer\":\"1\",\"sql\":\"x\"}");
        QTest::newRow("number as text") << QByteArray(
            "{\"type\":\"end_usage\",\"computer\":\"1\",\"usage_id\":\"5\",\"reason\":\"x\"}");
        QTest::newRow("negative") << QByteArray("{\"type\":\"start_usage\",\"computer\":\"1\","
                                                "\"usage_id\":1,\"limit_ms\":-5,\"elapsed_ms\":0}");
        QTest::newRow("fraction") << QByteArray(
            "{\"type\":\"start_usage\",\"computer\":\"1\",\"usage_id\":1.5,\"limit_ms\":null,"
            "\"elapsed_ms\":0}");
        // Leaving limit_ms out is refused, so an absent key is never read as an open usage.
        QTest::newRow("limit left out") << QByteArray(
            "{\"type\":\"start_usage\",\"computer\":\"1\",\"usage_id\":1,\"elapsed_ms\":0}");
        QTest::newRow("text too long") << "{\"type\":\"message\",\"computer\":\"1\",\"text\":\"" +
                                              QByteArray(2001, 'a') + "\"}";
        QTest::newRow("empty message")
            << QByteArray("{\"type\":\"message\",\"computer\":\"1\",\"text\":\"\"}");
    }
    void faultyCommandsAreRefusedWhole() {
        QFETCH(QByteArray, frame);
        QCOMPARE(readCommand(frame), std::nullopt);
    }

    void faultyNoticesAreRefusedWhole_data() {
        QTest::addColumn<QByteArray>("frame");
        // Fields of a valid status minus the state; each row then adds a bad state, omits it, or
        // places an incomplete PC in a list, so one bad entry refuses the whole list.
        const QByteArray pc = "\"computer\":\"1\",\"online\":true,\"usage_id\":0,\"elapsed_ms\":0,"
                              "\"unconfirmed\":false";
        QTest::newRow("unknown state")
            << "{\"type\":\"pc\",\"pc\":{" + pc + ",\"state\":\"OPEN\"}}";
        QTest::newRow("state missing") << "{\"type\":\"pc\",\"pc\":{" + pc + "}}";
        QTest::newRow("one bad pc in the list")
            << "{\"type\":\"pcs\",\"pcs\":[{" + pc +
                   ",\"state\":\"IN_USE\"},{\"computer\":\"2\"}]}";
        QTest::newRow("short fingerprint")
            << QByteArray("{\"type\":\"pairing_candidate\",\"ticket\":1,\"pc_id\":\"a\",\"code\":"
                          "\"123456\",\"fingerprint\":\"abcd\"}");
    }
    void faultyNoticesAreRefusedWhole() {
        QFETCH(QByteArray, frame);
        QCOMPARE(readNotice(frame), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestOperatorProtocol)
#include "tst_operatorprotocol.moc"
