/*
 * Records each message box, with the object name of the widget focused when it appeared, and
 * answers with the next scripted reply.
 */
#include "tests/support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QWidget>

MessageBoxes::Answer ScriptedMessageBoxes::show(QWidget*, const QString& title,
                                                MessageBoxes::Icon icon, const QString& text,
                                                MessageBoxes::Buttons buttons,
                                                MessageBoxes::Answer defaultButton) {
    const QWidget* focused = QApplication::focusWidget();
    shown.append(
        {title, icon, text, buttons, defaultButton, focused ? focused->objectName() : QString()});
    // Replies are used in order; Enter (nullopt) gives the box's default button.
    if (!script_.isEmpty())
        return script_.takeFirst().value_or(defaultButton);
    // With no script left, an Ok-only box gets Ok and any other box gets Yes.
    return buttons == MessageBoxes::Buttons::Ok ? MessageBoxes::Answer::Ok
                                                : MessageBoxes::Answer::Yes;
}
