#pragma once

#include <QString>
#include <optional>

class QWidget;

// Every message box of the program goes through here, so tests can answer them.
namespace MessageBoxes {

enum class Icon { Exclamation, Question, Information, Critical };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

inline constexpr const char* kTitle = "Quillmere 1.0";

class Backend {
public:
    virtual ~Backend() = default;
    // defaultButton is the one Enter presses; it is always one of `buttons`.
    virtual Answer show(QWidget* parent, const QString& title, Icon icon, const QString& text,
                        Buttons buttons, Answer defaultButton) = 0;
};

// The answer that changes nothing: OK, or for a question No, or Cancel where it is offered.
Answer safeDefault(Buttons buttons);

// Shows a box titled "Quillmere 1.0" and returns the button pressed. Enter presses
// defaultButton when the box offers it, else the safe default: Enter alone never deletes,
// cancels a usage or ends the program.
Answer show(QWidget* parent, Icon icon, const QString& text, Buttons buttons = Buttons::Ok,
            std::optional<Answer> defaultButton = std::nullopt);

// Installs a backend (tests); nullptr goes back to real boxes. Not owned.
void install(Backend* backend);

// The three-line start-up and recovery texts: "System Error!", the code line, the support line.
QString systemErrorText(const QString& code);
// The one-line texts of the other windows, e.g. code "ZRQKelno1#0003".
QString supportErrorText(const QString& code);

// `text` as a box lays it out: each web address is glued together with word joiners (U+2060),
// so a line never breaks inside one. Removing the joiners gives `text` back.
QString withUnbreakableAddresses(const QString& text);

} // namespace MessageBoxes
