#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class Database;

// A till killed (SIGKILL) at random moments: a child program that works on a shop until it is
// killed, printing "open" once the shop is open and then one number per piece of work done.
namespace killedtill {

// In the child: the shop in `folder`, keyed with QUILLMERE_DB_KEY, durable as the program keeps
// it; "open" printed.
std::unique_ptr<Database> openShop(const char* folder);
// In the child: reports one piece of work done.
void report(qint64 number);

struct Run {
    int kills = 0;
    QSet<qint64> reported; // every number the child printed
    qint64 elapsedMs = 0;
    QString failure; // why the runs stopped early, empty when they did not
};

// Runs `program` on the shop in `shopFolder` and kills it a random moment (up to 40 ms) after it
// opened the shop, again and again, up to `maxKills` times or `budgetMs`; every `checkEvery` kills
// `check` tells what is wrong with the shop (empty: nothing), which stops the runs.
Run killRepeatedly(const QString& program, const QString& shopFolder, int maxKills, qint64 budgetMs,
                   int checkEvery, const std::function<QString()>& check);

} // namespace killedtill
