/*
 * Drives the computers and packages windows through child widgets found by object name, sending
 * clicks and keystrokes with QTest as a user would, and puts the records those windows read
 * straight into the store. The list helpers fetch every batch a model offers before reading rows,
 * so a lazily loaded list is compared in full, and choose relies on entries to find its row. The
 * data helpers call the usages and counters stores or plain SQL directly, without going through
 * any window.
 */
#include "tests/support/CatalogFixtures.h"

#include "admin/CatalogListModel.h"
#include "store/Counters.h"
#include "store/Statement.h"
#include "store/Usages.h"
#include "tests/support/WindowTest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace catalogfixtures {

void click(QWidget* window, const char* button) {
    QTest::mouseClick(WindowTest::child<QPushButton>(window, button), Qt::LeftButton);
}

// Selecting everything first makes the typed text replace the old text instead of joining it; for
// empty text a Delete key clears the selection, because typing nothing would leave the old text in
// place.
void type(QWidget* window, const char* field, const QString& text) {
    auto* edit = WindowTest::child<QLineEdit>(window, field);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

QString text(QWidget* window, const char* field) {
    // A picker's text, else a field's.
    if (auto* combo = window->findChild<QComboBox*>(QLatin1String(field)))
        return combo->currentText();
    return WindowTest::child<QLineEdit>(window, field)->text();
}

bool enabled(QWidget* window, const char* control) {
    return WindowTest::child<QWidget>(window, control)->isEnabled();
}

QString focused() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

QStringList entries(QWidget* window, const char* list) {
    QAbstractItemModel* model = WindowTest::child<QListView>(window, list)->model();
    // The invisible root ({}) is asked until it has nothing more to fetch, so a model that loads
    // in pages holds every row before rowCount is read.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->index(row, 0).data().toString());
    return result;
}

QStringList allNames(CatalogListModel& model) {
    while (model.canFetchMore())
        model.fetchMore();
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.nameAt(row));
    return result;
}

bool choose(QWidget* window, const char* list, const QString& entry) {
    auto* view = WindowTest::child<QListView>(window, list);
    // The row number comes from the fully fetched entries, so an entry that was not loaded yet
    // when choose was called is still found.
    const int row = entries(window, list).indexOf(entry);
    if (row < 0)
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling first puts the row on screen, so visualRect gives a point inside the viewport for
    // the click to land on.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
}

void pick(QWidget* window, const char* picker, const QString& word) {
    auto* combo = WindowTest::child<QComboBox>(window, picker);
    // findText gives -1 for a word the picker lacks, and index -1 leaves the picker with no
    // current item.
    combo->setCurrentIndex(combo->findText(word));
}

void startUsage(Database& db, qint64 id, const QString& computerNo, const QString& package) {
    usages::insert(
        db, {id, QStringLiteral("CASH"), computerNo, package, QStringLiteral("10:00:00 AM")});
}

qint64 packageCounter(Database& db) {
    // value() throws std::bad_optional_access when counters::load finds no record.
    return counters::load(db).value().Package;
}

void setPackageCounter(Database& db, qint64 value) {
    counters::setPackage(db, value);
}

void dropCounterRecord(Database& db) {
    // Deletes every row of tblClac, with no condition.
    Statement(db, "DELETE FROM tblClac").run();
}

} // namespace catalogfixtures
