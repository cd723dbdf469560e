#pragma once

#include <QObject>
#include <memory>

class PgCluster;

// Base of a test class that needs a PostgreSQL server: one throwaway server for the test program,
// started before its first function, which skips every function where no server can start here
// and fails them where one that can does not.
class ServerTest : public QObject {
    Q_OBJECT

public:
    ServerTest();
    ~ServerTest() override;

protected:
    PgCluster& cluster() { return *cluster_; }

protected slots:
    void initTestCase();

private:
    std::unique_ptr<PgCluster> cluster_;
};
