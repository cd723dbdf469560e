#pragma once

#include "shell/MessageBoxes.h"

#include <QList>
#include <QString>
#include <optional>

// Records every message box and answers from a script (Ok, or Yes when none is scripted).
class ScriptedMessageBoxes : public MessageBoxes::Backend {
public:
    struct Shown {
        QString title;
        MessageBoxes::Icon icon;
        QString text;
        MessageBoxes::Buttons buttons;
        // The button Enter would press.
        MessageBoxes::Answer defaultButton;
        QString focusedAtShow;
    };

    ScriptedMessageBoxes() { MessageBoxes::install(this); }
    ~ScriptedMessageBoxes() override { MessageBoxes::install(nullptr); }

    // A scripted answer: a button, or Enter, which presses the box's default button.
    using Reply = std::optional<MessageBoxes::Answer>;
    static constexpr Reply Enter = std::nullopt;

    void answerNext(Reply reply) { script_.append(reply); }

    MessageBoxes::Answer show(QWidget*, const QString& title, MessageBoxes::Icon icon,
                              const QString& text, MessageBoxes::Buttons buttons,
                              MessageBoxes::Answer defaultButton) override;

    QList<Shown> shown;

    const Shown& last() const { return shown.last(); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

private:
    QList<Reply> script_;
};
