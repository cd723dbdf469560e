#pragma once

#include "shell/DrawerCounting.h"
#include "store/Session.h"
#include "store/Shifts.h"
#include "store/ShopSettings.h"

#include <QDialog>
#include <vector>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;

// Counting the drawer at the end of a shift: expected, counted and the difference as the cashier
// types, a note when they differ, and the close stored once.
class frmCloseShift : public QDialog {
    Q_OBJECT
public:
    // The window for `shift`, or nullptr after telling `parent` why its figures could not be read.
    static frmCloseShift* make(QWidget* parent, Database& db, const Session& by,
                               const ShopSettings& settings, const ShiftRecord& shift);

signals:
    // Stored (or found closed already); the window closes next.
    void shiftClosed(const ShiftRecord& closed);

private slots:
    void showFigures();
    void cmdClose_Click();

private:
    frmCloseShift(Database& db, Session by, ShopSettings settings, ShiftRecord shift,
                  double expected);
    QLineEdit* addCountField(const QString& objectName);
    void finish(const ShiftRecord& closed, bool offerPrint);

    Database& db_;
    const Session by_;
    const ShopSettings settings_;
    const ShiftRecord shift_;
    DrawerCounting counting_;
    std::vector<QLineEdit*> countFields_;
    QLabel* lblExpected;
    QLabel* lblCounted;
    QLabel* lblDifference;
    QLabel* lblNoteNeeded;
    QLineEdit* txtNote;
    QPushButton* cmdClose;
    QPushButton* cmdCancel;
    bool closing_ = false;
};
