#pragma once

#include <QString>
#include <exception>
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

// A critical box for an operation that failed (a read or write of the store, say): what could not
// be done, then on a line of its own the reason the failure gave.
void showFailure(QWidget* parent, const QString& what, const std::exception& error);
void showFailure(QWidget* parent, const QString& what, const QString& reason);

// Installs a backend (tests); nullptr goes back to real boxes. Not owned.
void install(Backend* backend);

// The system errors of start-up, usage start and password recovery, by the number the maker's
// support knows them by (QTP0005100#000N).
enum class SystemError {
    UsageCounterMissing = 1,
    StartUpFailed = 2,
    SettingsMissing = 3,
    RecoveryRefused = 4,
    RecoveryFailed = 5,
};
// The system errors of the other windows (ZRQKelno1#000N).
enum class SupportError {
    CounterMissing = 1,
    SettingsMissing = 3,
};

// The three-line texts: "System Error!", the code line, the support line.
QString systemErrorText(SystemError error);
// The one-line texts, with the support web address.
QString supportErrorText(SupportError error);

// `text` as a box lays it out: each web address is glued together with word joiners (U+2060),
// so a line never breaks inside one. Removing the joiners gives `text` back.
QString withUnbreakableAddresses(const QString& text);

} // namespace MessageBoxes
