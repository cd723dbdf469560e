/*
 * Checks the agent protocol's writer and reader against each other. Every sample message must come
 * back unchanged from write then parse, and one start_usage message is pinned to its exact bytes.
 * A table of broken frames must each be refused with a given Rejection and the dotted path of the
 * offending field. The frame helper builds envelopes in the writer's own key order, so each row
 * differs from a good frame in one respect only. A second table shows that parse refuses any
 * spelling but the writer's, and the last test ties commandEpoch to which body kinds count as
 * commands.
 */
#include "agent/Protocol.h"
#include "tests/agent/SampleMessages.h"

#include <QTest>

using namespace agent::protocol;

// Registered so QTest data columns can hold Message and Rejection values, which QFETCH needs known
// to QMetaType.
Q_DECLARE_METATYPE(agent::protocol::Message)
Q_DECLARE_METATYPE(agent::protocol::Rejection)

namespace {

// A frame in the writer's form: keys in order, no spaces.
QByteArray frame(const char* type, const QByteArray& body, const QByteArray& id = "h1",
                 const QByteArray& version = "1") {
    // With frame("lock", "{\"epoch\":1}") the result is
    // {"body":{"epoch":1},"id":"h1","type":"lock","v":1}, keys in the same order wireForm expects.
    // The version is spliced in raw, so "\"1\"" yields a JSON string and "-1" a negative number.
    return "{\"body\":" + body + ",\"id\":\"" + id + "\",\"type\":\"" + type +
           "\",\"v\":" + version + "}";
}

// Nothing is escaped, so the text must hold no quote, backslash or control character for the
// result to stay valid JSON.
QByteArray quoted(const QString& text) {
    return '"' + text.toUtf8() + '"';
}

} // namespace

// Each slot ending in _data fills a table, and QTest runs the slot of the same name once per row.
class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void wireForm();
    void rejection_data();
    void rejection();
    void onlyTheWritersForm_data();
    void onlyTheWritersForm();
    void commandsCarryTheirEpoch();
};

void TestProtocol::roundTrip_data() {
    QTest::addColumn<Message>("message");
    // Rows are named after the sample, so a failure names the message kind that broke.
    for (const auto& [name, message] : sampleMessages())
        QTest::newRow(name) << message;
}

void TestProtocol::roundTrip() {
    QFETCH(Message, message);
    const QByteArray written = write(message);
    const auto parsed = parse(written);
    // The written bytes are the failure text, so a refused frame shows exactly what was sent.
    QVERIFY2(std::holds_alternative<Message>(parsed), written.constData());
    QCOMPARE(std::get<Message>(parsed), message);
    // The envelope's type must be the quoted name typeName gives for the body.
    QVERIFY(written.contains("\"type\":\"" + typeName(message.body).toUtf8() + '"'));
}

// The wire form the hub and the agent agree on, spelled out once.
void TestProtocol::wireForm() {
    // Going by the expected bytes, 42, 3, 900000 and 0 land in usage_id, epoch, limit_ms and
    // elapsed_ms. Body keys are sorted like the envelope's, and an elapsed_ms of 0 is still
    // written.
    const Message start{"h4", StartUsage{42, 3, UsageMode::Prepaid, 900000, 0}};
    QCOMPARE(write(start), QByteArray(R"({"body":{"elapsed_ms":0,"epoch":3,"limit_ms":900000,)"
                                      R"("mode":"prepaid","usage_id":42},"id":"h4",)"
                                      R"("type":"start_usage","v":1})"));
    const Message open{"h5", StartUsage{43, 4, UsageMode::Open, 0, 0}};
    // An open usage writes no limit_ms at all, not even a zero; the rejection table refuses an
    // open start that carries one.
    QVERIFY(!write(open).contains("limit_ms"));
}

void TestProtocol::rejection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rejection>("reason");
    QTest::addColumn<QString>("field");
    // Both bodies are valid on their own, and most rows below break exactly one thing about them
    // or about the envelope.
    const QByteArray lock = R"({"epoch":1})";
    const QByteArray open = R"({"elapsed_ms":0,"epoch":1,"mode":"open","usage_id":1})";

    QTest::newRow("over the size cap")
        << frame("message", R"({"epoch":1,"text":")" + QByteArray(kMaxFrameBytes, 'x') + "\"}")
        << Rejection::FrameTooLarge << "";
    // Dropping the closing brace leaves unfinished JSON, refused the same way as empty input.
    QTest::newRow("cut short") << frame("lock", lock).chopped(1) << Rejection::NotJson << "";
    QTest::newRow("empty") << QByteArray() << Rejection::NotJson << "";
    QTest::newRow("array") << QByteArray("[1,2]") << Rejection::NotAnObject << "";
    QTest::newRow("later version")
        << frame("lock", lock, "h1", "2") << Rejection::UnknownVersion << "v";
    QTest::newRow("negative version")
        << frame("lock", lock, "h1", "-1") << Rejection::UnknownVersion << "v";
    QTest::newRow("version as text")
        << frame("lock", lock, "h1", "\"1\"") << Rejection::WrongType << "v";
    QTest::newRow("no version") << QByteArray(R"({"body":{"epoch":1},"id":"h1","type":"lock"})")
                                << Rejection::MissingField << "v";
    QTest::newRow("no body") << QByteArray(R"({"id":"h1","type":"lock","v":1})")
                             << Rejection::MissingField << "body";
    QTest::newRow("body not an object") << frame("lock", "[1]") << Rejection::WrongType << "body";
    QTest::newRow("extra envelope field")
        << QByteArray(R"({"body":{"epoch":1},"id":"h1","sig":"x","type":"lock","v":1})")
        << Rejection::UnknownField << "sig";
    QTest::newRow("unknown type") << frame("unlock_all", lock) << Rejection::UnknownType << "type";
    // Type names are matched exactly, so case matters.
    QTest::newRow("type in capitals") << frame("LOCK", lock) << Rejection::UnknownType << "type";
    QTest::newRow("id with a space") << frame("lock", lock, "h 1") << Rejection::BadText << "id";
    // An empty id is bad text, not a missing field; an id longer than kMaxIdChars is refused the
    // same way.
    QTest::newRow("empty id") << frame("lock", lock, "") << Rejection::BadText << "id";
    QTest::newRow("id too long") << frame("lock", lock, QByteArray(kMaxIdChars + 1, 'h'))
                                 << Rejection::BadText << "id";
    QTest::newRow("missing epoch")
        << frame("lock", "{}") << Rejection::MissingField << "body.epoch";
    QTest::newRow("epoch as text")
        << frame("lock", R"({"epoch":"1"})") << Rejection::WrongType << "body.epoch";
    QTest::newRow("fractional epoch")
        << frame("lock", R"({"epoch":1.5})") << Rejection::WrongType << "body.epoch";
    // Epochs start at 1; zero is out of range.
    QTest::newRow("epoch zero") << frame("lock", R"({"epoch":0})") << Rejection::OutOfRange
                                << "body.epoch";
    QTest::newRow("epoch past exact integers")
        << frame("lock", R"({"epoch":9007199254740992})") << Rejection::OutOfRange << "body.epoch";
    QTest::newRow("epoch huge") << frame("lock", R"({"epoch":1e300})") << Rejection::OutOfRange
                                << "body.epoch";
    QTest::newRow("unknown body field")
        << frame("lock", R"({"epoch":1,"force":true})") << Rejection::UnknownField << "body.force";
    QTest::newRow("negative elapsed")
        << frame("start_usage", R"({"elapsed_ms":-1,"epoch":1,"mode":"open","usage_id":1})")
        << Rejection::OutOfRange << "body.elapsed_ms";
    QTest::newRow("negative limit")
        << frame("start_usage",
                 R"({"elapsed_ms":0,"epoch":1,"limit_ms":-60000,"mode":"prepaid","usage_id":1})")
        << Rejection::OutOfRange << "body.limit_ms";
    // limit_ms is bound to mode both ways: prepaid must carry it and open must not, and each side
    // is refused with its own reason.
    QTest::newRow("prepaid without limit")
        << frame("start_usage", R"({"elapsed_ms":0,"epoch":1,"mode":"prepaid","usage_id":1})")
        << Rejection::MissingField << "body.limit_ms";
    QTest::newRow("open with a limit")
        << frame("start_usage",
                 R"({"elapsed_ms":0,"epoch":1,"limit_ms":60000,"mode":"open","usage_id":1})")
        << Rejection::UnknownField << "body.limit_ms";
    // replace touches only the mode value, because "open" appears once in that body.
    QTest::newRow("unknown mode") << frame("start_usage", QByteArray(open).replace("open", "free"))
                                  << Rejection::OutOfRange << "body.mode";
    QTest::newRow("usage zero") << frame("start_usage", QByteArray(open).replace("\"usage_id\":1",
                                                                                 "\"usage_id\":0"))
                                << Rejection::OutOfRange << "body.usage_id";
    QTest::newRow("negative extend") << frame("extend", R"({"epoch":1,"limit_ms":-1,"usage_id":1})")
                                     << Rejection::OutOfRange << "body.limit_ms";
    QTest::newRow("negative grace") << frame("welcome", R"({"grace_ms":-1,"warn_at_ms":[]})")
                                    << Rejection::OutOfRange << "body.grace_ms";
    // Warnings must fall: [60000,300000] rises and is refused, and the next row shows a zero is
    // refused even when the order falls.
    QTest::newRow("warnings rising")
        << frame("welcome", R"({"grace_ms":0,"warn_at_ms":[60000,300000]})")
        << Rejection::OutOfRange << "body.warn_at_ms";
    QTest::newRow("warning at zero") << frame("welcome", R"({"grace_ms":0,"warn_at_ms":[60000,0]})")
                                     << Rejection::OutOfRange << "body.warn_at_ms";
    // Nine warnings are too many, so the cap is below nine.
    QTest::newRow("too many warnings")
        << frame("welcome", R"({"grace_ms":0,"warn_at_ms":[9,8,7,6,5,4,3,2,1]})")
        << Rejection::OutOfRange << "body.warn_at_ms";
    // A single number where a list belongs is the wrong type, not a list of one.
    QTest::newRow("warnings not a list") << frame("welcome", R"({"grace_ms":0,"warn_at_ms":60000})")
                                         << Rejection::WrongType << "body.warn_at_ms";
    QTest::newRow("unknown state")
        << frame("event", R"({"elapsed_ms":0,"state":"ASLEEP","usage_id":0})")
        << Rejection::OutOfRange << "body.state";
    QTest::newRow("pc id too long") << frame("hello", R"({"elapsed_ms":0,"epoch":0,"pc_id":)" +
                                                          quoted(QString(kMaxIdChars + 1, u'p')) +
                                                          R"(,"state":"LOCKED_IDLE","usage_id":0})")
                                    << Rejection::BadText << "body.pc_id";
    QTest::newRow("message too long")
        << frame("message",
                 R"({"epoch":1,"text":)" + quoted(QString(kMaxTextChars + 1, u'x')) + "}")
        << Rejection::BadText << "body.text";
    QTest::newRow("empty message")
        << frame("message", R"({"epoch":1,"text":""})") << Rejection::BadText << "body.text";
    QTest::newRow("control character") << frame("message", R"({"epoch":1,"text":"bell\u0007"})")
                                       << Rejection::BadText << "body.text";
    QTest::newRow("reason in capitals")
        << frame("end_usage", R"({"epoch":1,"reason":"Checkout","usage_id":1})")
        << Rejection::BadText << "body.reason";
    QTest::newRow("text as number")
        << frame("help_request", R"({"text":5})") << Rejection::WrongType << "body.text";
}

void TestProtocol::rejection() {
    QFETCH(QByteArray, bytes);
    QFETCH(Rejection, reason);
    QFETCH(QString, field);
    const auto parsed = parse(bytes);
    QVERIFY(std::holds_alternative<Refusal>(parsed));
    // The whole Refusal is compared, so the reason and the field path must both match; field is
    // empty for refusals made before any field is read.
    QCOMPARE(std::get<Refusal>(parsed), (Refusal{reason, field}));
}

// The same content in another spelling is refused: one frame, one reading.
void TestProtocol::onlyTheWritersForm_data() {
    QTest::addColumn<QByteArray>("other");
    const QByteArray lock = frame("lock", R"({"epoch":12})");
    // Every colon gets a space after it; the lock frame has colons only between keys and values.
    QTest::newRow("spaces") << QByteArray(lock).replace(":", ": ");
    // Even trailing whitespace after the object makes the frame non-canonical.
    QTest::newRow("trailing newline") << lock + '\n';
    QTest::newRow("keys reordered")
        << QByteArray(R"({"v":1,"type":"lock","id":"h1","body":{"epoch":12}})");
    // A repeated key is refused even when both copies agree.
    QTest::newRow("duplicate key")
        << QByteArray(R"({"body":{"epoch":12,"epoch":12},"id":"h1","type":"lock","v":1})");
    // 1.2e1 equals 12, so only the spelling differs.
    QTest::newRow("number with exponent") << QByteArray(lock).replace("12", "1.2e1");
    QTest::newRow("escaped letter") << QByteArray(lock).replace("\"h1\"", "\"\\u0068\x31\"");
}

void TestProtocol::onlyTheWritersForm() {
    QFETCH(QByteArray, other);
    const Message lock{"h1", Lock{12}};
    // The writer's form of the same lock parses first, so the refusal below is due to the spelling
    // alone.
    QCOMPARE(std::get<Message>(parse(write(lock))), lock);
    const auto parsed = parse(other);
    QVERIFY(std::holds_alternative<Refusal>(parsed));
    QCOMPARE(std::get<Refusal>(parsed).reason, Rejection::NotCanonical);
}

void TestProtocol::commandsCarryTheirEpoch() {
    for (const auto& [name, message] : sampleMessages()) {
        // The six kinds listed here must give no epoch, and every other sample body must give one.
        const bool command = !std::holds_alternative<Hello>(message.body) &&
                             !std::holds_alternative<Event>(message.body) &&
                             !std::holds_alternative<HelpRequest>(message.body) &&
                             !std::holds_alternative<Ack>(message.body) &&
                             !std::holds_alternative<Nack>(message.body) &&
                             !std::holds_alternative<Welcome>(message.body);
        QVERIFY2(commandEpoch(message.body).has_value() == command, name);
    }
    // commandEpoch reads the epoch field itself: of Extend's values 42, 5 and 1 it returns 5.
    QCOMPARE(commandEpoch(Extend{42, 5, 1}), std::optional<qint64>(5));
}

// No QApplication is created; these tests need no event loop or widgets.
QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
