// quillmere-agent, the admin's command: pairing stores the hub only after the till welcomed the
// PC and the admin confirmed the code; install writes the settings once and enables the unit.
#include "ScriptedHub.h"
#include "XDisplay.h"
#include "agent/PairingCode.h"
#include "agentd/AgentFiles.h"
#include "agentd/Pairing.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace agent;

// Tests the admin tool in two ways: through functions it links (hubUrlFrom, AgentConfig,
// commandFor) and by running the AGENT_CLI binary as a process.
class TestAgentCli : public QObject {
    Q_OBJECT
private slots:
    void hubAddresses_data();
    void hubAddresses();
    void theDefaultSettingsReadBack();
    void aUserNameStaysOneArgument();

    void pairing_data();
    void pairing();
    void installWritesTheSettingsOnceAndEnablesTheUnit();
    void aDryRunChangesNothing();
};

// An accepted address is trimmed, loses a trailing slash and gets port 47113 when it has none.
// Plain ws, a missing host, user info, a path or a bare word each give an empty URL.
void TestAgentCli::hubAddresses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url");
    QTest::newRow("with port") << "wss://192.168.1.10:5000"
                               << "wss://192.168.1.10:5000";
    QTest::newRow("default port") << "wss://till.local"
                                  << "wss://till.local:47113";
    QTest::newRow("trailing slash") << " wss://till.local:47113/ "
                                    << "wss://till.local:47113";
    QTest::newRow("plain ws") << "ws://till.local:47113"
                              << "";
    QTest::newRow("no host") << "wss://:47113"
                             << "";
    QTest::newRow("user info") << "wss://admin@till.local"
                               << "";
    QTest::newRow("a path") << "wss://till.local/x"
                            << "";
    QTest::newRow("a word") << "till"
                            << "";
}

void TestAgentCli::hubAddresses() {
    QFETCH(QString, typed);
    QFETCH(QString, url);
    QCOMPARE(hubUrlFrom(typed).toString(), url);
}

// defaultText() is written and then loaded back, and the result must equal a default-constructed
// AgentConfig, so the shipped text and the built-in defaults cannot drift apart.
void TestAgentCli::theDefaultSettingsReadBack() {
    QTemporaryDir folder;
    QFile file(folder.filePath("agent.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AgentConfig::defaultText());
    file.close();
    QString error;
    const auto read = AgentConfig::load(file.fileName(), &error);
    QVERIFY2(read, qPrintable(error));
    const AgentConfig defaults;
    QCOMPARE(read->sessionUser, defaults.sessionUser);
    QCOMPARE(read->display, defaults.display);
    QCOMPARE(read->logoff, defaults.logoff);
    QCOMPARE(read->shutdown, defaults.shutdown);
    QCOMPARE(read->reboot, defaults.reboot);
    QCOMPARE(read->endSession, defaults.endSession);

    // WriteOnly truncates, so the file now holds only a Commands section with an empty Shutdown,
    // which load must reject with an error naming the empty command.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Commands]\nShutdown=\n");
    file.close();
    QVERIFY(!AgentConfig::load(file.fileName(), &error));
    QVERIFY2(error.contains("empty command"), qPrintable(error));
}

// %u is replaced only when it is a whole argument. The user name then becomes one list element
// however many spaces or semicolons it holds, while "x%u" stays literal.
void TestAgentCli::aUserNameStaysOneArgument() {
    QCOMPARE(commandFor({"loginctl", "terminate-user", "%u"}, "a b; reboot"),
             QStringList({"loginctl", "terminate-user", "a b; reboot"}));
    QCOMPARE(commandFor({"echo", "x%u"}, "c"), QStringList({"echo", "x%u"}));
}

// Only a welcome from the hub followed by an explicit "y" stores the pin. "n", a bare Enter and a
// hub that never welcomes all store nothing and exit with 1.
void TestAgentCli::pairing_data() {
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("stored");
    QTest::newRow("confirmed") << true << QByteArray("y\n") << true;
    QTest::newRow("codes differ") << true << QByteArray("n\n") << false;
    QTest::newRow("just enter") << true << QByteArray("\n") << false;
    QTest::newRow("till never confirms") << false << QByteArray("y\n") << false;
}

void TestAgentCli::pairing() {
    QFETCH(bool, welcome);
    QFETCH(QByteArray, answer);
    QFETCH(bool, stored);
    QTemporaryDir root;
    QString error;
    const auto identity = net::Identity::loadOrCreate(root.filePath("state"), "pc", &error);
    QVERIFY2(identity, qPrintable(error));
    // The hub admits only this fingerprint, and the tool is given the same state folder, so its
    // Hello arrives only if it dials with this identity.
    ScriptedHub hub(identity->fingerprint());

    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(AGENT_CLI,
              {"pair", hub.url().toString(), "--state", root.filePath("state"), "--timeout", "3"});
    QVERIFY(cli.waitForStarted(5000));
    // The tool must first present itself with a Hello in the LockedIdle state, and only then does
    // the hub decide whether to welcome it.
    QTRY_VERIFY_WITH_TIMEOUT(hub.find<protocol::Hello>(), 5000);
    QCOMPARE(hub.find<protocol::Hello>()->state, protocol::AgentState::LockedIdle);
    if (welcome)
        hub.send(protocol::Welcome{60000, {60000}});
    QByteArray output;
    // Output is collected across polls because readAll() drains the buffer. The "[y/N]" prompt is
    // expected only after a welcome; otherwise the text with "Nothing" is expected.
    QTRY_VERIFY_WITH_TIMEOUT((output += cli.readAll()).contains(welcome ? "[y/N]" : "Nothing"),
                             6000);
    // Closing the write channel after the answer gives the tool end of input, so it cannot wait
    // for more.
    cli.write(answer);
    cli.closeWriteChannel();
    // The tool may already have exited, so the test waits only if it is still running.
    QVERIFY(cli.state() == QProcess::NotRunning || cli.waitForFinished(5000));
    output += cli.readAll();

    // Every row, including the one without a welcome, must print the code derived from the two
    // fingerprints.
    const QString code = *pairingCode(identity->fingerprint(), hub.identity().fingerprint());
    QVERIFY2(output.contains("Pairing code: " + code.toUtf8()), output.constData());
    // The exit status and the pin file must agree: 0 with state/hub.json present, or 1 with it
    // absent.
    QCOMPARE(cli.exitCode(), stored ? 0 : 1);
    QCOMPARE(QFile::exists(root.filePath("state/hub.json")), stored);
    if (stored) {
        const auto pin = loadHubPin(root.filePath("state"), &error);
        QVERIFY2(pin, qPrintable(error));
        QCOMPARE(pin->url, hub.url());
        QCOMPARE(pin->fingerprint, hub.identity().fingerprint());
        QCOMPARE(QFile::permissions(root.filePath("state/hub.json")) & 0x0077,
                 QFile::Permissions());
    } else {
        QVERIFY2(output.contains("Nothing was stored."), output.constData());
    }
}

// Runs a real install into a temporary root, so every path checked below lies inside that root.
void TestAgentCli::installWritesTheSettingsOnceAndEnablesTheUnit() {
    if (!haveTools({"systemctl"}))
        QSKIP("systemctl is needed to enable the unit");
    QTemporaryDir root;
    QProcess cli;
    cli.start(AGENT_CLI, {"install", "--root", root.path()});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);

    QFile unit(root.filePath("etc/systemd/system/quillmere-agentd.service"));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    const QByteArray unitText = unit.readAll();
    // ExecStart must name the daemon in the same folder as the tool binary.
    QVERIFY(unitText.contains("\nExecStart=" + QFileInfo(AGENT_CLI).absolutePath().toUtf8() +
                              "/quillmere-agentd\n"));
    QVERIFY(unitText.contains("\nRestart=always\n"));
    // Enabling is checked through the wants symlink, whose target is the unit's path on the real
    // system, not inside the temporary root.
    QCOMPARE(QFileInfo(root.filePath(
                           "etc/systemd/system/multi-user.target.wants/quillmere-agentd.service"))
                 .symLinkTarget(),
             QString("/etc/systemd/system/quillmere-agentd.service"));
    QCOMPARE(QFile::permissions(root.filePath("var/lib/quillmere-agent")) & 0x0077,
             QFile::Permissions());

    // The owner's settings survive a second install.
    QFile config(root.filePath("etc/quillmere/agent.conf"));
    // The first install must have written exactly the default settings text.
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), AgentConfig::defaultText());
    config.close();
    // The owner's edit is written here; the second install must leave it byte for byte.
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[Session]\nUser=guest\n");
    config.close();
    cli.start(AGENT_CLI, {"install", "--root", root.path()});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), QByteArray("[Session]\nUser=guest\n"));
}

void TestAgentCli::aDryRunChangesNothing() {
    QTemporaryDir root;
    QProcess cli;
    // With --dry-run the tool only reports what it would write.
    cli.start(AGENT_CLI, {"install", "--root", root.path(), "--dry-run"});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray said = cli.readAll();
    QVERIFY2(said.contains("Would write " + root.filePath("etc/quillmere/agent.conf").toUtf8()),
             said.constData());
    // Not even a folder may have been made under the root.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestAgentCli)
#include "tst_agentcli.moc"
