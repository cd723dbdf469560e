#pragma once

#include "tests/support/TestEnvironment.h"

#include <QObject>
#include <memory>

class Database;

// Base of a test class whose functions work on a shop. Each test function gets a temporary shop
// and a connection to it of its own, made when first asked for and gone after the function, so
// nothing one function stores reaches the next. The process is prepared (pinned locale, isolated
// settings) before the first function runs.
class ShopTest : public QObject {
    Q_OBJECT

public:
    ShopTest();
    ~ShopTest() override;

protected:
    // This test function's shop folder.
    TempShop& shop();
    // This test function's connection to its shop.
    Database& db();
    // Closes the connection; the next db() opens a new one, as the program does when it starts.
    void reconnect();

protected slots:
    // Closes the connection, then removes the shop. A test class with a cleanup() of its own
    // calls this one from it.
    void cleanup();

private:
    std::unique_ptr<TempShop> shop_;
    std::unique_ptr<Database> db_;
};
