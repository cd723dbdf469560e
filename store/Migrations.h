#pragma once

#include <functional>
#include <vector>

class Database;

// Numbered changes to the shop file's schema. The file carries the number of the last change
// made to it (PRAGMA user_version; 0 for files made before versions were kept).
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

// Runs every step above the file's version, oldest first, and records the last one, all in one
// transaction. Throws StoreError with the file left as it was when a step fails.
void run(Database& db, const std::vector<Step>& steps = shopSteps());

} // namespace migrations
