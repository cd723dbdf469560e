/*
 * Account management for the logged-in administrator. One group edits the administrator's own
 * name, password and email. A list of other accounts lets the chosen one's name, password and
 * rights be edited, and a form adds new accounts. selectedUser_ ties the list, the edit group and
 * the rights boxes together; LoadList, showRights, dropSelection and the list handler all read or
 * reset it. Each store call runs through attempt, which turns a StoreError into a message box and
 * nullopt, so a handler acts only on an accounts::Result and does nothing further after a failure.
 */
#include "admin/frmUsers.h"
#include "ui_frmUsers.h"

#include "shell/MessageBoxes.h"

#include "shell/WindowKeys.h"
#include "store/StoreError.h"
#include "store/Users.h"
#include <QCheckBox>
#include <QLayout>

using accounts::Result;
using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

frmUsers::frmUsers(Database& db, const Session& session)
    : QWidget(nullptr), ui(new Ui::frmUsers), db_(db), ownName_(session.userName),
      session_(session) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Each box is stored as soon as it is ticked or cleared.
    for (const auto& [right, caption] : userrights::captions()) {
        auto* box = new QCheckBox(caption, ui->grpRights);
        box->setObjectName(QStringLiteral("chkRight") + userrights::name(right));
        box->setEnabled(false);
        ui->grpRights->layout()->addWidget(box);
        connect(box, &QCheckBox::clicked, this,
                [this, right = right](bool checked) { storeRight(right, checked); });
        rightBoxes_[right] = box;
    }
    // A click or a move with the keys selects and so chooses a cashier; the list's own pick of a
    // current entry when it gets the focus selects nothing and chooses no one.
    connect(ui->lisUsers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // loading_ is set while LoadList refills the list, so its own setCurrentRow is not
                // taken as a choice. A selection change that leaves nothing selected chooses no
                // one either.
                if (loading_ || selected.indexes().isEmpty())
                    return;
                lisUsers_Click(ui->lisUsers->item(selected.indexes().first().row()));
            });
    // A click on the cashier already chosen fills the name again.
    connect(ui->lisUsers, &QListWidget::itemClicked, this, &frmUsers::lisUsers_Click);
    connect(ui->cmdAddUser, &QPushButton::clicked, this, &frmUsers::cmdAddUser_Click);
    connect(ui->cmdUsername, &QPushButton::clicked, this, &frmUsers::cmdUsername_Click);
    connect(ui->cmdPassword, &QPushButton::clicked, this, &frmUsers::cmdPassword_Click);
    connect(ui->cmdUpdate, &QPushButton::clicked, this, &frmUsers::cmdUpdate_Click);
    connect(ui->cmdEUsername, &QPushButton::clicked, this, &frmUsers::cmdEUsername_Click);
    connect(ui->cmdEPassword, &QPushButton::clicked, this, &frmUsers::cmdEPassword_Click);
    connect(ui->cmdDeleteUser, &QPushButton::clicked, this, &frmUsers::cmdDeleteUser_Click);
    // Enter presses the button beside the field; Delete User is never pressed by it.
    WindowKeys::install(this)
        .enter(ui->cmdUsername, {ui->txtUsername})
        .enter(ui->cmdPassword, {ui->txtOldPassword, ui->txtNewPassword})
        .enter(ui->cmdUpdate, {ui->txtEmail})
        .enter(ui->cmdEUsername, {ui->txtEUsername})
        .enter(ui->cmdEPassword, {ui->txtEOldPassword, ui->txtENewPassword})
        .enter(ui->cmdAddUser, {ui->txtAUsername, ui->txtAPassword});

    ui->txtUsername->setText(ownName_);
    try {
        // The list is loaded only when the logged-in name is found; otherwise it stays empty and
        // no cashier can be chosen.
        if (const std::optional<UserRecord> own = users::find(db_, ownName_)) {
            ui->txtEmail->setText(own->Email);
            LoadList();
        }
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(this, QStringLiteral("The user accounts could not be read."),
                                  error);
    }
}

frmUsers::~frmUsers() = default;

// Keeps the chosen cashier chosen while that name is still listed.
void frmUsers::LoadList() {
    // The names are read before the widget is touched, so a StoreError here leaves the old list on
    // screen.
    const QStringList names = accounts::LoadList(db_);
    loading_ = true;
    ui->lisUsers->clear();
    ui->lisUsers->addItems(names);
    // For example, with selectedUser_ "ann" and names {"bob", "ann"}, row is 1 and ann stays
    // current. If ann was renamed or deleted, indexOf gives -1 and the choice is cleared below.
    const int row = selectedUser_.isEmpty() ? -1 : int(names.indexOf(selectedUser_));
    if (row >= 0)
        ui->lisUsers->setCurrentRow(row);
    loading_ = false;
    if (row < 0)
        selectedUser_.clear();
    const bool selected = row >= 0;
    ui->cmdEUsername->setEnabled(selected);
    ui->cmdEPassword->setEnabled(selected);
    ui->cmdDeleteUser->setEnabled(selected);
    // showRights reads the store and can throw, so callers wrap LoadList in attempt or the
    // constructor's try.
    showRights();
}

void frmUsers::showRights() {
    std::map<UserRight, bool> rights;
    // With no cashier the map stays empty, so every box comes out unchecked; a right absent from
    // the stored map also shows as not allowed.
    if (!selectedUser_.isEmpty())
        rights = userrights::of(db_, selectedUser_);
    for (const auto& [right, box] : rightBoxes_) {
        box->setChecked(rights.count(right) && rights.at(right));
        box->setEnabled(!selectedUser_.isEmpty());
    }
}

void frmUsers::storeRight(UserRight right, bool allowed) {
    // The write targets the cashier chosen when the box was clicked.
    const QString user = selectedUser_;
    bool gone = false;
    attempt([&] {
        // Any result other than Done drops the selection and rereads the list. If the write
        // throws, gone stays false and the boxes are reread from the store instead.
        gone = userrights::set(db_, session_, user, right, allowed) != userrights::SetResult::Done;
        return Result::Done;
    });
    if (gone) {
        dropSelection();
        return;
    }
    // What is shown is what is stored, also after a failed write.
    attempt([this] {
        showRights();
        return Result::Done;
    });
}

std::optional<Result> frmUsers::attempt(const std::function<Result()>& operation) {
    try {
        // Only StoreError is caught; any other exception passes on to the caller.
        return operation();
    } catch (const StoreError& error) {
        MessageBoxes::showFailure(
            this, QStringLiteral("The change could not be stored; nothing was changed."), error);
        return std::nullopt;
    }
}

void frmUsers::refuse(const QString& text, QLineEdit* field) {
    MessageBoxes::show(this, Icon::Exclamation, text);
    field->setFocus();
}

QString frmUsers::taken(const QString& name) const {
    return QStringLiteral("Username : ") + name +
           QStringLiteral(" already in database. Please enter another Username.");
}

void frmUsers::dropSelection() {
    // Clearing the name first makes LoadList keep no row. The buttons are disabled again
    // afterwards because that call may have thrown before it disabled them.
    selectedUser_.clear();
    attempt([this] {
        LoadList();
        return Result::Done;
    });
    ui->txtEUsername->clear();
    ui->txtEOldPassword->clear();
    ui->txtENewPassword->clear();
    ui->cmdEUsername->setEnabled(false);
    ui->cmdEPassword->setEnabled(false);
    ui->cmdDeleteUser->setEnabled(false);
}

void frmUsers::lisUsers_Click(QListWidgetItem* item) {
    if (!item)
        return;
    // The name is stored and editing enabled before the rights are read, so a failed read still
    // leaves the cashier chosen.
    selectedUser_ = item->text();
    ui->txtEUsername->setText(selectedUser_);
    ui->cmdEUsername->setEnabled(true);
    ui->cmdEPassword->setEnabled(true);
    ui->cmdDeleteUser->setEnabled(true);
    attempt([this] {
        showRights();
        return Result::Done;
    });
}

void frmUsers::cmdAddUser_Click() {
    const QString name = ui->txtAUsername->text();
    const QString password = ui->txtAPassword->text();
    const std::optional<Result> result =
        attempt([&] { return accounts::addUser(db_, name, password); });
    // A nullopt from a store failure matches none of these branches, so the fields keep their text
    // for another try.
    if (result == Result::EmptyFields) {
        refuse(QStringLiteral("Invalid Username or Password! Please fill fields correctly."),
               ui->txtAUsername);
    } else if (result == Result::NameTaken) {
        refuse(taken(name), ui->txtAUsername);
    } else if (result == Result::Done) {
        attempt([this] {
            LoadList();
            return Result::Done;
        });
        ui->txtAUsername->clear();
        ui->txtAPassword->clear();
    }
}

void frmUsers::cmdUsername_Click() {
    const QString newName = ui->txtUsername->text();
    const std::optional<Result> result =
        attempt([&] { return accounts::renameAccount(db_, ownName_, newName); });
    if (result == Result::EmptyName) {
        refuse(QStringLiteral("Invalid username! Please enter a valid username."), ui->txtUsername);
    } else if (result == Result::NameTaken) {
        refuse(taken(newName), ui->txtUsername);
    } else if (result == Result::Done) {
        // ownName_ changes only on Done, so later own-account changes in this window use the new
        // name.
        ownName_ = newName;
        emit loggedInUserRenamed(newName);
        MessageBoxes::show(this, Icon::Information,
                           QStringLiteral("Username sucessfully updated!"));
    }
}

void frmUsers::cmdPassword_Click() {
    // Both password fields are read inside the lambda, when the call runs.
    const std::optional<Result> result = attempt([this] {
        return accounts::changePassword(db_, ownName_, ui->txtOldPassword->text(),
                                        ui->txtNewPassword->text());
    });
    if (result == Result::WrongOldPassword) {
        refuse(
            QStringLiteral("Old password does not match! Please check the password and try again."),
            ui->txtOldPassword);
    } else if (result == Result::EmptyNewPassword) {
        refuse(QStringLiteral("Invalid Password! Please enter a valid password."),
               ui->txtNewPassword);
    } else if (result == Result::Done) {
        ui->txtOldPassword->clear();
        ui->txtNewPassword->clear();
        MessageBoxes::show(this, Icon::Information,
                           QStringLiteral("Password sucessfully updated!"));
    }
}

void frmUsers::cmdUpdate_Click() {
    QString email = ui->txtEmail->text();
    const std::optional<Result> result =
        attempt([&] { return accounts::updateEmail(db_, ownName_, email); });
    // The field is set from the local copy after the call, whatever the result; only Done gets a
    // confirmation.
    ui->txtEmail->setText(email);
    if (result == Result::Done)
        MessageBoxes::show(this, Icon::Information, QStringLiteral("Email sucessfully updated!"));
}

void frmUsers::cmdEUsername_Click() {
    const QString newName = ui->txtEUsername->text();
    const std::optional<Result> result =
        attempt([&] { return accounts::renameAccount(db_, selectedUser_, newName); });
    if (result == Result::EmptyName) {
        refuse(QStringLiteral("Invalid username! Please enter a valid username."),
               ui->txtEUsername);
    } else if (result == Result::NameTaken) {
        refuse(taken(newName), ui->txtEUsername);
    } else if (result == Result::Done) {
        // The old name is no longer listed, so the selection is dropped and the edit fields
        // emptied.
        dropSelection();
        MessageBoxes::show(this, Icon::Information,
                           QStringLiteral("Username sucessfully updated!"));
    }
}

void frmUsers::cmdEPassword_Click() {
    const std::optional<Result> result = attempt([this] {
        return accounts::changePassword(db_, selectedUser_, ui->txtEOldPassword->text(),
                                        ui->txtENewPassword->text());
    });
    if (result == Result::WrongOldPassword) {
        refuse(
            QStringLiteral("Old password does not match! Please check the password and try again."),
            ui->txtEOldPassword);
    } else if (result == Result::EmptyNewPassword) {
        refuse(QStringLiteral("Invalid Password! Please enter a valid password."),
               ui->txtENewPassword);
    } else if (result == Result::Done) {
        // Dropping the selection also empties both password fields of the edit group.
        dropSelection();
        MessageBoxes::show(this, Icon::Information,
                           QStringLiteral("Password sucessfully updated!"));
    }
}

void frmUsers::cmdDeleteUser_Click() {
    // No is the default answer, so confirming needs an explicit Yes.
    if (MessageBoxes::show(this, Icon::Question,
                           QStringLiteral("Are you sure you want to delete the selected user?"),
                           Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    // Only a store failure keeps the selection; any returned Result drops it.
    if (!attempt([this] { return accounts::deleteUser(db_, selectedUser_); }))
        return;
    dropSelection();
}
