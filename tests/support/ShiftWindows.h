#pragma once

#include <QString>

class QWidget;
class ScriptedMessageBoxes;

// Answering the shift windows a login or a logout brings up, as a cashier does.
namespace shiftwindows {

// Types a name and a password into the login window over what was there and presses Login.
void typeLogin(QWidget* login, const QString& name, const QString& password);

// Types `openingFloat` into the visible Open Shift window and presses Enter. False when no such
// window is up.
bool answerOpenShift(const QString& openingFloat = QStringLiteral("0"));

// Types `counted` and `note` into the visible Close Shift window, presses Close Shift and answers
// the Z report's print question with No through `boxes`. False when no such window is up.
bool answerCloseShift(ScriptedMessageBoxes& boxes, const QString& counted,
                      const QString& note = {});

// The expected cash the visible Close Shift window shows, without the currency unit.
QString expectedShown();

} // namespace shiftwindows
