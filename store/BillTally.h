#pragma once

class Database;

// Running counts of the bills, in all and per cashier, customer, computer and package, kept by
// the database itself on every insert, change and delete of a bill. Counting a listing of a
// million bills is then one lookup instead of a walk over an index.
namespace billtally {

// The table, its triggers, and the index on BillNo alone that keeps walks over bill numbers
// narrow. For a file without bills; an older file also needs fill().
void create(Database& db);
// Counts the bills already stored into the table.
void fill(Database& db);

} // namespace billtally
