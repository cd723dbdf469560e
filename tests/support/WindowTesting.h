#pragma once

#include "tests/support/TestEnvironment.h"

class QTableView;
class QWidget;

// Records program ends instead of ending the test process.
class EndRecorder {
public:
    EndRecorder();
    ~EndRecorder();
    int count = 0;
};

// Closes and deletes every top-level window a test left behind.
void deleteAllWindows();

// Clicks a row of a list the way the cashier picks it.
void pickRow(QTableView* view, int row);

// The twips of a window's design in pixels at the window's logical DPI.
int twipsX(const QWidget* widget, int twips);
int twipsY(const QWidget* widget, int twips);
