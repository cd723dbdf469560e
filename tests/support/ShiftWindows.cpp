/*
 * Drives the login, open-shift and close-shift windows with QTest keystrokes and clicks, finding
 * each widget by its object name.
 */
#include "tests/support/ShiftWindows.h"

#include "shell/frmCloseShift.h"
#include "shell/frmOpenShift.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shiftwindows {

void typeLogin(QWidget* login, const QString& name, const QString& password) {
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUsername"));
    auto* pass = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    auto* button = login->findChild<QPushButton*>(QStringLiteral("cmdLogin"));
    // QFAIL returns only from this helper, so the caller goes on unless it checks
    // QTest::currentTestFailed().
    if (!user || !pass || !button)
        QFAIL("the login window lacks its name, password or Login");
    // Clearing first keeps earlier text from being kept in front of the new text.
    user->clear();
    pass->clear();
    QTest::keyClicks(user, name);
    QTest::keyClicks(pass, password);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool answerOpenShift(const QString& openingFloat) {
    auto* window = visibleWindow<frmOpenShift>();
    auto* field =
        window ? window->findChild<QLineEdit*>(QStringLiteral("txtOpeningFloat")) : nullptr;
    // False when no open-shift window is visible or it lacks the field.
    if (!field)
        return false;
    field->clear();
    QTest::keyClicks(field, openingFloat);
    // Return is pressed in the field; no button is clicked.
    QTest::keyClick(field, Qt::Key_Return);
    // Lets queued events run before the caller checks the result.
    QCoreApplication::processEvents();
    return true;
}

bool answerCloseShift(ScriptedMessageBoxes& boxes, const QString& counted, const QString& note) {
    auto* window = visibleWindow<frmCloseShift>();
    auto* field = window ? window->findChild<QLineEdit*>(QStringLiteral("txtCounted")) : nullptr;
    auto* noteField = window ? window->findChild<QLineEdit*>(QStringLiteral("txtNote")) : nullptr;
    auto* close = window ? window->findChild<QPushButton*>(QStringLiteral("cmdClose")) : nullptr;
    if (!field || !noteField || !close)
        return false;
    field->clear();
    QTest::keyClicks(field, counted);
    noteField->clear();
    QTest::keyClicks(noteField, note);
    // No is queued before the click, so the first message box shown after the click gets it.
    boxes.answerNext(MessageBoxes::Answer::No);
    QTest::mouseClick(close, Qt::LeftButton);
    QCoreApplication::processEvents();
    return true;
}

QString expectedShown() {
    auto* window = visibleWindow<frmCloseShift>();
    auto* label = window ? window->findChild<QLabel*>(QStringLiteral("lblExpected")) : nullptr;
    // Takes the label's last space-separated word: "Expected 150" gives "150"; empty when the
    // window or label is absent.
    return label ? label->text().section(QLatin1Char(' '), -1) : QString();
}

} // namespace shiftwindows
