#pragma once

#include <QString>

// Who is logged in at this till: handed to every window that acts for the cashier.
struct Session {
    QString userName;
    bool isAdministrator = false;

    bool operator==(const Session&) const = default;
};
