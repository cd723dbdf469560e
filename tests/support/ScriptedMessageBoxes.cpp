#include "tests/support/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QWidget>

MessageBoxes::Answer ScriptedMessageBoxes::show(QWidget*, const QString& title,
                                                MessageBoxes::Icon icon, const QString& text,
                                                MessageBoxes::Buttons buttons) {
    const QWidget* focused = QApplication::focusWidget();
    shown.append({title, icon, text, buttons, focused ? focused->objectName() : QString()});
    if (!script_.isEmpty())
        return script_.takeFirst();
    return buttons == MessageBoxes::Buttons::Ok ? MessageBoxes::Answer::Ok
                                                : MessageBoxes::Answer::Yes;
}
