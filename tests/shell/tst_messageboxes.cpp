/*
 * Tests `MessageBoxes` against real `QMessageBox` windows. `MessageBoxes::show` blocks in the
 * box's own event loop, so `whenBoxShows` first schedules a timer callback that acts on the modal
 * box once it is visible, recording what it sees and pressing keys. The tests check that Enter
 * picks the focused default answer and Escape the safe one. They also check that
 * `withUnbreakableAddresses` joins only the support address so wrapped lines never start inside
 * it. Finally, the shown text must be plain rather than markup, while Ctrl+C copies the text
 * without the joiners.
 */
#include "shell/Maker.h"
#include "shell/MessageBoxes.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <optional>

using MessageBoxes::Answer;
using MessageBoxes::Buttons;
using MessageBoxes::Icon;

namespace {
// U+2060 WORD JOINER is zero-width and forbids a line break between its neighbours; removing every
// one gives back the unjoined text.
constexpr QChar kWordJoiner(0x2060);

// Runs `act` on the real box as soon as it is up; polling, so a box that never comes cannot
// leave the test waiting on it.
void whenBoxShows(std::function<void(QMessageBox*)> act) {
    // Polling stops 5000 ms after this start whether or not a box appeared.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // The poll holds itself to schedule its next run; emptying it when done ends that cycle.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, started, poll] {
        // `show()` runs its own event loop, so the box is found as the application's active modal
        // widget rather than by reference.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box && box->isVisible()) {
            act(box);
            *poll = nullptr;
        } else if (started->elapsed() < 5000) {
            // `singleShot` stores a copy of the function, and that copy holds `poll` alive until
            // the cycle clears it.
            QTimer::singleShot(10, *poll);
        } else {
            *poll = nullptr;
        }
    };
    // A zero delay runs the first poll once an event loop spins, which for the blocking `show()`
    // is the box's own.
    QTimer::singleShot(0, *poll);
}

// Captions are compared with the focused button's text after its mnemonic '&' is removed.
QString buttonText(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QStringLiteral("OK");
    case Answer::Yes:
        return QStringLiteral("Yes");
    case Answer::No:
        return QStringLiteral("No");
    case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

// The lines of `text` laid out at `width` that start strictly inside [from, to).
int linesStartingInside(const QString& text, const QFont& font, qreal width, qsizetype from,
                        qsizetype to) {
    // Lays the text out with word wrap at a fixed width and counts lines whose start lies strictly
    // between `from` and `to`, i.e. breaks inside that span; a line starting exactly at `from` is
    // not counted.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    int inside = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.textStart() > from && line.textStart() < to)
            ++inside;
    }
    layout.endLayout();
    return inside;
}
} // namespace

class MessageBoxesTest : public WindowTest {
    Q_OBJECT

private slots:
    // With no named default, Enter gives the safe answer: No for Yes/No and Cancel for
    // Yes/No/Cancel. A named answer the box lacks falls back the same way. Escape gives No or
    // Cancel whatever is named.
    void realBoxEnterAndEscape_data() {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<std::optional<Answer>>("named");
        QTest::addColumn<int>("key");
        QTest::addColumn<Answer>("expected");
        const std::optional<Answer> none;
        QTest::newRow("OK, Enter") << Buttons::Ok << none << int(Qt::Key_Return) << Answer::Ok;
        QTest::newRow("question, Enter gives No when none is named")
            << Buttons::YesNo << none << int(Qt::Key_Return) << Answer::No;
        QTest::newRow("question with No named, keypad Enter")
            << Buttons::YesNo << std::optional(Answer::No) << int(Qt::Key_Enter) << Answer::No;
        QTest::newRow("question with Yes named, Enter")
            << Buttons::YesNo << std::optional(Answer::Yes) << int(Qt::Key_Return) << Answer::Yes;
        QTest::newRow("question, Escape")
            << Buttons::YesNo << std::optional(Answer::Yes) << int(Qt::Key_Escape) << Answer::No;
        QTest::newRow("a named answer the box lacks gives the safe one")
            << Buttons::YesNo << std::optional(Answer::Cancel) << int(Qt::Key_Return) << Answer::No;
        QTest::newRow("three answers, Enter gives Cancel when none is named")
            << Buttons::YesNoCancel << none << int(Qt::Key_Return) << Answer::Cancel;
        QTest::newRow("three answers, Escape") << Buttons::YesNoCancel << std::optional(Answer::Yes)
                                               << int(Qt::Key_Escape) << Answer::Cancel;
    }
    void realBoxEnterAndEscape() {
        QFETCH(Buttons, buttons);
        QFETCH(std::optional<Answer>, named);
        QFETCH(int, key);
        QFETCH(Answer, expected);
        QString title;
        QString focusedButton;
        whenBoxShows([&](QMessageBox* box) {
            title = box->windowTitle();
            QWidget* focus = box->focusWidget();
            if (auto* button = qobject_cast<QPushButton*>(focus))
                focusedButton = button->text().remove(QLatin1Char('&'));
            // The key goes to the focused widget, so Enter presses whichever button holds the
            // focus.
            QTest::keyClick(focus ? focus : box, Qt::Key(key));
        });
        const Answer answer = MessageBoxes::show(nullptr, Icon::Question,
                                                 QStringLiteral("Delete it?"), buttons, named);
        QCOMPARE(answer, expected);
        QCOMPARE(title, QStringLiteral("Quillmere 1.0"));
        // The default button holds the focus, so Enter lands on it wherever it is pressed.
        if (key != Qt::Key_Escape)
            QCOMPARE(focusedButton, buttonText(expected));
    }

    void addressesNeverBreakInsideThemselves() {
        // A support-error text holds the support address, while the system-error text below is
        // expected back unchanged.
        const QString text =
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::SettingsMissing);
        const QString shown = MessageBoxes::withUnbreakableAddresses(text);
        // Joiners are the only change: removing them yields the original text exactly.
        QCOMPARE(QString(shown).remove(kWordJoiner), text);
        const QString other =
            MessageBoxes::systemErrorText(MessageBoxes::SystemError::StartUpFailed);
        QCOMPARE(MessageBoxes::withUnbreakableAddresses(other), other);

        const QFont font = QApplication::font("QMessageBox");
        const QString address = QString::fromLatin1(kSupportAddress);
        // The width of the quoted address sets the range: from one pixel wider than it up to three
        // times it, in 3-pixel steps, so many wrap points are tried.
        const qreal addressWidth = QFontMetricsF(font).horizontalAdvance(u'\'' + address + u'\'');
        int plainBreaks = 0;
        for (qreal width = addressWidth + 1; width < 3 * addressWidth; width += 3) {
            plainBreaks += linesStartingInside(text, font, width, text.indexOf(address),
                                               text.indexOf(address) + address.size());
            // In the shown text the address sits between the first and last single quote; no line
            // may start inside it at any width.
            QCOMPARE(linesStartingInside(shown, font, width, shown.indexOf(u'\'') + 1,
                                         shown.lastIndexOf(u'\'')),
                     0);
        }
        // Unjoined, the address would break: at "://" and after the hyphen.
        QVERIFY(plainBreaks > 0);
    }

    void realBoxShowsTheTextAsTextAndCopiesTheAddressAsWritten() {
        const QString text =
            MessageBoxes::supportErrorText(MessageBoxes::SupportError::CounterMissing) +
            QStringLiteral(" <b>not bold</b>");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QString copied;
        whenBoxShows([&](QMessageBox* box) {
            // "qt_msgbox_label" is the object name of the label inside `QMessageBox`.
            const auto* label = child<QLabel>(box, "qt_msgbox_label");
            shown = label->text();
            format = label->textFormat();
            // Clearing first keeps a stale clipboard from matching by chance.
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(MessageBoxes::show(nullptr, Icon::Critical, text), Answer::Ok);
        QCOMPARE(shown, MessageBoxes::withUnbreakableAddresses(text));
        QCOMPARE(format, Qt::PlainText);
        // The copy must be the text as written, without the word joiners the label shows.
        QCOMPARE(copied, text);
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
