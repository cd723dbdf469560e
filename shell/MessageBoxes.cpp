/*
 * Routes every message box through one entry point that picks a safe Enter button and hands the
 * box either to a test backend or to real Qt boxes. show keeps the requested default only if the
 * button set offers it, else uses safeDefault, and then lets the installed Backend, or the
 * built-in RealBoxes, display it. Real boxes show plain text with web addresses glued by word
 * joiners, and Ctrl+C copies the text without the joiners. showFailure turns an exception into a
 * critical box and rewords lost-connection store errors. The error-text helpers build coded texts
 * around a four-digit number.
 */
#include "shell/MessageBoxes.h"

#include "store/StoreError.h"

#include "shell/Maker.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>

namespace MessageBoxes {
namespace {

// U+2060 has no width and forbids a line break between its neighbours.
constexpr QChar kWordJoiner(0x2060);

// NoButton is reached only for a value outside the four enumerators.
QMessageBox::StandardButton standardButton(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

// Tells whether the box will carry that button; YesNoCancel carries every answer except Ok. show
// uses it to drop a default the box would not have.
bool offers(Buttons buttons, Answer answer) {
    switch (buttons) {
    case Buttons::Ok:
        return answer == Answer::Ok;
    case Buttons::YesNo:
        return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
        return answer != Answer::Ok;
    }
    return false;
}

// Shows the text with its addresses joined. Ctrl+C copies the text as written, joiners left
// out, so a copied address works where it is pasted.
class Box : public QMessageBox {
public:
    // text_ keeps the text as written for copying, while the box shows the joined version.
    // PlainText makes any angle brackets in the text show literally.
    Box(QWidget* parent, QString text) : QMessageBox(parent), text_(std::move(text)) {
        setTextFormat(Qt::PlainText);
        setText(withUnbreakableAddresses(text_));
    }

protected:
    // Copy is handled here and not passed on, so the clipboard gets text_ with no joiners in it.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text_);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    QString text_;
};

class RealBoxes : public Backend {
public:
    // Runs a modal Box and maps its icon and buttons from the program's own enums.
    Answer show(QWidget* parent, const QString& title, Icon icon, const QString& text,
                Buttons buttons, Answer defaultButton) override {
        Box box(parent, text);
        box.setWindowTitle(title);
        switch (icon) {
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // defaultButton is already one of the box's buttons, because show checked it with offers.
        box.setDefaultButton(standardButton(defaultButton));
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        // Ok, and any other result exec may give, counts as Ok.
        default:
            return Answer::Ok;
        }
    }
};

// The fallback backend; installed stays null until install is called, and install(nullptr) falls
// back to realBoxes.
RealBoxes realBoxes;
Backend* installed = nullptr;

} // namespace

Answer safeDefault(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Ok;
}

Answer show(QWidget* parent, Icon icon, const QString& text, Buttons buttons,
            std::optional<Answer> defaultButton) {
    // Example: YesNo with a requested Cancel is not offered, so Enter presses No; YesNoCancel with
    // a requested Yes keeps Yes.
    const Answer enter =
        defaultButton && offers(buttons, *defaultButton) ? *defaultButton : safeDefault(buttons);
    // The backend is chosen on each call, so install takes effect from the next box on.
    Backend& backend = installed ? *installed : realBoxes;
    return backend.show(parent, QString::fromLatin1(kTitle), icon, text, buttons, enter);
}

void showFailure(QWidget* parent, const QString& what, const std::exception& error) {
    QString reason = QString::fromUtf8(error.what());
    // Anything that is not a StoreError counts as cause Other and shows what() unchanged.
    const auto* storeError = dynamic_cast<const StoreError*>(&error);
    const StoreError::Cause cause = storeError ? storeError->cause() : StoreError::Cause::Other;
    // Only a lost connection or an unreachable server gets the longer wording; the original reason
    // follows in parentheses.
    if (cause == StoreError::Cause::ConnectionLost || cause == StoreError::Cause::ServerUnreachable)
        reason = QStringLiteral("The shop's database server cannot be reached just now. Check that "
                                "it is running and that this PC is on its network; the till "
                                "connects again by itself.\n(%1)")
                     .arg(reason);
    showFailure(parent, what, reason);
}

void showFailure(QWidget* parent, const QString& what, const QString& reason) {
    // With the default Ok button, Enter simply dismisses the failure box.
    show(parent, Icon::Critical, what + QLatin1Char('\n') + reason);
}

void install(Backend* backend) {
    installed = backend;
}

namespace {
// Pads with zeros to four digits, so 5 becomes "0005"; a longer number is not cut.
QString fourDigits(int number) {
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}
} // namespace

// The enum's number fills the last field: StartUpFailed (2) gives "#0002".
QString systemErrorText(SystemError error) {
    return QStringLiteral("System Error!\n(Error Code = QTP0005100#%1)\n"
                          "Contact Brackwell Lab Support Center for more information.")
        .arg(fourDigits(static_cast<int>(error)));
}

QString supportErrorText(SupportError error) {
    return QStringLiteral("System Error! Error Code = ZRQKelno1#%1. Visit '%2' for more "
                          "information.")
        .arg(fourDigits(static_cast<int>(error)), QString::fromLatin1(kSupportAddress));
}

QString withUnbreakableAddresses(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"(\b[a-z][a-z0-9+.-]*://[^\s'"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype done = 0;
    // done marks the end of the previous match; the text between that point and this match is
    // appended as is.
    for (const QRegularExpressionMatch& match : address.globalMatch(text)) {
        result += QStringView(text).mid(done, match.capturedStart() - done);
        const QStringView found = match.capturedView();
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (i > 0 && !found[i].isLowSurrogate())
                result += kWordJoiner;
            result += found[i];
        }
        done = match.capturedEnd();
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    result += QStringView(text).mid(done);
    return result;
}

} // namespace MessageBoxes
