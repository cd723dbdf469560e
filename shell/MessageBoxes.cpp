#include "shell/MessageBoxes.h"

#include "store/AppConfig.h"

#include <QMessageBox>

namespace MessageBoxes {
namespace {

class RealBoxes : public Backend {
public:
    Answer show(QWidget* parent, const QString& title, Icon icon, const QString& text,
                Buttons buttons) override {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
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
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
        }
    }
};

RealBoxes realBoxes;
Backend* installed = nullptr;

} // namespace

Answer show(QWidget* parent, Icon icon, const QString& text, Buttons buttons) {
    Backend& backend = installed ? *installed : realBoxes;
    return backend.show(parent, QString::fromLatin1(kTitle), icon, text, buttons);
}

void install(Backend* backend) {
    installed = backend;
}

QString systemErrorText(const QString& code) {
    return QStringLiteral("System Error!\n(Error Code = QTP0005100#%1)\n"
                          "Contact Brackwell Lab Support Center for more information.")
        .arg(code);
}

QString supportErrorText(const QString& code) {
    return QStringLiteral("System Error! Error Code = %1. Visit '%2' for more information.")
        .arg(code, QString::fromLatin1(kSupportAddress));
}

} // namespace MessageBoxes
