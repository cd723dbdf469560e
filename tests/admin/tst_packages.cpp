/*
 * Drives the package list and add-package windows through their widgets, and the package catalogue
 * functions directly, against the test database, checking what is stored, what each window shows
 * and which message boxes appear. Each test seeds rows with storeDayAndNight or packages::insert,
 * opens a frmPackages through open(), optionally an frmAddPackage through openAdd(), types with
 * fill() and clicks buttons by object name. ScriptedMessageBoxes records every box in order and
 * can script the next answer, so outcomes are read from its shown list; EndRecorder counts
 * requests to end the program. stored() renders the table as pipe-joined rows so whole tables
 * compare as string lists, and packageCounter() reads the number counter that adding advances.
 */
#include "admin/CatalogListModel.h"
#include "admin/PackageCatalog.h"
#include "admin/TypedAmount.h"
#include "admin/frmAddPackage.h"
#include "admin/frmPackages.h"
#include "billing/Amounts.h"
#include "shell/ChildWindows.h"
#include "shell/frmQuillmere.h"
#include "store/Database.h"
#include "store/Packages.h"
#include "store/Transaction.h"
#include "tests/support/CatalogFixtures.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/WindowFinder.h"
#include "tests/support/WindowTest.h"
#include "tests/support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace catalogfixtures;
using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;
using Reply = ScriptedMessageBoxes::Reply;

namespace {
// Expected box texts; checkBox compares them exactly, so any change of wording in the windows must
// be made here as well.
const QString kInvalidName =
    QStringLiteral("Invalid Package Name! Please enter a valid package name");
const QString kInvalidCharge =
    QStringLiteral("Invalid amount! Please enter a valid amount for charge.");
const QString kInvalidDiscount =
    QStringLiteral("Invalid amount! Please enter a valid amount for discount.");
const QString kCounterMissing =
    QStringLiteral("System Error! Error Code = ZRQKelno1#0001. Visit "
                   "'https://support.brackwell-lab.example' for more information.");
// Refusal text for a name already stored; it quotes the name as typed, so a clash found ignoring
// case ("dAY" against "Day") still shows "dAY".
QString taken(const QString& name) {
    return QStringLiteral("Package Name : %1 already in database. Please enter another Package "
                          "Name.")
        .arg(name);
}

// "ID|name|charge|discount|notes" per package, by number.
QStringList stored(Database& db) {
    QStringList rows;
    // Fields are joined in the fixed order ID, name, charge, discount, notes, so Day reads
    // "1|Day|50.5|10|(None)"; rows keep the order packages::list returns them in.
    for (const PackageRecord& row : packages::list(db))
        rows.append(QStringList({QString::number(row.ID), row.PackageName, row.Charge,
                                 row.PackageDiscount, row.PackageNotes})
                        .join(QLatin1Char('|')));
    return rows;
}

// Checks one recorded box: every box these windows show is expected to carry the same title, and
// all but the delete question are plain Ok boxes, hence the default.
void checkBox(const ScriptedMessageBoxes::Shown& box, Icon icon, const QString& text,
              Buttons buttons = Buttons::Ok) {
    QCOMPARE(box.title, QStringLiteral("Quillmere 1.0"));
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, buttons);
}

// Types into the four fields by object name; both windows use the same names, so the helper serves
// the list and the add window alike. Passing an empty string leaves a field empty, which is how
// tests reach the defaulting of discount and notes.
void fill(QWidget* window, const QString& name, const QString& charge, const QString& discount,
          const QString& notes) {
    type(window, "txtPackageName", name);
    type(window, "txtCharge", charge);
    type(window, "txtDiscount", discount);
    type(window, "txtNotes", notes);
}
} // namespace

// Makes `name` the user's locale until the end of the scope.
class LocaleScope {
public:
    // previous_ is initialised before this body runs, so it holds the default locale that was in
    // force before the change.
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    // Restoring it keeps a de_DE row from carrying decimal-comma reading into later tests.
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// Widget-level tests of the package windows; the private helpers below seed data and open windows
// the same way in every slot.
class PackagesTest : public WindowTest {
    Q_OBJECT

    const QString night = QStringLiteral("2|Night|100|0|late hours");
    // Expected stored() rows for the two packages storeDayAndNight writes; amounts are text and
    // are kept verbatim, e.g. "50.5" and not "50.50".
    const QString day = QStringLiteral("1|Day|50.5|10|(None)");

    // Seeds numbers 1 and 2 and sets the counter to 2, so an add window proposes 3. Rows and
    // counter are set separately, so a test can afterwards move the counter to 7 or 1 to get other
    // proposals.
    void storeDayAndNight() {
        packages::insert(db(), {1, QStringLiteral("Day"), QStringLiteral("50.5"),
                                QStringLiteral("10"), QStringLiteral("(None)")});
        packages::insert(db(), {2, QStringLiteral("Night"), QStringLiteral("100"),
                                QStringLiteral("0"), QStringLiteral("late hours")});
        setPackageCounter(db(), 2);
    }
    // The session's second field decides administrator rights: cmdAdd is enabled only when it is
    // true. The currency unit set here appears as "(LKR)" in the charge caption. Making the window
    // active lets focused() and key presses reach it.
    frmPackages* open(bool superAdmin) {
        ShopSettings settings;
        settings.currencyUnit = QStringLiteral("LKR");
        auto* window = new frmPackages(db(), Session{QStringLiteral("kim"), superAdmin}, settings);
        window->show();
        QApplication::setActiveWindow(window);
        return window;
    }
    // Clicks Add on the list and returns the add window if one became visible, or null, so callers
    // QVERIFY it before use; it is made active so Tab, Enter and Escape go to it.
    frmAddPackage* openAdd(frmPackages* list) {
        click(list, "cmdAdd");
        frmAddPackage* add = visibleWindow<frmAddPackage>();
        if (add)
            QApplication::setActiveWindow(add);
        return add;
    }

private slots:
    // Whole numbers in the 16-bit range pass after rounding half to even: 32767.5 rounds to 32768
    // and fails, 32766.5 rounds to 32766 and passes, -32768.5 rounds to -32768 and passes. "1,000"
    // fails because group separators are refused, while "1e3" reads as 1000 and passes.
    void amountCheck_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("whole") << "150" << true;
        QTest::newRow("fraction") << "12.50" << true;
        QTest::newRow("negative") << "-5" << true;
        QTest::newRow("top") << "32767" << true;
        QTest::newRow("half above top rounds to even, out") << "32767.5" << false;
        QTest::newRow("half below top rounds to even, in") << "32766.5" << true;
        QTest::newRow("half below bottom rounds to even, in") << "-32768.5" << true;
        QTest::newRow("below bottom") << "-32769" << false;
        QTest::newRow("far too large") << "40000" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("number then text") << "12abc" << false;
        QTest::newRow("group separator") << "1,000" << false;
        QTest::newRow("exponent") << "1e3" << true;
    }
    // Exercises the text check alone, without any window.
    void amountCheck() {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QCOMPARE(packagecatalog::amountPasses(typed), passes);
    }

    void openingShowsTheList_data() {
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("administrator") << true;
        QTest::newRow("cashier") << false;
    }
    void openingShowsTheList() {
        QFETCH(bool, superAdmin);
        // Inserted as 1, 3, 2 with names out of alphabetical order, so the expected list Zeta,
        // Alpha, Mid proves ordering by number rather than by insertion or by name.
        packages::insert(db(), {1, QStringLiteral("Zeta"), QStringLiteral("1"), QStringLiteral("0"),
                                QStringLiteral("(None)")});
        packages::insert(db(), {3, QStringLiteral("Mid"), QStringLiteral("1"), QStringLiteral("0"),
                                QStringLiteral("(None)")});
        packages::insert(db(), {2, QStringLiteral("Alpha"), QStringLiteral("1"),
                                QStringLiteral("0"), QStringLiteral("(None)")});
        ScriptedMessageBoxes boxes;
        frmPackages* window = open(superAdmin);
        QCOMPARE(window->objectName(), QStringLiteral("frmPackages"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Package List"));
        QCOMPARE(child<QLabel>(window, "lblCharge")->text(), QStringLiteral("Charge[1 H] (LKR)"));
        // Only an administrator may add; update and delete stay off for everyone until a package
        // is chosen, and the ID field cannot be typed in.
        QCOMPARE(enabled(window, "cmdAdd"), superAdmin);
        QVERIFY(!enabled(window, "cmdUpdate"));
        QVERIFY(!enabled(window, "cmdDelete"));
        QVERIFY(child<QLineEdit>(window, "txtID")->isReadOnly());
        QCOMPARE(entries(window, "lisPackages"), QStringList({"Zeta", "Alpha", "Mid"}));
        // Opening must not raise any box.
        QVERIFY(boxes.shown.isEmpty());
    }

    // A package in use can be neither updated nor deleted and focus stays on the list; otherwise
    // focus moves to the name field, update is allowed for any user and delete only for an
    // administrator. "DAY" shows the usage match ignores case, and usage of Night leaves Day free.
    void choosingAPackage_data() {
        QTest::addColumn<bool>("superAdmin");
        QTest::addColumn<QString>("usageOf");
        QTest::addColumn<bool>("mayUpdate");
        QTest::addColumn<bool>("mayDelete");
        QTest::addColumn<QString>("focus");
        QTest::newRow("administrator, free") << true << "" << true << true << "txtPackageName";
        QTest::newRow("administrator, in use") << true << "Day" << false << false << "lisPackages";
        QTest::newRow("cashier, free") << false << "" << true << false << "txtPackageName";
        QTest::newRow("cashier, in use") << false << "Day" << false << false << "lisPackages";
        QTest::newRow("usage names it in other case")
            << true << "DAY" << false << false << "lisPackages";
        QTest::newRow("other package in use")
            << true << "Night" << true << true << "txtPackageName";
    }
    void choosingAPackage() {
        QFETCH(bool, superAdmin);
        QFETCH(QString, usageOf);
        QFETCH(bool, mayUpdate);
        QFETCH(bool, mayDelete);
        QFETCH(QString, focus);
        storeDayAndNight();
        // Records a usage that refers to the package by name, as the usageOf column gives it.
        if (!usageOf.isEmpty())
            startUsage(db(), 1, QStringLiteral("PC1"), usageOf);
        ScriptedMessageBoxes boxes;
        frmPackages* window = open(superAdmin);
        // Choosing fills every field from the stored row exactly as its text.
        QVERIFY(choose(window, "lisPackages", QStringLiteral("Day")));
        QCOMPARE(text(window, "txtPackageName"), QStringLiteral("Day"));
        QCOMPARE(text(window, "txtID"), QStringLiteral("1"));
        QCOMPARE(text(window, "txtCharge"), QStringLiteral("50.5"));
        QCOMPARE(text(window, "txtDiscount"), QStringLiteral("10"));
        QCOMPARE(text(window, "txtNotes"), QStringLiteral("(None)"));
        QCOMPARE(enabled(window, "cmdUpdate"), mayUpdate);
        QCOMPARE(enabled(window, "cmdDelete"), mayDelete);
        QCOMPARE(focused(), focus);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Keeping one's own name in another case is not a clash; empty discount and notes are stored
    // as "0" and "(None)"; amounts are stored as typed, so "12.50" keeps its trailing zero; the
    // discount is bounded only by the 16-bit check, so 150 passes.
    void updateSaves_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("own name, other fields")
            << QStringList({"Night", "150", "5", "until six"}) << "2|Night|150|5|until six";
        QTest::newRow("own name in other case")
            << QStringList({"NIGHT", "100", "0", "late hours"}) << "2|NIGHT|100|0|late hours";
        QTest::newRow("renamed to a free name")
            << QStringList({"Weekend", "100", "0", "x"}) << "2|Weekend|100|0|x";
        QTest::newRow("quote") << QStringList({"O'Neil's", "100", "0", "it's"})
                               << "2|O'Neil's|100|0|it's";
        QTest::newRow("empty discount and notes")
            << QStringList({"Night", "100", "", ""}) << "2|Night|100|0|(None)";
        QTest::newRow("fraction and negative")
            << QStringList({"Night", "12.50", "-5", "n"}) << "2|Night|12.50|-5|n";
        QTest::newRow("a discount above 100 passes")
            << QStringList({"Night", "1", "150", "n"}) << "2|Night|1|150|n";
        QTest::newRow("bottom half rounds to even")
            << QStringList({"Night", "-32768.5", "0", "n"}) << "2|Night|-32768.5|0|n";
    }
    void updateSaves() {
        QFETCH(QStringList, typed);
        QFETCH(QString, after);
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        // open(false) makes the user a cashier, who may update, so the whole save path runs
        // without administrator rights.
        frmPackages* window = open(false);
        QVERIFY(choose(window, "lisPackages", QStringLiteral("Night")));
        fill(window, typed[0], typed[1], typed[2], typed[3]);
        click(window, "cmdUpdate");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Information,
                 QStringLiteral("Package details sucessfully updated!"));
        // Day is untouched and Night's row keeps number 2 whatever the new name.
        QCOMPARE(stored(db()), QStringList({day, after}));
        // After a save the form is cleared and both buttons stay off until the next choice.
        for (const char* field :
             {"txtID", "txtPackageName", "txtCharge", "txtDiscount", "txtNotes"})
            QCOMPARE(text(window, field), QString());
        QVERIFY(!enabled(window, "cmdUpdate"));
        QVERIFY(!enabled(window, "cmdDelete"));
        QCOMPARE(entries(window, "lisPackages"), QStringList({"Day", typed[0]}));
        // Updating never advances the counter.
        QCOMPARE(packageCounter(db()), 2);
    }

    // Checkout reads stored amounts with '.' only; what the check read must be what is stored.
    void storedAmountText_data() {
        // Locale decimal commas become points and surrounding blanks go ("  2,25 " gives "2.25");
        // text already using a point is kept even in de_DE, where "1.000" reads as one, not a
        // thousand. Under en_US the typed text is kept as is, blanks included (" 7 "), but a
        // leading line break is removed ("\n5" becomes "5").
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5"
                                       << "de_DE"
                                       << "12.5" << 12.5;
        QTest::newRow("negative decimal comma") << "-0,5"
                                                << "de_DE"
                                                << "-0.5" << -0.5;
        QTest::newRow("decimal comma with blanks") << " 2,25 "
                                                   << "de_DE"
                                                   << "2.25" << 2.25;
        QTest::newRow("decimal point in a comma locale") << "12.50"
                                                         << "de_DE"
                                                         << "12.50" << 12.5;
        QTest::newRow("dot read as a decimal point") << "1.000"
                                                     << "de_DE"
                                                     << "1.000" << 1.0;
        QTest::newRow("plain fraction") << "12.50"
                                        << "en_US"
                                        << "12.50" << 12.5;
        QTest::newRow("blanks around") << " 7 "
                                       << "en_US"
                                       << " 7 " << 7.0;
        QTest::newRow("exponent") << "1e3"
                                  << "en_US"
                                  << "1e3" << 1000.0;
        QTest::newRow("line break before") << "\n5"
                                           << "en_US"
                                           << "5" << 5.0;
    }
    void storedAmountText() {
        QFETCH(QString, typed);
        QFETCH(QString, localeName);
        QFETCH(QString, stored);
        QFETCH(double, value);
        const QLocale locale(localeName);
        // The text must first pass the 16-bit check under the same locale, so only amounts the
        // windows would accept are converted.
        QVERIFY(money::toInt16(typed, locale));
        const QString text = typedamount::storedText(typed, locale);
        QCOMPARE(text, stored);
        // Reading the stored text back must give the value the check saw, e.g. "12,5" under de_DE
        // stores "12.5" and reads 12.5.
        QCOMPARE(money::readAmount(text), value);
    }

    // Stored as the check read it and as typed wherever checkout reads it alike; a later session
    // reads the same, whichever window stored it.
    void amountsAreStoredAsTyped_data() {
        // Each case runs once through update, which keeps number 2, and once through add, which
        // takes number 3 because the counter is 2.
        QTest::addColumn<bool>("byAdd");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("charge");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("storedCharge");
        QTest::addColumn<QString>("storedDiscount");
        for (const bool byAdd : {false, true}) {
            const char* way = byAdd ? "add" : "update";
            QTest::addRow("%s, trailing zero kept", way) << byAdd << "en_US"
                                                         << "45.50"
                                                         << ""
                                                         << "45.50"
                                                         << "0";
            QTest::addRow("%s, decimal comma", way) << byAdd << "de_DE"
                                                    << "12,5"
                                                    << "2,5"
                                                    << "12.5"
                                                    << "2.5";
        }
    }
    void amountsAreStoredAsTyped() {
        QFETCH(bool, byAdd);
        QFETCH(QString, localeName);
        QFETCH(QString, charge);
        QFETCH(QString, discount);
        QFETCH(QString, storedCharge);
        QFETCH(QString, storedDiscount);
        // Sets the user's default locale so the windows read typed amounts with its decimal
        // separator; the previous locale returns at the end of the slot.
        LocaleScope locale(localeName.toLatin1().constData());
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        frmPackages* list = open(true);
        // Night is chosen even when adding, so the add path runs with the list's own form filled.
        QVERIFY(choose(list, "lisPackages", QStringLiteral("Night")));
        QWidget* window = list;
        if (byAdd) {
            window = openAdd(list);
            QVERIFY(window);
        }
        fill(window, QStringLiteral("Late"), charge, discount, QStringLiteral("n"));
        click(window, byAdd ? "cmdAdd" : "cmdUpdate");
        QApplication::processEvents();
        // An update confirms with a box; a successful add shows none.
        QCOMPARE(boxes.shown.size(), byAdd ? 0 : 1);

        // Dropping every window and reconnecting means the checks below see only what reached the
        // database, as a later session would.
        deleteAllWindows();
        reconnect();
        // Number 3 for an add, 2 for an update of Night, e.g. "2|Late|45.50|0|n" for the en_US
        // update case.
        const QString row =
            QStringLiteral("%1|Late|%2|%3|n").arg(byAdd ? 3 : 2).arg(storedCharge, storedDiscount);
        QCOMPARE(stored(db()), byAdd ? QStringList({day, night, row}) : QStringList({day, row}));
        // The stored charge must read as the same number that money::readWholeNumber gets from the
        // charge as typed.
        QCOMPARE(money::readAmount(storedCharge), *money::readWholeNumber(charge));
        // A new list window must show the stored text back unchanged.
        list = open(true);
        QVERIFY(choose(list, "lisPackages", QStringLiteral("Late")));
        QCOMPARE(text(list, "txtCharge"), storedCharge);
        QCOMPARE(text(list, "txtDiscount"), storedDiscount);
    }

    void updateRefusals_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // What the discount and notes fields show afterwards.
        QTest::addColumn<QStringList>("shown");
        // The shown column reveals the order of the checks: name refusals come before empty
        // discount and notes get their defaults, so both stay empty; charge refusals come after,
        // so they show "0" and "(None)"; a discount refusal keeps the typed discount while an
        // empty notes field has already become "(None)".
        const QStringList defaults = {"0", "(None)"};
        const QStringList untouched = {"", ""};
        QTest::newRow("empty name")
            << QStringList({"", "100", "", ""}) << kInvalidName << "txtPackageName" << untouched;
        QTest::newRow("another package's name")
            << QStringList({"Day", "100", "", ""}) << taken("Day") << "txtPackageName" << untouched;
        QTest::newRow("another package's name in other case")
            << QStringList({"dAY", "100", "", ""}) << taken("dAY") << "txtPackageName" << untouched;
        QTest::newRow("empty charge")
            << QStringList({"Night", "", "", ""}) << kInvalidCharge << "txtCharge" << defaults;
        QTest::newRow("charge not a number")
            << QStringList({"Night", "abc", "", ""}) << kInvalidCharge << "txtCharge" << defaults;
        QTest::newRow("charge rounds beyond the limit")
            << QStringList({"Night", "32767.5", "", ""}) << kInvalidCharge << "txtCharge"
            << defaults;
        QTest::newRow("charge with a group separator")
            << QStringList({"Night", "1,000", "", ""}) << kInvalidCharge << "txtCharge" << defaults;
        QTest::newRow("discount not a number")
            << QStringList({"Night", "100", "x", "n"}) << kInvalidDiscount << "txtDiscount"
            << QStringList({"x", "n"});
        QTest::newRow("discount beyond the limit")
            << QStringList({"Night", "100", "99999", ""}) << kInvalidDiscount << "txtDiscount"
            << QStringList({"99999", "(None)"});
    }
    void updateRefusals() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QStringList, shown);
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        frmPackages* window = open(true);
        QVERIFY(choose(window, "lisPackages", QStringLiteral("Night")));
        fill(window, typed[0], typed[1], typed[2], typed[3]);
        click(window, "cmdUpdate");
        // Exactly one exclamation box names the first failing field, and focus moves to that
        // field.
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Exclamation, message);
        QCOMPARE(focused(), focus);
        // Nothing is written on refusal; the typed name and charge remain for correction, with
        // Update still enabled.
        QCOMPARE(stored(db()), QStringList({day, night}));
        QCOMPARE(text(window, "txtPackageName"), typed[0]);
        QCOMPARE(text(window, "txtCharge"), typed[1]);
        QCOMPARE(text(window, "txtDiscount"), shown[0]);
        QCOMPARE(text(window, "txtNotes"), shown[1]);
        QVERIFY(enabled(window, "cmdUpdate"));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<Reply>("answer");
        QTest::newRow("yes") << Reply(Answer::Yes);
        QTest::newRow("no") << Reply(Answer::No);
        // Enter is scripted as a reply taking the box's default button; since the default is No,
        // Enter keeps the package.
        QTest::newRow("Enter keeps it") << ScriptedMessageBoxes::Enter;
    }
    void deleteAsksFirst() {
        QFETCH(Reply, answer);
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        boxes.answerNext(answer);
        frmPackages* window = open(true);
        QVERIFY(choose(window, "lisPackages", QStringLiteral("Night")));
        click(window, "cmdDelete");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Question,
                 QStringLiteral("Are you sure you want to delete the selected package?"),
                 Buttons::YesNo);
        QCOMPARE(boxes.last().defaultButton, Answer::No);
        // Only Yes deletes; after it the form is cleared and the list loses one entry.
        const bool deleted = answer == Answer::Yes;
        QCOMPARE(stored(db()), deleted ? QStringList({day}) : QStringList({day, night}));
        QCOMPARE(text(window, "txtPackageName"), deleted ? QString() : QStringLiteral("Night"));
        QCOMPARE(text(window, "txtID"), deleted ? QString() : QStringLiteral("2"));
        QCOMPARE(enabled(window, "cmdDelete"), !deleted);
        QCOMPARE(entries(window, "lisPackages").size(), deleted ? 1 : 2);
        // Deleting never lowers the counter.
        QCOMPARE(packageCounter(db()), 2);
    }

    // The number proposed is the counter plus one; leaving without adding uses none up.
    void addWindowProposesTheNextNumber() {
        // Counter 7 means number 8 is proposed although only 1 and 2 exist: the proposal comes
        // from the counter, not from the stored rows.
        storeDayAndNight();
        setPackageCounter(db(), 7);
        ScriptedMessageBoxes boxes;
        frmPackages* list = open(true);
        // Each round reopens the add window after leaving the previous one a different way; since
        // none of the three ways may touch the counter or the rows, every round still proposes 8.
        for (const char* leave : {"cmdCancel", "close box", "Escape"}) {
            frmAddPackage* add = openAdd(list);
            QVERIFY(add);
            QCOMPARE(add->objectName(), QStringLiteral("frmAddPackage"));
            QCOMPARE(add->windowTitle(), QStringLiteral("Add New Package"));
            QCOMPARE(text(add, "txtID"), QStringLiteral("8"));
            QVERIFY(child<QLineEdit>(add, "txtID")->isReadOnly());
            QCOMPARE(child<QLabel>(add, "lblCharge")->text(), QStringLiteral("Charge[1 H] (LKR)"));
            // The list is disabled while its add window is open and enabled again once it goes.
            QVERIFY(!list->isEnabled());
            // Typing a package before leaving shows that leaving discards it.
            fill(add, QStringLiteral("Unused"), QStringLiteral("1"), QString(), QString());
            if (QLatin1String(leave) == QLatin1String("cmdCancel"))
                click(add, "cmdCancel");
            else if (QLatin1String(leave) == QLatin1String("Escape"))
                pressKey(add, Qt::Key_Escape);
            else
                add->close();
            // Processing events lets the close finish before visibility and enablement are
            // checked.
            QApplication::processEvents();
            QVERIFY(!visibleWindow<frmAddPackage>());
            QVERIFY(list->isEnabled());
            QCOMPARE(packageCounter(db()), 7);
            QCOMPARE(stored(db()), QStringList({day, night}));
        }
        QVERIFY(boxes.shown.isEmpty());
    }

    void addStoresThePackageAndItsNumberTogether_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("row");
        QTest::newRow("all fields")
            << QStringList({"Student", "40", "5", "weekdays"}) << "8|Student|40|5|weekdays";
        QTest::newRow("quote") << QStringList({"O'Neil", "40", "0", "n"}) << "8|O'Neil|40|0|n";
        QTest::newRow("empty discount and notes")
            << QStringList({"Student", "40", "", ""}) << "8|Student|40|0|(None)";
        QTest::newRow("fraction and negative")
            << QStringList({"Student", "0.75", "-2.5", "n"}) << "8|Student|0.75|-2.5|n";
    }
    void addStoresThePackageAndItsNumberTogether() {
        QFETCH(QStringList, typed);
        QFETCH(QString, row);
        storeDayAndNight();
        // Counter 7 makes the new package number 8; both the row and the counter's move to 8 must
        // be written.
        setPackageCounter(db(), 7);
        ScriptedMessageBoxes boxes;
        frmPackages* list = open(true);
        // Choosing Night first lets the test confirm below that adding leaves the list's own form
        // alone.
        QVERIFY(choose(list, "lisPackages", QStringLiteral("Night")));
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        fill(add, typed[0], typed[1], typed[2], typed[3]);
        click(add, "cmdAdd");
        QApplication::processEvents();
        // A successful add closes its window without a box and re-enables the list, which now
        // shows the new name after the older numbers.
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!visibleWindow<frmAddPackage>());
        QVERIFY(list->isEnabled());
        QCOMPARE(stored(db()), QStringList({day, night, row}));
        QCOMPARE(packageCounter(db()), 8);
        QCOMPARE(entries(list, "lisPackages"), QStringList({"Day", "Night", typed[0]}));
        // The list's own fields are left as they were.
        QCOMPARE(text(list, "txtPackageName"), QStringLiteral("Night"));
        // The next window proposes the number after it.
        frmAddPackage* next = openAdd(list);
        QVERIFY(next);
        // 9 follows from the counter being 8 after the add.
        QCOMPARE(text(next, "txtID"), QStringLiteral("9"));
    }

    // Enter in a field adds (Add New Package) or updates (Package List); in the list it does
    // nothing.
    void enterInAFieldPressesTheWindowsButton_data() {
        // Add rows store number 3, the counter being 2; the list row updates Night in place under
        // number 2 and confirms with the usual box. With the list widget itself focused, Return
        // changes nothing.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        const QString student = QStringLiteral("Student|40|5|weekdays");
        QTest::newRow("Add New Package, name")
            << true << "txtPackageName" << QStringList({day, night, "3|" + student}) << "";
        QTest::newRow("Add New Package, notes")
            << true << "txtNotes" << QStringList({day, night, "3|" + student}) << "";
        QTest::newRow("Package List, charge")
            << false << "txtCharge" << QStringList({day, "2|" + student})
            << "Package details sucessfully updated!";
        QTest::newRow("Package List, the list itself")
            << false << "lisPackages" << QStringList({day, night}) << "";
    }
    void enterInAFieldPressesTheWindowsButton() {
        QFETCH(bool, adding);
        QFETCH(QString, focus);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        frmPackages* list = open(true);
        QVERIFY(choose(list, "lisPackages", QStringLiteral("Night")));
        QWidget* window = adding ? static_cast<QWidget*>(openAdd(list)) : list;
        QVERIFY(window);
        fill(window, QStringLiteral("Student"), QStringLiteral("40"), QStringLiteral("5"),
             QStringLiteral("weekdays"));
        // The focus widget is looked up by object name so each row can name it.
        child(window, focus)->setFocus();
        pressKey(window, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(stored(db()), after);
        QCOMPARE(boxes.lastText(), message);
        // In every row no add window remains: the add rows close it by adding, the others never
        // opened it.
        QCOMPARE(visibleWindow<frmAddPackage>(), nullptr);
        QVERIFY(list->isVisible());
    }

    // "night" clashes with the stored "Night" because names are compared ignoring case; 32768 is
    // one above the 16-bit top; "1e9" reads as an exponent and is far out of range.
    void addRefusals_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name")
            << QStringList({"", "40", "", ""}) << kInvalidName << "txtPackageName";
        QTest::newRow("name stored in other case")
            << QStringList({"night", "40", "", ""}) << taken("night") << "txtPackageName";
        QTest::newRow("empty charge")
            << QStringList({"Student", "", "", ""}) << kInvalidCharge << "txtCharge";
        QTest::newRow("charge beyond the limit")
            << QStringList({"Student", "32768", "", ""}) << kInvalidCharge << "txtCharge";
        QTest::newRow("discount beyond the limit")
            << QStringList({"Student", "40", "1e9", ""}) << kInvalidDiscount << "txtDiscount";
    }
    void addRefusals() {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        frmPackages* list = open(true);
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        fill(add, typed[0], typed[1], typed[2], typed[3]);
        click(add, "cmdAdd");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Exclamation, message);
        QCOMPARE(focused(), focus);
        // A refused add keeps the window open and the list disabled, and neither rows nor counter
        // move, so the proposed number stays 3.
        QVERIFY(add->isVisible());
        QVERIFY(!list->isEnabled());
        QCOMPARE(stored(db()), QStringList({day, night}));
        QCOMPARE(packageCounter(db()), 2);
        QCOMPARE(text(add, "txtID"), QStringLiteral("3"));
    }

    void missingCounterEndsTheProgramWhenAddOpens() {
        storeDayAndNight();
        // With the counter record gone no number can be proposed; clicking Add raises the critical
        // error and asks the program to end, which EndRecorder counts instead of ending.
        dropCounterRecord(db());
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        frmPackages* list = open(true);
        click(list, "cmdAdd");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Critical, kCounterMissing);
        QCOMPARE(ends.count, 1);
        QVERIFY(!visibleWindow<frmAddPackage>());
    }

    void missingCounterAtAddStoresNothing() {
        storeDayAndNight();
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        frmPackages* list = open(true);
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        // Dropped only after the add window proposed its number, so the failure is met while
        // storing; it still ends the program and stores nothing.
        dropCounterRecord(db());
        fill(add, QStringLiteral("Student"), QStringLiteral("40"), QString(), QString());
        click(add, "cmdAdd");
        QCOMPARE(boxes.shown.size(), 1);
        checkBox(boxes.last(), Icon::Critical, kCounterMissing);
        QCOMPARE(ends.count, 1);
        QCOMPARE(stored(db()), QStringList({day, night}));
    }

    // A package already holding the proposed number makes the insert fail: nothing is stored.
    void failedInsertLeavesTheCounter() {
        storeDayAndNight();
        // Counter 1 proposes 2, which Night already holds, so the insert fails on the duplicate
        // number.
        setPackageCounter(db(), 1);
        ScriptedMessageBoxes boxes;
        EndRecorder ends;
        frmPackages* list = open(true);
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        QCOMPARE(text(add, "txtID"), QStringLiteral("2"));
        fill(add, QStringLiteral("Student"), QStringLiteral("40"), QString(), QString());
        click(add, "cmdAdd");
        // Only the start of the text is compared. The program is not ended, the counter stays 1
        // because package and counter are written together, and the add window stays open for
        // another try.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().icon, Icon::Critical);
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("The database could not complete this action; nothing was changed.")));
        QCOMPARE(ends.count, 0);
        QCOMPARE(packageCounter(db()), 1);
        QCOMPARE(stored(db()), QStringList({day, night}));
        QVERIFY(add->isVisible());
    }

    void tabFromCancelGoesToTheName() {
        storeDayAndNight();
        frmPackages* list = open(true);
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        auto* cancel = child<QPushButton>(add, "cmdCancel");
        cancel->setFocus();
        QCOMPARE(focused(), QStringLiteral("cmdCancel"));
        // Tab from Cancel must land on the name field.
        QTest::keyClick(cancel, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("txtPackageName"));
    }

    // The list stays while its add window is open.
    void listWaitsForItsAddWindow() {
        storeDayAndNight();
        frmPackages* list = open(true);
        frmAddPackage* add = openAdd(list);
        QVERIFY(add);
        // close() returns false while the add window is open and the list stays visible; once the
        // add window has closed and its events are processed, the list closes.
        QVERIFY(!list->close());
        QVERIFY(list->isVisible());
        add->close();
        QApplication::processEvents();
        QVERIFY(list->close());
    }

    // The store keeps the rules even where the windows would not offer the button.
    void catalogRefusesWhatTheWindowsWouldNotOffer() {
        storeDayAndNight();
        // The usage names "night" in lower case; the catalogue matches it to Night ignoring case.
        startUsage(db(), 3, QStringLiteral("PC1"), QStringLiteral("night"));
        using namespace packagecatalog;
        const Session administrator{QStringLiteral("admin"), true};
        const Session cashier{QStringLiteral("kim"), false};
        const PackageInput input = {QStringLiteral("Other"), QStringLiteral("1"), QString(),
                                    QString()};
        // update takes no session, so any user may update, as the list's Update button allows
        // cashiers; refusals by usage, role or unknown name all return before anything is written.
        QCOMPARE(update(db(), QStringLiteral("Night"), input), PackageChange::InUse);
        QCOMPARE(remove(db(), QStringLiteral("Night"), administrator), PackageChange::InUse);
        QCOMPARE(remove(db(), QStringLiteral("Day"), cashier), PackageChange::NotAllowed);
        QCOMPARE(add(db(), 3, input, cashier), PackageChange::NotAllowed);
        QCOMPARE(update(db(), QStringLiteral("Gone"), input), PackageChange::NotFound);
        QCOMPARE(stored(db()), QStringList({day, night}));
        QCOMPARE(packageCounter(db()), 2);
        // Given the number explicitly, an administrator's add stores it, raises the counter to 3
        // and fills the empty discount and notes with "0" and "(None)".
        QCOMPARE(add(db(), 3, input, administrator), PackageChange::Done);
        QCOMPARE(packageCounter(db()), 3);
        QCOMPARE(stored(db()).last(), QStringLiteral("3|Other|1|0|(None)"));
    }

    void longListIsReadInPages() {
        // Three more than one page ensures a second page is needed.
        const int total = CatalogListModel::kPageSize + 3;
        QStringList expected;
        {
            // The transaction groups the inserts and is committed before the model reads.
            Transaction transaction(db());
            // Numbers with gaps, names out of alphabetical order: the list follows the numbers.
            for (int i = total; i > 0; --i) {
                // With total T, package i gets number 3i and name P(T-i): number 3T is P0 and
                // number 3 is P(T-1). Prepending while i counts down leaves expected in ascending
                // number order, so its names run downwards from P(T-1).
                packages::insert(db(),
                                 {i * 3, QStringLiteral("P%1").arg(total - i), QStringLiteral("1"),
                                  QStringLiteral("0"), QStringLiteral("(None)")});
                expected.prepend(QStringLiteral("P%1").arg(total - i));
            }
            transaction.commit();
        }
        CatalogListModel model(packagecatalog::pageReader(db()));
        model.reload();
        // reload() reads only the first page, so the row count is exactly one page; allNames must
        // still yield every name, in number order.
        QCOMPARE(model.rowCount(), CatalogListModel::kPageSize);
        QCOMPARE(allNames(model), expected);
    }

    // The desk hands its session and settings over: the administrator may add packages, and the
    // charge is captioned in the shop's currency.
    void deskOpensTheWindow() {
        // EUR differs from the LKR that open() uses, so the caption proves the settings travel
        // from the desk window to the list.
        ShopSettings settings;
        settings.currencyUnit = QStringLiteral("EUR");
        auto* desk = new frmQuillmere(db(), settings);
        desk->showLoggedIn(Session{QStringLiteral("admin"), true});
        // The window is built from the desk, whose logged-in administrator session makes Add
        // available.
        QWidget* window = ChildWindows::packages(db(), *desk);
        QVERIFY(qobject_cast<frmPackages*>(window));
        QVERIFY(enabled(window, "cmdAdd"));
        QCOMPARE(child<QLabel>(window, "lblCharge")->text(), QStringLiteral("Charge[1 H] (EUR)"));
        // The window deletes itself on close and has no parent, so the test deletes it directly.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!window->parentWidget());
        delete window;
    }
};

// QTEST_MAIN supplies main() with a QApplication; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(PackagesTest)
#include "tst_packages.moc"
