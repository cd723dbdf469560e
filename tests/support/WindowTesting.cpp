/*
 * Helps window tests intercept program ends, clear leftover windows, click table rows and convert
 * twips to pixels.
 */
#include "tests/support/WindowTesting.h"

#include "shell/AppExit.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QWidget>

EndRecorder::EndRecorder() {
    // Every program end only increments count; the destructor removes the handler.
    AppExit::install([this](int) { ++count; });
}

EndRecorder::~EndRecorder() {
    AppExit::install({});
}

void deleteAllWindows() {
    // Deleting one window can take others with it (a tooltip goes with its widget).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // Runs the events the deletions posted before the next test starts.
    QApplication::processEvents();
}

void pickRow(QTableView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

int twipsX(const QWidget* widget, int twips) {
    // 1440 twips per inch: 1440 twips at 96 DPI give 96 pixels.
    return qRound(twips * widget->logicalDpiX() / 1440.0);
}

int twipsY(const QWidget* widget, int twips) {
    return qRound(twips * widget->logicalDpiY() / 1440.0);
}
