// The window-test base: a missing control fails the one test function (or data row) that asked
// for it, names the control and where it was asked for, and the run goes on with the next. The
// probe's functions fail on purpose; this runs it and reads its report.
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// What the probe's report says about one test function or one data row.
struct Outcome {
    QString result; // "PASS" or "FAIL!"
    // The message of each FAIL! line, in the order reported.
    QStringList failures;
    // The source location from each Loc line that follows a result line.
    QStringList locations;
};
} // namespace

class WindowTestTest : public QObject {
    Q_OBJECT

    QMap<QString, Outcome> outcomes; // by "function(row)"
    QString report;
    // Start as a crash with code -1, so a probe that never ran to its end fails the exit checks.
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    qint64 seconds = -1;

private slots:
    void initTestCase() {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        // "-o -,txt" writes the plain-text report to standard output; with the channels merged,
        // one read takes everything.
        probe.start(QStringLiteral(WINDOWTEST_PROBE),
                    {QStringLiteral("-o"), QStringLiteral("-,txt")});
        // If the probe runs past two minutes, initTestCase fails and QtTest runs none of the other
        // functions.
        QVERIFY(probe.waitForFinished(120000));
        seconds = clock.elapsed() / 1000;
        exitStatus = probe.exitStatus();
        exitCode = probe.exitCode();
        report = QString::fromUtf8(probe.readAll());

        // Captures PASS or FAIL!, the function with its data row in brackets, and the rest of the
        // line as the message.
        static const QRegularExpression line(
            QStringLiteral(R"(^(PASS|FAIL!) +: WindowTestProbe::(\w+\([^)]*\)) ?(.*)$)"));
        static const QRegularExpression location(QStringLiteral(R"(^ +Loc: \[(.*)\]$)"));
        Outcome* last = nullptr;
        for (const QString& text : report.split(QLatin1Char('\n'))) {
            if (const auto m = line.match(text); m.hasMatch()) {
                // operator[] makes the entry on first sight; later lines for the same key add to
                // it.
                last = &outcomes[m.captured(2)];
                if (m.captured(1) == QLatin1String("FAIL!"))
                    last->failures << m.captured(3);
                // Once a key has failed, a later PASS line for it does not overwrite the failure.
                if (last->result != QLatin1String("FAIL!"))
                    last->result = m.captured(1);
            } else if (const auto at = location.match(text); at.hasMatch() && last) {
                last->locations << at.captured(1);
            }
        }
    }

    void eachFunctionHasItsOwnOutcome_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("firstFailure");
        QTest::newRow("before") << "findsNestedControlsByName()"
                                << "PASS" << QString();
        QTest::newRow("missing") << "missingControlFailsThisFunction()"
                                 << "FAIL!"
                                 << R"(no QLineEdit named "txtMissing" in frmProbe)";
        QTest::newRow("another class") << "controlOfAnotherClassFails()"
                                       << "FAIL!"
                                       << R"("lblName" in frmProbe is a QLabel, not a QLineEdit)";
        QTest::newRow("no window") << "windowThatNeverOpenedFails()"
                                   << "FAIL!"
                                   << R"(no window to find QPushButton "cmdSave" in)";
        QTest::newRow("row before") << "missingInOneRow(present)"
                                    << "PASS" << QString();
        QTest::newRow("row missing") << "missingInOneRow(missing)"
                                     << "FAIL!"
                                     << R"(no QLineEdit named "txtNone" in frmProbe)";
        QTest::newRow("row after") << "missingInOneRow(present again)"
                                   << "PASS" << QString();
        QTest::newRow("after") << "nextFunctionStartsClean()"
                               << "PASS" << QString();
        QTest::newRow("run's end") << "cleanupTestCase()"
                                   << "PASS" << QString();
    }
    void eachFunctionHasItsOwnOutcome() {
        QFETCH(QString, function);
        QFETCH(QString, result);
        QFETCH(QString, firstFailure);
        // The whole report is printed if the function has no entry at all.
        QVERIFY2(outcomes.contains(function), qPrintable(report));
        const Outcome outcome = outcomes.value(function);
        QCOMPARE(outcome.result, result);
        QCOMPARE(outcome.failures.value(0), firstFailure);
        // A failure points at the line of the test that asked for the control.
        for (const QString& at : outcome.locations)
            QVERIFY2(at.contains(QLatin1String("windowtest_probe.cpp(")), qPrintable(at));
        // One location for each failure, neither shared nor missing.
        QCOMPARE(outcome.locations.size(), outcome.failures.size());
    }

    // After a miss the function goes on against stand-ins, reporting each missing control, and
    // its wait ends at once instead of running out its minute.
    void aFailedFunctionRunsOnHarmlessly() {
        const QStringList failures = outcomes.value("missingControlFailsThisFunction()").failures;
        QVERIFY2(failures.size() >= 3, qPrintable(failures.join(u'\n')));
        QCOMPARE(failures.mid(0, 3),
                 QStringList({R"(no QLineEdit named "txtMissing" in frmProbe)",
                              R"(no QListView named "lisMissing" in frmProbe)",
                              R"(no QPushButton named "cmdMissing" in frmProbe)"}));
        // A finish under 30 seconds shows that the 60-second wait in the probe ended early.
        QVERIFY2(seconds < 30, qPrintable(QStringLiteral("the probe ran %1 s").arg(seconds)));
    }

    void theRunEndsNormallyCountingEachFailureOnce() {
        QCOMPARE(exitStatus, QProcess::NormalExit);
        // QtTest exits with the number of failed functions, here 4, matching the totals line.
        QCOMPARE(exitCode, 4);
        QVERIFY2(report.contains(QLatin1String("Totals: 6 passed, 4 failed, 0 skipped")),
                 qPrintable(report));
        QVERIFY2(!report.contains(QLatin1String("exception")), qPrintable(report));
    }
};

QTEST_GUILESS_MAIN(WindowTestTest)
#include "tst_windowtest.moc"
