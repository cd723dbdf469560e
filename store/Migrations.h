#pragma once

#include <functional>
#include <vector>

class Database;

// Numbered changes to the shop's schema. The shop carries the number of the last change made to
// it (the file in PRAGMA user_version, 0 for files made before versions were kept; a server in
// tblSchemaVersion). A server's shop starts at version 4, so every step above 4 is written for
// both engines.
namespace migrations {

struct Step {
    int version;
    std::function<void(Database&)> apply;
};

// The shop file's steps, oldest first: step N brings a file from version N - 1 to N.
const std::vector<Step>& shopSteps();

int newestVersion(const std::vector<Step>& steps = shopSteps());
int fileVersion(Database& db);
void setFileVersion(Database& db, int version);

// Applies the steps above `from`, oldest first, recording each, inside the caller's transaction.
void applySteps(Database& db, int from, const std::vector<Step>& steps = shopSteps());

// Runs every step above the file's version, oldest first, and records the last one, all in one
// transaction. Throws StoreError with the file left as it was when a step fails.
void run(Database& db, const std::vector<Step>& steps = shopSteps());

} // namespace migrations
