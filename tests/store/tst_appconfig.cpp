#include "store/AppConfig.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }
    void cleanup() { qunsetenv("QUILLMERE_TILL"); }

    // The environment wins over the ini, as for every other setting; a blank name is no name.
    void tillNameComesFromEnvironmentIniOrHost_data() {
        QTest::addColumn<QString>("inIni");
        QTest::addColumn<QString>("inEnvironment");
        QTest::addColumn<QString>("expected");
        const QString host = QSysInfo::machineHostName();
        QTest::newRow("neither") << QString() << QString() << host;
        QTest::newRow("ini") << "Front desk" << QString() << "Front desk";
        QTest::newRow("environment") << QString() << "Till 2"
                                     << "Till 2";
        QTest::newRow("environment wins") << "Front desk"
                                          << "Till 2"
                                          << "Till 2";
        QTest::newRow("blank in ini") << "   " << QString() << host;
        QTest::newRow("spaces around") << "  Back room " << QString() << "Back room";
    }
    void tillNameComesFromEnvironmentIniOrHost() {
        QFETCH(QString, inIni);
        QFETCH(QString, inEnvironment);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        if (!inIni.isNull()) {
            QSettings ini(QDir(folder.path()).filePath(QStringLiteral("Quillmere.ini")),
                          QSettings::IniFormat);
            ini.setValue(QStringLiteral("Till/Name"), inIni);
        }
        if (!inEnvironment.isNull())
            qputenv("QUILLMERE_TILL", inEnvironment.toUtf8());
        QCOMPARE(AppConfig::load(folder.path()).tillName, expected);
    }

    // The PCs' port and grace period: a value out of its bounds or unreadable keeps the default.
    void agentSettingsHaveSaneBounds_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("grace");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<int>("expectedGrace");
        QTest::newRow("not set") << QString() << QString() << 47113 << 15;
        QTest::newRow("set") << "50000"
                             << "5" << 50000 << 5;
        QTest::newRow("lowest") << "1024"
                                << "0" << 1024 << 0;
        QTest::newRow("highest") << "65535"
                                 << "240" << 65535 << 240;
        QTest::newRow("below") << "1023"
                               << "-1" << 47113 << 15;
        QTest::newRow("above") << "65536"
                               << "241" << 47113 << 15;
        QTest::newRow("not numbers") << "http"
                                     << "soon" << 47113 << 15;
    }
    void agentSettingsHaveSaneBounds() {
        QFETCH(QString, port);
        QFETCH(QString, grace);
        QFETCH(int, expectedPort);
        QFETCH(int, expectedGrace);
        QTemporaryDir folder;
        {
            QSettings ini(QDir(folder.path()).filePath(QStringLiteral("Quillmere.ini")),
                          QSettings::IniFormat);
            if (!port.isNull())
                ini.setValue(QStringLiteral("Agents/Port"), port);
            if (!grace.isNull())
                ini.setValue(QStringLiteral("Agents/GraceMinutes"), grace);
        }
        const AppConfig config = AppConfig::load(folder.path());
        QCOMPARE(config.agentsPort, expectedPort);
        QCOMPARE(config.agentsGraceMinutes, expectedGrace);
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_appconfig.moc"
