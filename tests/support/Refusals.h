#pragma once

#include <QString>

class Database;

// Makes the shop refuse a kind of write, as a full disk or a broken file would: `when` is
// "BEFORE INSERT ON tblStatus" and the like. `name` names the refusal for dropRefusal(). Written
// in the terms of the shop's engine.
void refuseWrites(Database& db, const QString& name, const QString& when);
void dropRefusal(Database& db, const QString& name, const QString& when);
