#pragma once

#include <QString>
#include <QStringList>

class CatalogListModel;
class Database;
class QWidget;

// Driving the computers and packages windows by object name, and arranging their data.
namespace catalogfixtures {

void click(QWidget* window, const char* button);
// Replaces the field's text as a cashier would: select all, then type (empty text deletes).
void type(QWidget* window, const char* field, const QString& text);
QString text(QWidget* window, const char* field);
bool enabled(QWidget* window, const char* control);
// The object name of the widget holding the keyboard focus ("" when none).
QString focused();

// Every entry of a list view, in order, read to the end.
QStringList entries(QWidget* window, const char* list);
// Every name of a list model, in order, read to the end.
QStringList allNames(CatalogListModel& model);
// Clicks the entry with this text; false when the list has no such entry.
bool choose(QWidget* window, const char* list, const QString& entry);
// Picks a word of a status picker; an empty word leaves the picker empty.
void pick(QWidget* window, const char* picker, const QString& word);

// A running usage naming this computer and package.
void startUsage(Database& db, qint64 id, const QString& computerNo, const QString& package);
qint64 packageCounter(Database& db);
void setPackageCounter(Database& db, qint64 value);
void dropCounterRecord(Database& db);

} // namespace catalogfixtures
