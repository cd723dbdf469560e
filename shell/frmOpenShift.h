#pragma once

#include "store/Session.h"

#include <QDialog>
#include <optional>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks a cashier who just logged in for the opening float and opens the till's shift with it.
// Escape goes back to the login window.
class frmOpenShift : public QDialog {
    Q_OBJECT
public:
    // `who` has logged in at who.till; carriedFloat is what the till's last close counted.
    frmOpenShift(Database& db, Session who, std::optional<double> carriedFloat,
                 const QString& currencyUnit);

signals:
    // The shift is open; the window closes next.
    void opened(const Session& session);

private slots:
    void cmdOpen_Click();

private:
    Database& db_;
    const Session who_;
    QLineEdit* txtOpeningFloat;
    QLabel* lblCarried;
    QPushButton* cmdOpen;
    QPushButton* cmdCancel;
};
