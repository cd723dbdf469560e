/*
 * Shows a frameless splash centred on the screen and writes settings entries with the program's
 * name, version and folder in the user's settings store. After three one-second timer ticks it
 * builds the main desk window, gives it its PC control, shows it, asks for a login and closes
 * itself. The splash keeps the database reference, settings and folder only to hand them on to the
 * desk.
 */
#include "shell/frmSplash.h"
#include "ui_frmSplash.h"

#include "shell/PcControlFactory.h"
#include "shell/frmQuillmere.h"
#include "store/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

frmSplash::frmSplash(Database& db, const ShopSettings& settings, QString programDir)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), ui(new Ui::frmSplash), db_(db),
      settings_(settings), programDir_(std::move(programDir)), Timer1(new QTimer(this)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The third tick of a one-second interval opens the desk about three seconds after start.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    adjustSize();
    // Centres the splash on the primary screen's available area. Without a primary screen it stays
    // where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    writeSettingsEntries();
    Timer1->start();
}

frmSplash::~frmSplash() = default;

void frmSplash::writeSettingsEntries() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    QSettings quillmere(QSettings::UserScope, QStringLiteral("Quillmere"));
    quillmere.beginGroup(QStringLiteral("V100"));
    quillmere.setValue(QStringLiteral("Name"), QStringLiteral("Quillmere 1.0"));
    quillmere.setValue(QStringLiteral("Code"), QStringLiteral("QTP0005100"));
    quillmere.setValue(QStringLiteral("Version"), QStringLiteral("1.0.0"));
    quillmere.setValue(QStringLiteral("Path"), folder);
    QSettings maker(QSettings::UserScope, QStringLiteral("Brackwell Lab"));
    maker.beginGroup(QStringLiteral("Apps"));
    maker.setValue(QStringLiteral("QTP0006100"), folder);
}

void frmSplash::Timer1_Timer() {
    ++SplashTicks;
    // Only the third tick acts, and it stops the timer, so the desk is built once.
    if (SplashTicks != 3)
        return;
    Timer1->stop();
    // The desk is given its PC control before it is shown, and asked for a login after it is
    // shown.
    auto* mainWindow = new frmQuillmere(db_, settings_, programDir_);
    mainWindow->setPcControl(
        pccontrol::make(AppConfig::load(programDir_), programDir_, mainWindow));
    mainWindow->show();
    mainWindow->askForLogin();
    // The splash deletes itself on close; the desk it made has no parent and lives on.
    close();
}
