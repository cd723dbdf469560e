/*
 * Declares a QWidget form tied to a Database and a folder path. It has Next and Cancel slots, a
 * const field check, a step that aligns fields across groups, its own close handling, and a
 * finished_ flag that starts false.
 */
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmFirst;
}
class Database;

class frmFirst : public QWidget {
    Q_OBJECT
public:
    // programDir is the shop's folder, handed on to the desk.
    frmFirst(Database& db, QString programDir);
    ~frmFirst() override;

private slots:
    void cmdNext_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ValidateFields() const;
    void alignFieldsAcrossGroups();

    std::unique_ptr<Ui::frmFirst> ui;
    Database& db_;
    const QString programDir_;
    bool finished_ = false;
};
