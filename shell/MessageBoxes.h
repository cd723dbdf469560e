#pragma once

#include <QString>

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
    virtual Answer show(QWidget* parent, const QString& title, Icon icon, const QString& text,
                        Buttons buttons) = 0;
};

// Shows a box titled "Quillmere 1.0" and returns the button pressed.
Answer show(QWidget* parent, Icon icon, const QString& text, Buttons buttons = Buttons::Ok);

// Installs a backend (tests); nullptr goes back to real boxes. Not owned.
void install(Backend* backend);

// The three-line start-up and recovery texts: "System Error!", the code line, the support line.
QString systemErrorText(const QString& code);
// The one-line texts of the other windows, e.g. code "ZRQKelno1#0003".
QString supportErrorText(const QString& code);

} // namespace MessageBoxes
