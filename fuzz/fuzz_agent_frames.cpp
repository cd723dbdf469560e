// libFuzzer target for the PC agent's frames. Every input is parsed; an accepted frame must be the
// writer's own bytes and read back the same. The input also goes to an agent's state machine, which
// may unlock only on an acknowledged start_usage or unlock.
#include "agent/AgentMachine.h"
#include "agent/Protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace agent;
using namespace agent::protocol;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

class StillClock final : public MonotonicClock {
public:
    qint64 nowMs() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray frame(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = parse(frame);
    if (const auto* message = std::get_if<Message>(&parsed)) {
        require(write(*message) == frame, "an accepted frame is not the writer's form");
        const auto again = parse(frame);
        require(again.index() == 0 && std::get<Message>(again) == *message,
                "an accepted frame reads differently the second time");
    }

    StillClock clock;
    AgentMachine machine(clock, AgentSettings{"pc-fuzz", "f", 0});
    machine.linkUp();
    machine.receive(write(Message{"w1", Welcome{900000, {600000, 300000, 60000}}}));
    const Reaction reaction = machine.receive(frame);
    if (!machine.screen().locked) {
        require(parsed.index() == 0, "an unreadable frame unlocked the PC");
        const Body& body = std::get<Message>(parsed).body;
        require(std::holds_alternative<StartUsage>(body), "something other than a start unlocked");
        require(!reaction.outgoing.isEmpty() &&
                    std::holds_alternative<Ack>(reaction.outgoing.first().body),
                "the PC unlocked without acknowledging");
    }
    return 0;
}
