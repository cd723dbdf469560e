/*
 * Checks CommandQueue, which holds commands for one agent and lets just one be in flight until an
 * answer settles it by id. Each test drives push, next, settle, retry, linkLost and observeEpoch
 * in a set order. The tests check four things: stamped epochs rise above the highest the agent
 * reported, a retry resends the same frame until kRetries runs out, newer commands replace unsent
 * ones, and a lost link restamps or drops what was in flight.
 */
#include "hub/CommandQueue.h"

#include <QTest>

using hub::CommandQueue;
using namespace agent::protocol;

namespace {

// Builds an open StartUsage with only the usage id set and every other number zero, so tests can
// tell starts apart by usageId alone.
StartUsage start(qint64 usage) {
    return StartUsage{usage, 0, UsageMode::Open, 0, 0};
}

} // namespace

class TestCommandQueue : public QObject {
    Q_OBJECT

private slots:
    // The highest observed epoch stays 41 after the report of 7, so the first command is stamped
    // 42 and the second 43; ids carry the "h1." prefix given to the queue.
    void sendsOneAtATimeWithRisingEpochsAboveTheAgents() {
        CommandQueue queue("h1.");
        queue.observeEpoch(41);
        queue.observeEpoch(7); // an older report lowers nothing
        queue.push(start(1));
        queue.push(TextMessage{0, "hi"});

        const auto first = queue.next();
        QVERIFY(first);
        QCOMPARE(commandEpoch(first->body), 42);
        QCOMPARE(std::get<StartUsage>(first->body).usageId, 1);
        QCOMPARE(queue.next(), std::nullopt); // the first is not answered yet

        // An unknown id settles nothing and leaves the first command in flight, which is why next
        // still returns nothing until its own id comes back.
        QCOMPARE(queue.settle("someone else's id"), std::nullopt);
        QCOMPARE(queue.next(), std::nullopt);
        QCOMPARE(queue.settle(first->id), first);

        const auto second = queue.next();
        QVERIFY(second);
        QVERIFY(second->id != first->id);
        QVERIFY(second->id.startsWith("h1."));
        QCOMPARE(commandEpoch(second->body), 43);
        QCOMPARE(queue.settle(second->id), second);
        QCOMPARE(queue.next(), std::nullopt);
    }

    // The first kRetries calls each return the frame as sent. The call after that reports gaveUp,
    // empties the in-flight slot and makes a later answer to that id settle nothing, so the
    // waiting Unlock goes next.
    void retriesTheSameFrameThenGivesUp() {
        CommandQueue queue("h.");
        queue.push(Lock{});
        const auto sent = queue.next();
        QVERIFY(sent);
        queue.push(Unlock{});
        // Starts true so each check proves that retry wrote false rather than leaving the flag
        // untouched.
        bool gaveUp = true;
        for (int i = 0; i < CommandQueue::kRetries; ++i) {
            QCOMPARE(queue.retry(&gaveUp), sent); // same id and epoch: the agent applies it once
            QVERIFY(!gaveUp);
        }
        QCOMPARE(queue.retry(&gaveUp), std::nullopt);
        QVERIFY(gaveUp);
        QVERIFY(!queue.awaitingAnswer());
        QCOMPARE(queue.settle(sent->id), std::nullopt); // a late answer to the dropped one
        const auto next = queue.next();
        QVERIFY(next);
        QVERIFY(std::holds_alternative<Unlock>(next->body));
    }

    void aNewerUsageCommandReplacesUnsentOnes() {
        CommandQueue queue("h.");
        queue.push(TextMessage{0, "first"});
        const auto inFlight = queue.next(); // stays
        queue.push(start(1));
        queue.push(Extend{1, 0, 60000}); // kept: it needs the start before it
        queue.push(Extend{1, 0, 90000});
        queue.push(Lock{});
        queue.push(Unlock{});
        // The message in flight is not counted among the waiting.
        QCOMPARE(queue.waiting(), 3);
        // After this push the test expects only Unlock and then this EndUsage to go out: the
        // pending start and extends are gone and Lock was replaced by Unlock.
        queue.push(EndUsage{1, 0, "checkout"});

        QVERIFY(queue.settle(inFlight->id));
        QList<Body> sent;
        // Settles each command as soon as next hands it out, as an agent that answers at once
        // would, until the queue runs dry.
        while (const auto next = queue.next()) {
            sent.append(next->body);
            queue.settle(next->id);
        }
        QCOMPARE(sent.size(), 2);
        QVERIFY(std::holds_alternative<Unlock>(sent[0]));
        QCOMPARE(std::get<EndUsage>(sent[1]).reason, "checkout");
    }

    // The 90000 Extend replaces the 60000 one but not the StartUsage ahead of it, so the start
    // goes first and a single Extend follows.
    void anExtendFollowsItsStart() {
        CommandQueue queue("h.");
        queue.push(start(1));
        queue.push(Extend{1, 0, 60000});
        queue.push(Extend{1, 0, 90000});
        const auto first = queue.next();
        QVERIFY(first && std::holds_alternative<StartUsage>(first->body));
        queue.settle(first->id);
        const auto second = queue.next();
        QVERIFY(second);
        QCOMPARE(std::get<Extend>(second->body).limitMs, 90000);
        queue.settle(second->id);
        QCOMPARE(queue.next(), std::nullopt);
    }

    void aLostLinkRestampsTheCommandInFlightAndDropsOneShots() {
        CommandQueue queue("h.");
        queue.push(start(9));
        queue.push(Shutdown{});
        const auto sent = queue.next();
        QVERIFY(sent);
        // Returns true here because the StartUsage is kept for resending; the one-shot Shutdown is
        // dropped, leaving one waiting.
        QVERIFY(queue.linkLost());
        QCOMPARE(queue.waiting(), 1);

        // The resend gets a fresh id and is stamped 101, one above the epoch the agent reports on
        // reconnecting.
        queue.observeEpoch(100); // the agent's hello on the next link
        const auto resent = queue.next();
        QVERIFY(resent);
        QVERIFY(resent->id != sent->id);
        QCOMPARE(commandEpoch(resent->body), 101);
        QCOMPARE(std::get<StartUsage>(resent->body).usageId, 9);
        QCOMPARE(queue.settle(resent->id), resent);
        QCOMPARE(queue.next(), std::nullopt);
        // With nothing in flight, linkLost reports false.
        QVERIFY(!queue.linkLost());
    }

    // The waiting EndUsage supersedes the StartUsage lost in flight, so linkLost reports false and
    // only the EndUsage is sent.
    void aNewerCommandOfTheSameKindWinsOverTheOneLostInFlight() {
        CommandQueue queue("h.");
        queue.push(start(1));
        QVERIFY(queue.next());
        queue.push(EndUsage{1, 0, "cancel"});
        QVERIFY(!queue.linkLost());
        const auto next = queue.next();
        QVERIFY(next);
        QVERIFY(std::holds_alternative<EndUsage>(next->body));
        QCOMPARE(queue.settle(next->id), next);
        QCOMPARE(queue.next(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCommandQueue)
#include "tst_commandqueue.moc"
