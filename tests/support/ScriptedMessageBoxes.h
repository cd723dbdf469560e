#pragma once

#include "shell/MessageBoxes.h"

#include <QList>
#include <QString>

// Records every message box and answers from a script (Ok, or Yes when none is scripted).
class ScriptedMessageBoxes : public MessageBoxes::Backend {
public:
    struct Shown {
        QString title;
        MessageBoxes::Icon icon;
        QString text;
        MessageBoxes::Buttons buttons;
        QString focusedAtShow;
    };

    ScriptedMessageBoxes() { MessageBoxes::install(this); }
    ~ScriptedMessageBoxes() override { MessageBoxes::install(nullptr); }

    void answerNext(MessageBoxes::Answer answer) { script_.append(answer); }

    MessageBoxes::Answer show(QWidget*, const QString& title, MessageBoxes::Icon icon,
                              const QString& text, MessageBoxes::Buttons buttons) override;

    QList<Shown> shown;

    const Shown& last() const { return shown.last(); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

private:
    QList<MessageBoxes::Answer> script_;
};
