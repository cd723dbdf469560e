#pragma once

#include <QDateTime>
#include <QWidget>
#include <memory>

namespace Ui {
class frmAddCustomer;
}
class Database;

// Starts a usage: a customer on a free computer under a package, from a start time.
class frmAddCustomer : public QWidget {
    Q_OBJECT
public:
    // Proposes `now` as the usage's start time.
    frmAddCustomer(Database& db, const QDateTime& now);
    ~frmAddCustomer() override;

signals:
    void usageStarted(qint64 id);

private slots:
    void cmdAdd_Click();
    void cmdCancel_Click();

private:
    void loadLists();

    std::unique_ptr<Ui::frmAddCustomer> ui;
    Database& db_;
};
