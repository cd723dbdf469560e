/*
 * Qt Test suite for the shop Settings window and its validation rules, run against a real
 * database. Before each test, init stores a known shop record and opens a logged-in desk built
 * from it. open() then builds the Settings window through ChildWindows and disables the desk, as
 * the program does while Settings is up. Tests drive the window by object name: they type into
 * fields, click buttons or press keys, and scripted message boxes capture any message instead of
 * showing it. They then read back the stored record and the desk's running shop settings. Each
 * _data slot feeds its same-named test one row per case.
 */
#include "admin/AboutLinks.h"
#include "admin/SettingsForm.h"
#include "admin/UrlOpener.h"
#include "admin/frmAbout.h"
#include "admin/frmSettings.h"
#include "shell/ChildWindows.h"
#include "shell/Maker.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "store/ShopSettings.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using MessageBoxes::Buttons;
using MessageBoxes::Icon;
using settingsform::Check;

// Registers Check as a metatype so QTest::addColumn<Check> and QFETCH can carry it in data rows.
Q_DECLARE_METATYPE(Check)

namespace {
// The title suffix the desk shows after the shop name once a save has refreshed it; a freshly
// built desk lacks it, so its presence tells whether a refresh happened.
const QString kProEdition = QStringLiteral(" [ Brackwell Quillmere (Kelno1) - Pro Edition ]");
// Exact text of the critical message expected when the settings row is missing, both when Settings
// opens and when it saves.
const QString kMissing = QStringLiteral(
    "System Error! Error Code = ZRQKelno1#0003. Visit 'https://support.brackwell-lab.example' "
    "for more information.");

// Baseline record stored before every test; other tests copy it and change one field. RoundPrice 2
// selects opt2, PrintAddress 0 leaves chkAddress unchecked, and MarkAfterMinutes 30 is the limit
// that Escape must leave stored.
SettingsRecord storedShop() {
    SettingsRecord r;
    r.Shopname = QStringLiteral("Corner Cafe");
    r.TP = QStringLiteral("011 234");
    r.Address1 = QStringLiteral("1 High St");
    r.Address2 = QStringLiteral("Riverton");
    r.CurrencyUnit = QStringLiteral("Rs");
    r.RoundPrice = 2;
    r.Discount = QStringLiteral("5");
    r.Firsttime = QStringLiteral("0");
    r.BillFooter1 = QStringLiteral("Thank you!");
    r.BillFooter2 = QStringLiteral("Come again");
    r.PrintShopName = 1;
    r.PrintAddress = 0;
    r.PrintTP = 1;
    r.MarkAfterMinutes = 30;
    return r;
}

// Opens URLs into a list instead of the desktop.
struct RecordedUrls {
    // Every URL the code under test opens is appended here, so the object must outlive the clicks
    // it records.
    RecordedUrls() {
        UrlOpener::install([this](const QUrl& url) { urls.append(url); });
    }
    // Replaces the recording callback with an empty one so that no later open reaches this
    // object's list after it is destroyed.
    ~RecordedUrls() { UrlOpener::install({}); }
    QList<QUrl> urls;
};

// Closed windows that use deleteLater only vanish once deferred-delete events run, so this flushes
// them first; the QPointer is null only if the window was really deleted, and a refused save that
// keeps the window open gives false.
bool closedAndDeleted(QPointer<QWidget>& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}
} // namespace

// Each test function runs on a fresh desk from init, and each data row re-runs init, so a row
// never sees another row's saves.
class SettingsTest : public WindowTest {
    Q_OBJECT

    frmQuillmere* desk = nullptr;
    // The Settings window from the latest open(); once a save or cancel deletes it, tests only
    // reach it through a QPointer.
    QWidget* window = nullptr;

    // Looks up a line edit by object name in the Settings window, so every call sees the window's
    // current widgets.
    QLineEdit* field(const char* name) { return child<QLineEdit>(window, name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(window, name); }
    // Shows the tab holding the field before typing, so the key clicks reach a visible widget.
    // Clearing first makes the typed text replace the stored value, and an empty text leaves the
    // field empty.
    void type(const char* name, const QString& text) {
        child<QTabWidget>(window, "tabSettings")->setCurrentWidget(field(name)->parentWidget());
        field(name)->clear();
        QTest::keyClicks(field(name), text);
    }
    void click(const char* name) {
        QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
    }
    // Index of the single checked option among opt0 to opt3, -1 when none is checked and -2 when
    // more than one is. For example, the baseline RoundPrice 2 gives 2, and a stored 7 gives -1.
    int selectedPlaces() {
        int selected = -1;
        for (int i = 0; i <= 3; ++i) {
            if (child<QRadioButton>(window, QStringLiteral("opt%1").arg(i))->isChecked())
                selected = selected == -1 ? i : -2;
        }
        return selected;
    }
    QSpinBox* markLimit() { return child<QSpinBox>(window, "spnMarkAfterMinutes"); }
    // Object name of the widget with application focus, or an empty string when nothing has focus.
    QString focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Disables the desk as the program does while Settings is open. The window is then shown and
    // made active so that key presses and focus changes reach it.
    void open() {
        window = ChildWindows::settings(db(), *desk);
        QVERIFY(window);
        desk->setEnabled(false);
        window->show();
        QApplication::setActiveWindow(window);
    }
    // Fails the test if the record cannot be written.
    void store(const SettingsRecord& record) { QVERIFY(settings::save(db(), record)); }
    // Dereferences the loaded record, so it expects the settings row to exist.
    SettingsRecord stored() { return *settings::load(db()); }

private slots:
    // Resets the stored record to the baseline and builds a desk from it, logged in as Admin, so
    // the desk's shop settings start equal to that record.
    void init() {
        store(storedShop());
        desk = new frmQuillmere(db(), *shopsettings::from(stored()));
        desk->show();
        desk->showLoggedIn(Session{QStringLiteral("Admin"), true});
    }

    // The rules without a window.
    void validateData_data() {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("discountAfter");
        QTest::newRow("whole number") << "S"
                                      << "Rs"
                                      << "10"
                                      << "en_US" << Check::Valid << "10";
        QTest::newRow("empty discount is 0") << "S"
                                             << "Rs"
                                             << ""
                                             << "en_US" << Check::Valid << "0";
        QTest::newRow("half above twelve") << "S"
                                           << "Rs"
                                           << "12.5"
                                           << "en_US" << Check::Valid << "12.5";
        QTest::newRow("blanks around") << "S"
                                       << "Rs"
                                       << " 7 "
                                       << "en_US" << Check::Valid << " 7 ";
        QTest::newRow("upper limit") << "S"
                                     << "Rs"
                                     << "32767.4"
                                     << "en_US" << Check::Valid << "32767.4";
        QTest::newRow("rounds above the limit") << "S"
                                                << "Rs"
                                                << "32767.5"
                                                << "en_US" << Check::InvalidDiscount << "32767.5";
        QTest::newRow("lower limit") << "S"
                                     << "Rs"
                                     << "-32768"
                                     << "en_US" << Check::Valid << "-32768";
        QTest::newRow("below the limit") << "S"
                                         << "Rs"
                                         << "-32769"
                                         << "en_US" << Check::InvalidDiscount << "-32769";
        QTest::newRow("not a number") << "S"
                                      << "Rs"
                                      << "ten"
                                      << "en_US" << Check::InvalidDiscount << "ten";
        QTest::newRow("number then text") << "S"
                                          << "Rs"
                                          << "10%"
                                          << "en_US" << Check::InvalidDiscount << "10%";
        QTest::newRow("decimal comma where it is the locale's")
            << "S"
            << "Rs"
            << "12,5"
            << "de_DE" << Check::Valid << "12.5";
        QTest::newRow("decimal point in a comma locale stays as typed")
            << "S"
            << "Rs"
            << "12.50"
            << "de_DE" << Check::Valid << "12.50";
        QTest::newRow("group separator refused") << "S"
                                                 << "Rs"
                                                 << "1,000"
                                                 << "en_US" << Check::InvalidDiscount << "1,000";
        QTest::newRow("empty shop name first") << ""
                                               << ""
                                               << "ten"
                                               << "en_US" << Check::InvalidShopName << "ten";
        QTest::newRow("empty currency before the discount")
            << "S"
            << ""
            << "ten"
            << "en_US" << Check::InvalidCurrencyUnit << "ten";
        QTest::newRow("blank currency is a currency") << "S"
                                                      << " "
                                                      << "1"
                                                      << "en_US" << Check::Valid << "1";
    }
    // The other text fields are filled with non-empty values so default-filling cannot touch them.
    // Both the result and the discount text are compared afterwards because ValidateData may
    // rewrite the discount in place.
    void validateData() {
        QFETCH(QString, shopName);
        QFETCH(QString, currency);
        QFETCH(QString, discount);
        QFETCH(QString, localeName);
        QFETCH(Check, check);
        QFETCH(QString, discountAfter);
        SettingsForm form;
        form.shopName = shopName;
        form.currencyUnit = currency;
        form.discount = discount;
        form.tp = QStringLiteral("1");
        form.address1 = form.address2 = form.footer1 = form.footer2 = QStringLiteral("x");
        QCOMPARE(settingsform::ValidateData(form, QLocale(localeName)), check);
        QCOMPARE(form.discount, discountAfter);
    }

    // An empty shop name is refused before anything is filled: tp stays empty and the print flags
    // and their enabled flags stay true. With a name, the defaults are filled before currency is
    // refused. Each empty line becomes "(None)", the discount becomes "0", and the phone and
    // address print flags are switched off and disabled.
    void validateDataFillsDefaultsButNotForAnEmptyShopName() {
        SettingsForm empty;
        empty.printAddress = empty.printTP = true;
        SettingsForm refused = empty;
        QCOMPARE(settingsform::ValidateData(refused), Check::InvalidShopName);
        QCOMPARE(refused.tp, QString());
        QVERIFY(refused.printTP && refused.printTPEnabled && refused.printAddressEnabled);

        SettingsForm filled = empty;
        filled.shopName = QStringLiteral("S");
        QCOMPARE(settingsform::ValidateData(filled), Check::InvalidCurrencyUnit);
        for (const QString& text :
             {filled.tp, filled.address1, filled.address2, filled.footer1, filled.footer2})
            QCOMPARE(text, QStringLiteral("(None)"));
        QCOMPARE(filled.discount, QStringLiteral("0"));
        QVERIFY(!filled.printTP && !filled.printTPEnabled);
        QVERIFY(!filled.printAddress && !filled.printAddressEnabled);
    }

    // The window built from the baseline record: three named tabs and every field as stored. The
    // check boxes follow PrintShopName 1, PrintAddress 0 and PrintTP 1, RoundPrice 2 selects opt2,
    // and the spin box shows 30 with a minimum of 0.
    void opensWithTheStoredRecord() {
        open();
        QCOMPARE(window->objectName(), QStringLiteral("frmSettings"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Settings"));
        auto* tabs = child<QTabWidget>(window, "tabSettings");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Shop Details"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Format Bill"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Checkout Options"));
        QCOMPARE(field("txtShopName")->text(), QStringLiteral("Corner Cafe"));
        QCOMPARE(field("txtAddress1")->text(), QStringLiteral("1 High St"));
        QCOMPARE(field("txtAddress2")->text(), QStringLiteral("Riverton"));
        QCOMPARE(field("txtTP")->text(), QStringLiteral("011 234"));
        QCOMPARE(field("txtFooter1")->text(), QStringLiteral("Thank you!"));
        QCOMPARE(field("txtFooter2")->text(), QStringLiteral("Come again"));
        QCOMPARE(field("txtCurrencyUnit")->text(), QStringLiteral("Rs"));
        QCOMPARE(field("txtDiscount")->text(), QStringLiteral("5"));
        QVERIFY(box("chkShopName")->isChecked());
        QVERIFY(!box("chkAddress")->isChecked());
        QVERIFY(box("chkTP")->isChecked());
        QCOMPARE(selectedPlaces(), 2);
        QCOMPARE(markLimit()->value(), 30);
        QCOMPARE(markLimit()->minimum(), 0);
    }

    // Stored rounding values that match none of the four options, including a fractional one.
    void roundingOutsideTheOptions_data() {
        QTest::addColumn<double>("storedPlaces");
        QTest::newRow("7") << 7.0;
        QTest::newRow("-1") << -1.0;
        QTest::newRow("2.5") << 2.5;
    }
    // With no option checked, saving must write the stored rounding back unchanged while the other
    // edits go through. For example, a stored 2.5 stays 2.5 while the shop is renamed.
    void roundingOutsideTheOptions() {
        QFETCH(double, storedPlaces);
        SettingsRecord record = storedShop();
        record.RoundPrice = storedPlaces;
        store(record);
        open();
        QCOMPARE(selectedPlaces(), -1);
        type("txtShopName", QStringLiteral("Renamed"));
        click("cmdSave");
        QCOMPARE(stored().RoundPrice, storedPlaces);
        QCOMPARE(stored().Shopname, QStringLiteral("Renamed"));
        // The desk runs on what the record now holds, as a restart would.
        QCOMPARE(desk->shopSettings(), *shopsettings::from(stored()));
    }

    // Each row empties or spoils one field; 40000 parses but lies above 32767.
    void refusals_data() {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty shop name") << "txtShopName"
                                         << ""
                                         << "Invalid Shopname! Please enter a valid shopname.";
        QTest::newRow("empty currency unit")
            << "txtCurrencyUnit"
            << ""
            << "Invalid Currency Unit! Please enter a valid currency unit.";
        QTest::newRow("discount not a number") << "txtDiscount"
                                               << "five"
                                               << "Invalid amount! Please enter a valid data.";
        QTest::newRow("discount out of range") << "txtDiscount"
                                               << "40000"
                                               << "Invalid amount! Please enter a valid data.";
    }
    // Each refusal shows one exclamation box with its text and puts focus on the offending field.
    // The window stays open, nothing is stored, and the desk keeps its old settings and title.
    void refusals() {
        QFETCH(QString, fieldName);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        // Emptying the phone line first lets the last checks see whether defaults were filled
        // before the refusal.
        type("txtTP", QString());
        child<QTabWidget>(window, "tabSettings")->setCurrentIndex(0);
        type(qPrintable(fieldName), typed);
        // Tab 1 is showing when Save is clicked whichever tab holds the field, so the focus check
        // proves the refusal brings that field forward.
        child<QTabWidget>(window, "tabSettings")->setCurrentIndex(1);
        ScriptedMessageBoxes boxes;
        click("cmdSave");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Quillmere 1.0"));
        QCOMPARE(boxes.last().icon, Icon::Exclamation);
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(focused(), fieldName);
        QVERIFY(window->isVisible());
        QCOMPARE(stored().Shopname, QStringLiteral("Corner Cafe"));
        QCOMPARE(stored().TP, QStringLiteral("011 234"));
        QCOMPARE(desk->shopSettings().shopName, QStringLiteral("Corner Cafe"));
        QCOMPARE(desk->windowTitle().contains(kProEdition), false);
        // The defaults are filled before the currency and discount checks, not before the name's.
        const bool nameRefused = fieldName == QLatin1String("txtShopName");
        // When the name is refused, the phone stays empty and chkTP stays enabled. A later refusal
        // shows "(None)" and a disabled chkTP.
        QCOMPARE(field("txtTP")->text(), nameRefused ? QString() : QStringLiteral("(None)"));
        QCOMPARE(box("chkTP")->isEnabled(), nameRefused);
    }

    // Quotes and apostrophes in the name and footer must survive storage unchanged. The emptied
    // first footer is stored as "(None)", and untouched fields keep their stored values. opt3
    // becomes RoundPrice 3.0, and discount "12.5" is stored as text while the desk caches 12. The
    // window closes with no message, and the desk's title becomes the new name plus the suffix.
    void saveStoresRefreshesAndCloses() {
        open();
        type("txtShopName", QStringLiteral("Kim's \"Net\" Cafe"));
        type("txtAddress1", QStringLiteral("2 Quay Rd"));
        type("txtFooter1", QString());
        type("txtFooter2", QStringLiteral("Bye 'now'"));
        type("txtCurrencyUnit", QStringLiteral("EUR"));
        type("txtDiscount", QStringLiteral("12.5"));
        box("chkAddress")->setChecked(true);
        box("chkShopName")->setChecked(false);
        child<QRadioButton>(window, "opt3")->setChecked(true);
        QPointer<QWidget> closing = window;
        ScriptedMessageBoxes boxes;
        click("cmdSave");
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(closedAndDeleted(closing));

        const SettingsRecord r = stored();
        QCOMPARE(r.Shopname, QStringLiteral("Kim's \"Net\" Cafe"));
        QCOMPARE(r.Address1, QStringLiteral("2 Quay Rd"));
        QCOMPARE(r.Address2, QStringLiteral("Riverton"));
        QCOMPARE(r.TP, QStringLiteral("011 234"));
        QCOMPARE(r.BillFooter1, QStringLiteral("(None)"));
        QCOMPARE(r.BillFooter2, QStringLiteral("Bye 'now'"));
        QCOMPARE(r.CurrencyUnit, QStringLiteral("EUR"));
        QCOMPARE(r.Discount, QStringLiteral("12.5"));
        QCOMPARE(r.RoundPrice, 3.0);
        QCOMPARE(r.PrintShopName, 0);
        QCOMPARE(r.PrintAddress, 1);
        QCOMPARE(r.PrintTP, 1);
        QCOMPARE(r.Firsttime, QStringLiteral("0"));

        QCOMPARE(desk->shopSettings().shopName, QStringLiteral("Kim's \"Net\" Cafe"));
        QCOMPARE(desk->shopSettings().currencyUnit, QStringLiteral("EUR"));
        QCOMPARE(desk->shopSettings().roundPlaces, 3);
        QCOMPARE(desk->shopSettings().discountPercent, qint16(12));
        QCOMPARE(desk->windowTitle(), QStringLiteral("Kim's \"Net\" Cafe") + kProEdition);
    }

    // Enter anywhere on the tabs saves, as Save does: checked first, then stored and closed.
    void enterSavesFromEveryTab_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("shop details") << "txtShopName";
        QTest::newRow("bill footer") << "txtFooter2";
        QTest::newRow("a check box") << "chkShopName";
        QTest::newRow("a rounding option") << "opt3";
        QTest::newRow("the receipt paper") << "cmbReceiptPaper";
        QTest::newRow("the tabs") << "tabSettings";
    }
    // The first Enter meets an empty currency and is refused, with nothing saved. After the
    // currency is fixed, a second Enter saves and closes, and the box count staying at 1 shows
    // that no second message appeared.
    void enterSavesFromEveryTab() {
        QFETCH(QString, focus);
        open();
        type("txtShopName", QStringLiteral("Other"));
        type("txtCurrencyUnit", QString());
        QWidget* target = child(window, focus);
        auto* tabs = child<QTabWidget>(window, "tabSettings");
        // Shows the tab whose page contains the target so that setFocus can take; the tab widget
        // itself lies in no page and changes nothing.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(target))
                tabs->setCurrentIndex(i);
        }
        target->setFocus();
        ScriptedMessageBoxes boxes;
        pressKey(window, Qt::Key_Return);
        // The empty currency unit is refused as Save refuses it.
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("Invalid Currency Unit! Please enter a valid currency unit."));
        QCOMPARE(stored().Shopname, QStringLiteral("Corner Cafe"));
        type("txtCurrencyUnit", QStringLiteral("EUR"));
        // The refusal and the typing moved focus to the currency field, so focus is put back on
        // the target before the second Enter.
        target->setFocus();
        QPointer<QWidget> closing = window;
        pressKey(window, Qt::Key_Return);
        QVERIFY(closedAndDeleted(closing));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(stored().Shopname, QStringLiteral("Other"));
        QCOMPARE(stored().CurrencyUnit, QStringLiteral("EUR"));
        QCOMPARE(desk->windowTitle(), QStringLiteral("Other") + kProEdition);
    }

    // The marking limit is typed as whole minutes up to a day; Enter in it saves as Save does,
    // Escape leaves the stored limit, and the desk runs on what was saved.
    void markingLimit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shown");
        QTest::addColumn<qint64>("saved");
        QTest::newRow("ninety minutes") << "90" << int(Qt::Key_Return) << 90 << qint64(90);
        QTest::newRow("0: never") << "0" << int(Qt::Key_Enter) << 0 << qint64(0);
        QTest::newRow("a whole day") << "1440" << int(Qt::Key_Return) << 1440 << qint64(1440);
        QTest::newRow("no digit beyond a day")
            << "14400" << int(Qt::Key_Return) << 1440 << qint64(1440);
        QTest::newRow("no minus sign") << "-5" << int(Qt::Key_Return) << 5 << qint64(5);
        QTest::newRow("no letters") << "1h" << int(Qt::Key_Return) << 1 << qint64(1);
        QTest::newRow("Escape") << "90" << int(Qt::Key_Escape) << 90 << qint64(30);
    }
    void markingLimit() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, shown);
        QFETCH(qint64, saved);
        open();
        child<QTabWidget>(window, "tabSettings")->setCurrentWidget(markLimit()->parentWidget());
        markLimit()->setFocus();
        // Selecting the whole value makes the typed digits replace the stored 30 instead of
        // appending to it.
        markLimit()->selectAll();
        QTest::keyClicks(markLimit(), typed);
        QCOMPARE(markLimit()->value(), shown);
        QPointer<QWidget> closing = window;
        ScriptedMessageBoxes boxes;
        pressKey(window, Qt::Key(key));
        QVERIFY(closedAndDeleted(closing));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(stored().MarkAfterMinutes, saved);
        QCOMPARE(stored().Shopname, QStringLiteral("Corner Cafe"));
        QCOMPARE(desk->shopSettings().markAfterMinutes, int(saved));
    }

    // A limit the window cannot take, stored by hand: the desk runs on it (a negative one marks
    // none), the window shows the nearest it takes.
    void storedMarkingLimitOutsideTheRange_data() {
        // The running limit is clamped to 0 at the bottom and to the int range at the top. For
        // example, 2^33 runs as 2147483647, while 5000 runs unchanged.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("shown");
        QTest::newRow("negative") << qint64(-5) << 0 << 0;
        QTest::newRow("beyond a day") << qint64(5000) << 5000 << 1440;
        QTest::newRow("beyond 32 bits") << (qint64(1) << 33) << 2147483647 << 1440;
    }
    // The window clamps the stored limit into 0 to 1440, and a plain save writes that shown value
    // back: a stored 5000 becomes 1440. this-> is needed because the fetched stored shadows the
    // stored() method.
    void storedMarkingLimitOutsideTheRange() {
        QFETCH(qint64, stored);
        QFETCH(int, running);
        QFETCH(int, shown);
        SettingsRecord record = storedShop();
        record.MarkAfterMinutes = stored;
        store(record);
        QCOMPARE(shopsettings::from(record)->markAfterMinutes, running);
        open();
        QCOMPARE(markLimit()->value(), shown);
        click("cmdSave");
        QCOMPARE(this->stored().MarkAfterMinutes, qint64(shown));
    }

    // The receipt's paper: shown as stored (one this program does not know as the printer's
    // page), chosen with the arrow keys, kept by Enter, dropped by Escape; the desk then prints
    // on it.
    void receiptPaper_data() {
        // The combo box holds three items in the order page, 80 mm roll, 58 mm roll. One Down from
        // the page gives 80, two give 58, and two Up from 58 return to the page. An unknown stored
        // 70 shows the page and saves as 0.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("arrowKey");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("saved");
        const QString page = QStringLiteral("Page of the default printer");
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        QTest::newRow("page to 80 mm roll")
            << qint64(0) << page << down << 1 << int(Qt::Key_Return) << qint64(80);
        QTest::newRow("page to 58 mm roll")
            << qint64(0) << page << down << 2 << int(Qt::Key_Enter) << qint64(58);
        QTest::newRow("58 mm roll back to the page") << qint64(58) << QStringLiteral("58 mm roll")
                                                     << up << 2 << int(Qt::Key_Return) << qint64(0);
        QTest::newRow("80 mm roll kept") << qint64(80) << QStringLiteral("80 mm roll") << down << 0
                                         << int(Qt::Key_Return) << qint64(80);
        QTest::newRow("unknown paper is the page")
            << qint64(70) << page << down << 0 << int(Qt::Key_Return) << qint64(0);
        QTest::newRow("Escape") << qint64(0) << page << down << 1 << int(Qt::Key_Escape)
                                << qint64(0);
    }
    // After Escape, the stored paper is unchanged. Otherwise the desk's paper must equal what
    // receiptpaper::fromStored makes of the saved value.
    void receiptPaper() {
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(int, arrowKey);
        QFETCH(int, presses);
        QFETCH(int, key);
        QFETCH(qint64, saved);
        SettingsRecord record = storedShop();
        record.ReceiptPaper = stored;
        store(record);
        open();
        auto* paper = child<QComboBox>(window, "cmbReceiptPaper");
        QCOMPARE(paper->count(), 3);
        QCOMPARE(paper->currentText(), shown);
        child<QTabWidget>(window, "tabSettings")->setCurrentWidget(paper->parentWidget());
        paper->setFocus();
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(paper, Qt::Key(arrowKey));
        QPointer<QWidget> closing = window;
        ScriptedMessageBoxes boxes;
        pressKey(window, Qt::Key(key));
        QVERIFY(closedAndDeleted(closing));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(this->stored().ReceiptPaper, key == Qt::Key_Escape ? stored : saved);
        if (key != Qt::Key_Escape)
            QCOMPARE(desk->shopSettings().receiptPaper, receiptpaper::fromStored(saved));
    }

    // The address box covers both address lines, so emptying either one switches it off.
    void emptyHeaderLinesSwitchTheirBoxesOffForGood_data() {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("checkBox");
        QTest::newRow("phone") << "txtTP"
                               << "chkTP";
        QTest::newRow("address line 1") << "txtAddress1"
                                        << "chkAddress";
        QTest::newRow("only address line 2") << "txtAddress2"
                                             << "chkAddress";
    }
    // The save is refused for the empty currency, yet the emptied line is filled with "(None)" and
    // its box is unchecked and disabled. Retyping the line and saving validly does not restore the
    // box, so the stored line is "back" while its print flag is 0.
    void emptyHeaderLinesSwitchTheirBoxesOffForGood() {
        QFETCH(QString, emptied);
        QFETCH(QString, checkBox);
        open();
        box("chkAddress")->setChecked(true);
        type(qPrintable(emptied), QString());
        type("txtCurrencyUnit", QString());
        ScriptedMessageBoxes boxes;
        click("cmdSave");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(field(qPrintable(emptied))->text(), QStringLiteral("(None)"));
        QVERIFY(!box(qPrintable(checkBox))->isChecked());
        QVERIFY(!box(qPrintable(checkBox))->isEnabled());

        // Typing the line again does not bring the box back while the window is open.
        type(qPrintable(emptied), QStringLiteral("back"));
        type("txtCurrencyUnit", QStringLiteral("Rs"));
        click("cmdSave");
        QCOMPARE(boxes.shown.size(), 1);
        const SettingsRecord r = stored();
        QCOMPARE(checkBox == QLatin1String("chkTP") ? r.PrintTP : r.PrintAddress, 0);
        const QString line = emptied == QLatin1String("txtTP")         ? r.TP
                             : emptied == QLatin1String("txtAddress1") ? r.Address1
                                                                       : r.Address2;
        QCOMPARE(line, QStringLiteral("back"));
    }

    // The discount is stored as typed, with empty stored as "0". The desk's cached number rounds
    // halves to even (12.5 gives 12, 13.5 gives 14), and exponent notation such as 1e2 is accepted
    // as 100.
    void savedDiscountAndItsCachedNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("cached");
        QTest::newRow("empty") << ""
                               << "0" << 0;
        QTest::newRow("half to even, down") << "12.5"
                                            << "12.5" << 12;
        QTest::newRow("half to even, up") << "13.5"
                                          << "13.5" << 14;
        QTest::newRow("negative") << "-3"
                                  << "-3" << -3;
        QTest::newRow("exponent") << "1e2"
                                  << "1e2" << 100;
    }
    void savedDiscountAndItsCachedNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, cached);
        open();
        type("txtDiscount", typed);
        ScriptedMessageBoxes boxes;
        click("cmdSave");
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(this->stored().Discount, stored);
        QCOMPARE(int(desk->shopSettings().discountPercent), cached);
    }

    // The Cancel button and Escape in a field are both expected to close without saving.
    void cancelClosesWithoutSaving_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape in a field") << true;
    }
    // The form is left holding an empty currency, so closing with no message proves that
    // cancelling skips validation. Nothing is stored, and the desk keeps its old name and title.
    void cancelClosesWithoutSaving() {
        QFETCH(bool, escape);
        open();
        type("txtShopName", QStringLiteral("Other"));
        type("txtCurrencyUnit", QString());
        QPointer<QWidget> closing = window;
        ScriptedMessageBoxes boxes;
        if (escape)
            pressKey(window, Qt::Key_Escape);
        else
            click("cmdCancel");
        QVERIFY(closedAndDeleted(closing));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(stored().Shopname, QStringLiteral("Corner Cafe"));
        QCOMPARE(stored().CurrencyUnit, QStringLiteral("Rs"));
        QCOMPARE(desk->shopSettings().shopName, QStringLiteral("Corner Cafe"));
        QVERIFY(!desk->windowTitle().contains(kProEdition));
    }

    // With the settings row deleted, asking for the window yields null, shows one critical
    // message, and has the EndRecorder count one end of the program.
    void missingRecordEndsTheProgram() {
        db().execute("DELETE FROM tblSettings");
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        QVERIFY(!ChildWindows::settings(db(), *desk));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, kMissing);
        QCOMPARE(ends.count, 1);
    }

    // When the row vanishes after the window is open, Save gives the same message and a single
    // end, and the desk keeps its old settings.
    void recordGoneBeforeSaveEndsTheProgram() {
        open();
        db().execute("DELETE FROM tblSettings");
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        click("cmdSave");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QCOMPARE(boxes.last().text, kMissing);
        QCOMPARE(ends.count, 1);
        QCOMPARE(desk->shopSettings().shopName, QStringLiteral("Corner Cafe"));
    }

    // Rebuilds the desk with the shop directory as its third argument, because the help page is
    // expected at that directory plus "/Help.html". Help opens exactly one local-file URL and
    // leaves Settings open.
    void helpOpensTheHelpPageBesideTheProgram() {
        deleteAllWindows();
        desk = new frmQuillmere(db(), *shopsettings::from(stored()), shop().dir());
        desk->show();
        desk->showLoggedIn(Session{QStringLiteral("Admin"), true});
        open();
        RecordedUrls opened;
        click("cmdHelp");
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(opened.urls.first().isLocalFile());
        QCOMPARE(opened.urls.first().toLocalFile(), shop().dir() + QStringLiteral("/Help.html"));
        QVERIFY(window->isVisible());
    }

    // About opens a frmAbout that becomes active within five seconds and is not stay-on-top, while
    // Settings stays visible and enabled. The six links map in order to labels Label1 to Label6.
    // Each click opens just that link's URL and keeps About open, and the final set size of 6
    // shows all six URLs differ.
    void aboutLinksOpenTheMakersPages() {
        open();
        RecordedUrls opened;
        click("cmdAbout");
        frmAbout* about = visibleWindow<frmAbout>();
        QVERIFY(about);
        QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), about, 5000);
        QVERIFY(!(about->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window->isVisible() && window->isEnabled());

        const QList<AboutLink> links = aboutLinks();
        QCOMPARE(links.size(), 6);
        QCOMPARE(links[4].url, QUrl(QString::fromLatin1(kSupportAddress)));
        QCOMPARE(links[4].toolTip, QStringLiteral("Brackwell Lab Support Center"));
        QCOMPARE(links[5].toolTip, QStringLiteral("Visit Brackwell Lab Website"));
        for (int i = 0; i < links.size(); ++i) {
            auto* label = child<QLabel>(about, QStringLiteral("Label%1").arg(i + 1));
            QCOMPARE(label->toolTip(), links[i].toolTip);
            QTest::mouseClick(label, Qt::LeftButton);
            QCOMPARE(opened.urls.size(), i + 1);
            QCOMPARE(opened.urls.last(), links[i].url);
            QVERIFY2(about->isVisible(), "a link keeps the About window open");
        }
        QCOMPARE(QSet<QUrl>(opened.urls.begin(), opened.urls.end()).size(), 6);
    }

    // An empty target stands for pressing Escape instead of clicking.
    void aboutClosesOnAClickElsewhere_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the picture") << "frmAbout";
        QTest::newRow("a caption on the picture") << "lblProduct";
        QTest::newRow("Escape") << "";
    }
    // Clicking About's own surface or a caption on it, or pressing Escape, closes it without
    // opening any URL. The wait accepts either a deleted or a hidden window, and Settings stays
    // usable so About can open again.
    void aboutClosesOnAClickElsewhere() {
        QFETCH(QString, target);
        open();
        RecordedUrls opened;
        click("cmdAbout");
        QPointer<frmAbout> about = visibleWindow<frmAbout>();
        QVERIFY(about);
        if (target.isEmpty()) {
            pressKey(about, Qt::Key_Escape);
        } else {
            QWidget* where = target == about->objectName() ? about.data() : child(about, target);
            // The click lands two pixels in from the corner, so it hits the chosen widget itself
            // rather than any link label.
            QTest::mouseClick(where, Qt::LeftButton, {}, QPoint(2, 2));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!about || !about->isVisible(), 5000);
        QVERIFY(opened.urls.isEmpty());
        QVERIFY(window->isVisible());
        QVERIFY(window->isEnabled());

        // Any number of times while Settings is open.
        click("cmdAbout");
        QVERIFY(visibleWindow<frmAbout>());
    }

    // A second About click while one is showing must not add a second window.
    void aboutTwiceIsOneWindow() {
        open();
        click("cmdAbout");
        click("cmdAbout");
        QCOMPARE(visibleWindows<frmAbout>().size(), 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
