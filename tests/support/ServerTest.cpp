/*
 * Prepares the test process, skips when no server can start, and otherwise starts the cluster,
 * failing with its error.
 */
#include "tests/support/ServerTest.h"

#include "tests/support/PgCluster.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>

// Defined here, where PgCluster is complete, because unique_ptr needs that to destroy it.
ServerTest::ServerTest() = default;
ServerTest::~ServerTest() = default;

void ServerTest::initTestCase() {
    prepareTestProcess();
    if (const QString reason = PgCluster::unavailableReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    cluster_ = std::make_unique<PgCluster>();
    QVERIFY2(cluster_->isRunning(), qPrintable(cluster_->error()));
}
