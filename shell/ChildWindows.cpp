#include "shell/ChildWindows.h"

// One function per window; each is filled in as its window is built.
namespace ChildWindows {

QWidget* addCustomer(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* checkout(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* packages(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* computers(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* report(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* users(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* settings(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* transactionLog(Database&, frmQuillmere&) {
    return nullptr;
}

QWidget* recovery(Database&, QWidget&) {
    return nullptr;
}

} // namespace ChildWindows
