#pragma once

#include <QString>

// Who is logged in at this till: handed to every window that acts for the cashier.
struct Session {
    QString userName;
    bool isAdministrator = false;
    // The till's name ([Till] Name in Quillmere.ini, else the machine's host name) and the shift
    // opened there at login; 0 outside a shift (tools, imports).
    QString till = {};
    qint64 shiftNo = 0;

    bool operator==(const Session&) const = default;
};
